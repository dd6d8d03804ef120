# The two everyday commands: `make run` and `make test`. Both install missing build
# dependencies first (see scripts/install-deps.sh).
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# WERROR=ON makes any warning in our own code fail the build; CI (.ci/run) builds so.
WERROR ?= OFF

.PHONY: all deps configure build run test test-asan fuzz check format format-check bench package clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZORVANE_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The editor needs a display; without one Qt would abort with a message about its plugins.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	    echo "make run: no display to show Zorvane on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2; \
	    echo "Run it from a desktop session, or on a virtual X server: xvfb-run -a make run" >&2; \
	    exit 1; fi
	$(BUILD)/src/app/zorvane

# The suite runs headless; every test program gets a private session bus of its own (see
# tests/CMakeLists.txt), whatever bus the calling session has.
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer: any
# memory error, leak or undefined behaviour fails the test it happens in. The sanitizer ends a
# program whose request for memory cannot be met, where it would otherwise get std::bad_alloc: the
# tests that ask for such sizes leave those cases out of this build (ZORVANE_SANITIZED).
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	    -DZORVANE_SANITIZE=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen; \
	    ctest --output-on-failure -j $(JOBS)

# Each fuzz target as a clang libFuzzer program (with AddressSanitizer and UndefinedBehaviorSanitizer),
# run for FUZZ_SECONDS from its seed corpus in fuzz/corpus/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DZORVANE_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Fails on any file that clang-format would change.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# The formatting check, then the test suite: the first two of CI's steps (.ci/run also builds the
# package and runs the suite under the sanitizers and the fuzzers).
check: format-check test

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

# The Debian package, build-package/zorvane_VERSION_ARCH.deb, installing to /usr, and its debug
# symbols, zorvane-dbgsym_VERSION_ARCH.ddeb; lintian must find no error in either. A build folder of
# its own holds only what the package ships (no tests, benchmarks or fuzz targets). Every date in it is that
# of the last commit (SOURCE_DATE_EPOCH) and build paths are mapped away, so that two builds of one
# commit give the same bytes wherever they are built (scripts/check-package.sh compares two). A
# folder brought up to date across commits keeps the resources it did not rebuild, with the older
# commit's date in them: build a package to compare in a folder made at its commit.
# A compiler cache set to rewrite paths below a base folder (ccache's base_dir) would hand the
# compiler relative paths that escape the mapping: the package builds without that rewriting.
PACKAGE_BUILD ?= build-package
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || echo 0)
export SOURCE_DATE_EPOCH
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANE_TESTS=OFF \
	    -DZORVANE_WERROR=$(WERROR) >/dev/null
	@CCACHE_BASEDIR= cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	@cd $(PACKAGE_BUILD) && rm -f zorvane*.deb zorvane*.ddeb && cpack -G DEB && \
	    $(CURDIR)/scripts/repack-dbgsym.sh zorvane-dbgsym_*.ddeb && \
	    lintian --fail-on error zorvane_*.deb zorvane-dbgsym_*.ddeb

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)
