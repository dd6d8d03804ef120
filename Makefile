# The two everyday commands: `make run` and `make test`. Both install missing build
# dependencies first (see scripts/install-deps.sh).
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# WERROR=ON makes any warning in our own code fail the build; CI (.ci/run) builds so.
WERROR ?= OFF

.PHONY: all deps configure build run test check format format-check bench clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZORVANE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/app/zorvane

# The suite runs headless; a private session bus is started for the desktop-integration tests.
test: build
	cd $(BUILD) && if [ -z "$$DBUS_SESSION_BUS_ADDRESS" ] && command -v dbus-run-session >/dev/null; then \
	    QT_QPA_PLATFORM=offscreen dbus-run-session -- ctest --output-on-failure -j $(JOBS); \
	else QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS); fi

# Fails on any file that clang-format would change.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# What CI runs: the formatting check, then the test suite.
check: format-check test

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

clean:
	rm -rf $(BUILD)
