#!/usr/bin/env bash
# zorvane-cli on a drawing of 10,000,000 records (110 MB), against merely reading the file.
# Usage: bench/cli_speed.sh [BUILD_DIR]   (default: build). Needs python3; uses hyperfine if present.
set -euo pipefail
cli="$(realpath "${1:-build}")/src/cli/zorvane-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# 4000 lines of 2500 printable characters: every cell holds a record.
python3 -c "
line = (''.join(chr(0x21 + i % 94) for i in range(2500)) + '\n').encode()
open('big.txt', 'wb').write(line * 4000)"
"$cli" import big.txt -o big.zvn
"$cli" info big.zvn
if command -v hyperfine >/dev/null; then
  hyperfine -N -w 1 -r 5 'cat big.zvn' "$cli info big.zvn" "$cli info --json big.zvn" "$cli export big.zvn"
else
  for c in "cat big.zvn" "$cli info big.zvn" "$cli info --json big.zvn" "$cli export big.zvn"; do
    /usr/bin/time -f "%e s  $c" $c >/dev/null
  done
fi
for c in "info big.zvn" "info --json big.zvn" "export big.zvn"; do
  /usr/bin/time -f "%M KB peak  zorvane-cli $c" "$cli" $c >/dev/null
done
