#!/usr/bin/env bash
# Mends the debug-symbol package that CPack 3.25 writes (zorvane-dbgsym_*.ddeb), in place:
# - its md5sums name each file by its absolute path in the build folder, so dpkg cannot check the
#   installed files and two builds in different folders differ; they are listed relative to the root;
# - its .debug files are executable; they are data (0644);
# - it has no documentation folder; like a dbgsym package built by debhelper it gets
#   /usr/share/doc/zorvane-dbgsym as a link to the program's (copyright and changelog).
# Every date in it stays SOURCE_DATE_EPOCH, so the package remains reproducible.
# Usage: scripts/repack-dbgsym.sh PACKAGE.ddeb
set -euo pipefail
ddeb=$1
: "${SOURCE_DATE_EPOCH:?set it to the date every file in the package gets}"
tree=$(mktemp -d "${TMPDIR:-/tmp}/zorvane-dbgsym.XXXXXX")
trap 'rm -rf "$tree"' EXIT
root=$tree/root
dpkg-deb -R "$ddeb" "$root"
package=$(dpkg-deb -f "$ddeb" Package)
program=${package%-dbgsym}
find "$root/usr/lib/debug" -type f -exec chmod 0644 {} +
mkdir -p "$root/usr/share/doc"
ln -sfn "$program" "$root/usr/share/doc/$package"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$tree/out.ddeb" >/dev/null
mv "$tree/out.ddeb" "$ddeb"
