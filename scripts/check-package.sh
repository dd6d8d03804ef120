#!/usr/bin/env bash
# The Debian package as a packager checks it, for the commit checked out (commit first: the second
# build is made from a clone):
# - reproducible: a second build, from a clone in another folder into a build folder of another
#   name, gives the same bytes (cmp) for the package and its debug symbols;
# - hardened: hardening-check (devscripts) finds stack protector, fortified functions, RELRO with
#   BIND_NOW and PIE in every program (stack clash protection too where it can tell), and lintian
#   reports no hardening-* tag.
# Usage: [WERROR=ON] scripts/check-package.sh [PACKAGE_BUILD]   (default build-package; brought up to
# date first, with the warnings setting given, so that a package just built with it is not rebuilt).
# PACKAGE_BUILD must have been made at this commit, as on CI's fresh clone: a folder brought up to
# date across commits keeps the resources it did not rebuild, stamped with the older commit's date.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
first=${1:-build-package}
make package PACKAGE_BUILD="$first" WERROR="${WERROR:-OFF}" >/dev/null
elsewhere=$(mktemp -d /tmp/zorvane-elsewhere.XXXXXX)
# Kept when the packages differ, to be looked into.
trap '[ "${status:-0}" = 0 ] && rm -rf "$elsewhere"' EXIT
git clone -q --no-local . "$elsewhere/source"
git -C "$elsewhere/source" checkout -q "$(git rev-parse HEAD)"
make -C "$elsewhere/source" package PACKAGE_BUILD=other-build-folder WERROR="${WERROR:-OFF}" >/dev/null
status=0
for package in "$first"/zorvane*.deb "$first"/zorvane*.ddeb; do
    name=$(basename "$package")
    if cmp "$package" "$elsewhere/source/other-build-folder/$name"; then
        echo "check-package: $name: the same bytes from two builds"
    else
        echo "check-package: $name differs between two builds (diffoscope shows where; the second is kept in $elsewhere)" >&2
        status=1
    fi
done

unpacked="$elsewhere/unpacked"
dpkg-deb -x "$first"/zorvane_*.deb "$unpacked"
# Control-flow protection is left out of the verdict: Debian 12's own start files (crt1.o) carry no
# IBT marking, so the linker can mark no program of this release, whatever its flags (-fcf-protection).
for program in zorvane zorvane-cli zorvane-open; do
    hardening-check --nocfprotection "$unpacked/usr/bin/$program" || status=1
done
if lintian "$first"/zorvane_*.deb | grep -E ' hardening-'; then
    echo "check-package: lintian reports missing hardening" >&2
    status=1
fi
exit $status
