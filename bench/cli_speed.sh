#!/usr/bin/env bash
# zorvane-cli on a drawing of 10,000,000 records (110 MB), each command beside its anchor in the
# same run: reading the file (info, export), and dd writing the same output with conv=fsync (import).
# Usage: bench/cli_speed.sh [BUILD_DIR | PATH_TO_zorvane-cli]   (default: build). Needs python3;
# uses hyperfine if present. Peak memory from GNU time (%M, KB).
set -euo pipefail
target="${1:-build}"
if [ -x "$target" ] && [ ! -d "$target" ]; then cli="$(realpath "$target")"; else cli="$(realpath "$target")/src/cli/zorvane-cli"; fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# 4000 lines of 2500 printable characters: every cell holds a record.
python3 -c "
line = (''.join(chr(0x21 + i % 94) for i in range(2500)) + '\n').encode()
open('big.txt', 'wb').write(line * 4000)"
"$cli" import big.txt -o big.zvn
"$cli" info big.zvn
# Best of 3 wall-clock seconds.
best() {
  local best=""
  for _ in 1 2 3; do
    local s
    /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>&1
    s=$(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best="$s"; fi
  done
  echo "$best"
}
echo "== import: 10M records, 110 MB written, against dd conv=fsync of the same bytes"
dd_s=$(best dd if=big.zvn of=dd.out bs=1M conv=fsync status=none)
import_s=$(best "$cli" import big.txt -o imported.zvn)
cmp big.zvn imported.zvn
echo "dd conv=fsync: ${dd_s} s   import: ${import_s} s   ratio: $(awk "BEGIN{printf \"%.2f\", $import_s / $dd_s}")"
/usr/bin/time -f "%M" -o "$work/time" "$cli" import big.txt -o imported.zvn
peak=$(tail -n 1 "$work/time")
size=$(stat -c %s big.zvn)
echo "import peak: ${peak} KB   output: $((size / 1024)) KB   ratio: $(awk "BEGIN{printf \"%.2f\", $peak * 1024 / $size}")"
echo "== read-only commands against reading the file"
if command -v hyperfine >/dev/null; then
  hyperfine -N -w 1 -r 5 'cat big.zvn' "$cli info big.zvn" "$cli info --json big.zvn" "$cli export big.zvn"
else
  for c in "cat big.zvn" "$cli info big.zvn" "$cli info --json big.zvn" "$cli export big.zvn"; do
    echo "$(best $c) s  $c"
  done
fi
for c in "info big.zvn" "info --json big.zvn" "export big.zvn"; do
  /usr/bin/time -f "%M KB peak  zorvane-cli $c" "$cli" $c >/dev/null
done
