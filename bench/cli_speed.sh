#!/usr/bin/env bash
# zorvane-cli on big drawings, each beside its anchor in the same run:
#  - import of 10,000,000 characters against dd writing its output (110 MB) with conv=fsync;
#  - info and export of those 10,000,000 records against merely reading the file;
#  - render of 10,000,000 records on an 8000 x 8000 canvas against zlib writing the same pixels
#    (png_anchor, built beside the benchmarks);
#  - render of 160,000 records stacked in one cell against 160,000 in distinct cells;
#  - the thumbnailer (render --fit 256) on canvases one pixel wide, 2^25 rows (the tallest it
#    renders) and 2^28 rows (refused), against a square canvas of the same 32 MiB bitmap.
# Peak memory from GNU time (%M, KB). On a busy machine compare the CPU times.
# Usage: bench/cli_speed.sh [BUILD_DIR]   (default: build). Needs python3; uses hyperfine if present.
set -euo pipefail
build="$(realpath "${1:-build}")"
cli="$build/src/cli/zorvane-cli"
anchor="$build/bench/png_anchor"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# 4000 lines of 2500 printable characters: every cell holds a record.
python3 -c "
line = (''.join(chr(0x21 + i % 94) for i in range(2500)) + '\n').encode()
open('big.txt', 'wb').write(line * 4000)"
# .zvn files written directly: width, height, FF FF and the count, the first record with its
# class, then 01 80 and x, y, character for every further one.
python3 - <<'PY'
import struct
def write(name, width, height, cells, repeat):
    body = b''.join(b'\x01\x80' + struct.pack('<iiB', x, y, 0x21 + i % 94) for i, (x, y) in enumerate(cells))
    first = b'\xff\xff\x01\x00\x08\x00CDrawPos' + body[2:11]
    count = len(cells) * repeat
    with open(name, 'wb') as f:
        f.write(struct.pack('<iiHI', width, height, 0xFFFF, count) + first + body[11:] + body * (repeat - 1))
# 10,000,000 records on 8000 x 8000: every cell of the 1000 x 500 grid, 20 times over.
write('render10m.zvn', 8000, 8000, [(8 * (i % 1000), 16 * (i // 1000)) for i in range(500000)], 20)
write('distinct160k.zvn', 8000, 8000, [(8 * (i % 1000), 16 * (i // 1000)) for i in range(160000)], 1)
write('onecell160k.zvn', 8000, 8000, [(8, 16)], 160000)
write('narrow25.zvn', 1, 1 << 25, [(0, 0)], 1)
write('narrow28.zvn', 1, 1 << 28, [(0, 0)], 1)
write('square32m.zvn', 16384, 16384, [(0, 0)], 1)
PY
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

run() { # label, command...
  if command -v hyperfine >/dev/null; then
    hyperfine -N -w 1 -r 3 "${@:2}"
  else
    for c in "${@:2}"; do /usr/bin/time -f "%e s (CPU %U user + %S sys)  $c" sh -c "$c" >/dev/null; done
  fi
}
peak() { /usr/bin/time -f "%M KB peak  $*" "$@" >/dev/null; }

echo "== render: 10,000,000 records on 8000 x 8000, against zlib writing the same pixels"
"$cli" render render10m.zvn -o render10m.png
run render "$cli render render10m.zvn -o out.png"
"$anchor" render10m.png anchor.bin
"$anchor" render10m.png anchor.bin
peak "$cli" render render10m.zvn -o out.png

echo "== render: 160,000 records in one cell, against 160,000 in distinct cells"
run render "$cli render onecell160k.zvn -o one.png" "$cli render distinct160k.zvn -o distinct.png"

echo "== render --fit 256: canvases one pixel wide, against a square one of the same bitmap size"
for f in square32m narrow25 narrow28; do
  /usr/bin/time -f "%e s  %M KB peak  render --fit 256 $f.zvn (exit %x)" -o "$work/time" \
    "$cli" render --fit 256 "$f.zvn" -o "$f.png" >/dev/null 2>&1 || true
  tail -n 1 "$work/time"
done
