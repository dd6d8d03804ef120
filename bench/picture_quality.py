#!/usr/bin/python3
"""How well pictures become text art: zorvane-cli picture beside other converters.

Every result is shown with Zorvane's own glyphs (the text imported and rendered by zorvane-cli,
8 x 16 cells, no grid) and compared with the picture brought to the same pixel size in grey:

  SSIM          structural similarity, data range 255 (Gaussian window, sigma 1.5)
  blurred SSIM  the same after a Gaussian blur of sigma 2 px on both
  tone error    the mean absolute difference of the grey means of each 8 x 16 cell

Needs python3-numpy, python3-scipy, python3-skimage and python3-pil (Debian packages); the other
converters (chafa, jp2a, img2txt from caca-utils) are measured where they are installed.
Usage: bench/picture_quality.py BUILD_DIR [PICTURE...]   (default: sample pictures from Debian
packages installed here). Also times a 1024 x 768 picture at 100 columns, and a 4000 x 3000 one at
400 columns (time and peak memory).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
    from PIL import Image
    from scipy.ndimage import gaussian_filter
    from skimage.metrics import structural_similarity
except ImportError as error:
    sys.exit(f"picture_quality: {error}: install python3-numpy python3-scipy python3-skimage python3-pil")

CW, CH = 8, 16
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/"
DEFAULT_PICTURES = [
    SKIMAGE + name
    for name in ["camera.png", "astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg", "moon.png",
                 "text.png", "page.png", "horse.png", "logo.png", "checker_bilevel.png"]
] + ["/usr/share/icons/Adwaita/512x512/devices/input-keyboard.png"]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, **kw)


class Renderer:
    """Text shown with Zorvane's glyphs: the 94 glyphs are rendered once by zorvane-cli (import, then
    render without the grid) and cut out, then laid out cell by cell as the canvas shows them."""

    def __init__(self, cli, work):
        chars = "".join(chr(c) for c in range(0x21, 0x7F))
        txt = os.path.join(work, "glyphs.txt")
        with open(txt, "w") as f:
            f.write(chars + "\n")
        run([cli, "import", txt, "-o", txt + ".zvn"], check=True)
        run([cli, "render", txt + ".zvn", "--no-grid", "-o", txt + ".png"], check=True)
        atlas = np.asarray(Image.open(txt + ".png").convert("L"), dtype=np.float64)
        self.glyphs = {c: atlas[:, i * CW:(i + 1) * CW] for i, c in enumerate(chars)}
        self.blank = np.full((CH, CW), 255.0)

    def __call__(self, text, cols, rows):
        out = np.full((rows * CH, cols * CW), 255.0)
        for r, line in enumerate(text.split("\n")[:rows]):
            for c, ch in enumerate(line[:cols]):
                out[r * CH:(r + 1) * CH, c * CW:(c + 1) * CW] = self.glyphs.get(ch, self.blank)
        return out


def reference(path, cols, rows):
    image = Image.open(path)
    image.seek(0)
    if image.mode in ("RGBA", "LA", "P", "PA"):
        image = image.convert("RGBA")
        white = Image.new("RGBA", image.size, (255, 255, 255, 255))
        image = Image.alpha_composite(white, image)
    grey = image.convert("L").resize((cols * CW, rows * CH), Image.BOX)
    return np.asarray(grey, dtype=np.float64)


def ssim(a, b):
    return structural_similarity(a, b, data_range=255, gaussian_weights=True, sigma=1.5,
                                 use_sample_covariance=False)


def measure(rendered, ref):
    h, w = ref.shape
    cells = lambda a: a.reshape(h // CH, CH, w // CW, CW).mean(axis=(1, 3))
    return (ssim(rendered, ref), ssim(gaussian_filter(rendered, 2), gaussian_filter(ref, 2)),
            float(np.abs(cells(rendered) - cells(ref)).mean()))


ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def converters(cli, work, bdf):
    """name -> function(picture, cols, rows) -> text, for the converters installed here."""
    found = {}

    def zorvane(style):
        return lambda p, c, r: run([cli, "picture", p, "--text", "--columns", str(c), "--style", style],
                                   check=True).stdout.decode()

    found["zorvane shapes"] = zorvane("shapes")
    found["zorvane tones"] = zorvane("tones")
    if shutil.which("chafa"):
        base = ["chafa", "-f", "symbols", "-c", "none", "--symbols", "ascii", "--bg", "white", "--fg", "black",
                "--stretch", "--animate", "off"]
        found["chafa ascii"] = lambda p, c, r: ANSI.sub("", run(base + ["-s", f"{c}x{r}", p]).stdout.decode())
        if bdf:
            found["chafa, Zorvane glyphs"] = lambda p, c, r: ANSI.sub(
                "", run(base + ["--glyph-file", bdf, "-s", f"{c}x{r}", p]).stdout.decode())
    if shutil.which("jp2a"):
        def jp2a(p, c, r):
            jpg = os.path.join(work, "jp2a.jpg")
            Image.open(p).convert("RGB").save(jpg, quality=95)
            return run(["jp2a", "--background=light", f"--width={c}", f"--height={r}", jpg]).stdout.decode()
        found["jp2a"] = jp2a
    if shutil.which("img2txt"):
        # img2txt draws light on dark: it is given the negative, so its ink is dark on white.
        def img2txt(dither):
            def convert(p, c, r):
                neg = os.path.join(work, "negative.png")
                Image.fromarray(255 - np.asarray(Image.open(p).convert("L"))).save(neg)
                out = run(["img2txt", "-f", "utf8", "-d", dither, "-W", str(c), "-H", str(r), neg]).stdout
                return ANSI.sub("", out.decode("utf-8", "replace"))
            return convert
        found["img2txt"] = img2txt("none")
        found["img2txt, dithered"] = img2txt("fstein")
    return found


def make_bdf(cli, work):
    """Zorvane's 94 glyphs as a BDF font, read back from its own rendering."""
    chars = "".join(chr(c) for c in range(0x21, 0x7F))
    bits = Renderer(cli, work)(chars, len(chars), 1)
    path = os.path.join(work, "zorvane.bdf")
    with open(path, "w") as f:
        f.write(f"STARTFONT 2.1\nFONT -misc-zorvane-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
                f"SIZE 16 75 75\nFONTBOUNDINGBOX {CW} {CH} 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT {CH}\n"
                f"FONT_DESCENT 0\nPIXEL_SIZE 16\nDEFAULT_CHAR 32\nENDPROPERTIES\nCHARS {len(chars)}\n")
        for i, c in enumerate(chars):
            f.write(f"STARTCHAR c{ord(c)}\nENCODING {ord(c)}\nSWIDTH 500 0\nDWIDTH {CW} 0\nBBX {CW} {CH} 0 0\nBITMAP\n")
            for y in range(CH):
                row = 0
                for x in range(CW):
                    if bits[y, i * CW + x] < 128:
                        row |= 0x80 >> x
                f.write(f"{row:02X}\n")
            f.write("ENDCHAR\n")
        f.write("ENDFONT\n")
    return path


def timed(args, repeat=5):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        run(args, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cli = os.path.join(sys.argv[1], "src/cli/zorvane-cli")
    pictures = sys.argv[2:] or [p for p in DEFAULT_PICTURES if os.path.exists(p)]
    only = os.environ.get("PICTURE_QUALITY_ONLY")  # e.g. "zorvane": just the converters named so
    columns = [int(c) for c in os.environ.get("PICTURE_QUALITY_COLUMNS", "60,100").split(",")]
    work = tempfile.mkdtemp()
    render = Renderer(cli, work)
    bdf = make_bdf(cli, work) if shutil.which("chafa") else None
    tools = {k: v for k, v in converters(cli, work, bdf).items() if not only or k.startswith(only)}
    results = {name: [] for name in tools}
    for cols in columns:
        for picture in pictures:
            w, h = Image.open(picture).size
            rows = max(1, round(cols * CW * h / (w * CH)))
            ref = reference(picture, cols, rows)
            for name, convert in tools.items():
                try:
                    text = convert(picture, cols, rows)
                except Exception as error:  # a converter that fails on a picture is reported
                    print(f"{name} failed on {picture}: {error}", file=sys.stderr)
                    continue
                results[name].append(measure(render(text, cols, rows), ref))
    print(f"{len(pictures)} pictures at {' and '.join(map(str, columns))} columns, shown with Zorvane's glyphs\n")
    print("| converter | SSIM | blurred SSIM | tone error | results |")
    print("|---|---|---|---|---|")
    for name, values in results.items():
        if values:
            a = np.array(values)
            print(f"| {name} | {a[:, 0].mean():.3f} | {a[:, 1].mean():.3f} | {a[:, 2].mean():.1f} | {len(values)} |")

    if only:
        return
    # Speed: the whole process, best of five, in the same run.
    photo = os.path.join(work, "photo-1024.png")
    Image.open(pictures[0]).convert("RGB").resize((1024, 768), Image.LANCZOS).save(photo)
    ours = timed([cli, "picture", photo, "--text", "--columns", "100"])
    print(f"\n1024 x 768 at 100 columns: zorvane-cli picture {ours * 1000:.0f} ms", end="")
    if shutil.which("chafa"):
        theirs = timed(["chafa", "-f", "symbols", "-c", "none", "--symbols", "ascii", "-s", "100x38", "--stretch",
                        photo])
        print(f", chafa {theirs * 1000:.0f} ms, ratio {ours / theirs:.2f}", end="")
    print()
    big = os.path.join(work, "photo-4000.jpg")
    Image.open(pictures[0]).convert("RGB").resize((4000, 3000), Image.LANCZOS).save(big, quality=90)
    r = run(["/usr/bin/time", "-f", "%e %M", cli, "picture", big, "--columns", "400", "-o",
             os.path.join(work, "big.zvn")])
    seconds, kilobytes = r.stderr.decode().split()[-2:]
    print(f"4000 x 3000 at 400 columns: {float(seconds):.2f} s, peak {int(kilobytes) / 1024:.0f} MB")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
