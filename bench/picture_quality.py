#!/usr/bin/python3
"""How well pictures become text art: zorvane-cli picture beside other converters and a blank page.

Every result is shown with Zorvane's own glyphs (the text imported and rendered by zorvane-cli,
8 x 16 cells, no grid) and compared with the picture brought to the same pixel size in grey:

  stroke F      how well the art's strokes follow the picture's lines (below); precision beside it
  SSIM gain     structural similarity (data range 255, Gaussian window, sigma 1.5) read as a gain
                over the blank page's: (S - S_blank) / (1 - S_blank); a blank page scores 0
  blurred       the same after a Gaussian blur of sigma 2 px on both
  tone error    the mean absolute difference of the grey means of each 8 x 16 cell

The stroke match. The picture's lines are, on the picture at the art's pixel size, the skeleton of
the pixels darker than 128 for line drawings, Canny edges of sigma 3 px for the other pictures. The
art's strokes are the skeleton of the ink of the art as painted. Each skeleton pixel has the
orientation of the structure tensor there (Sobel of the mask blurred with sigma 1.5, the tensor's
entries blurred with sigma 3). A pixel of one set matches when the other set has a pixel within
4 px whose orientation differs by at most 30 degrees. Recall is the share of the picture's line
pixels that match, precision the share of the art's stroke pixels that match, F their harmonic
mean; each is taken over all the pixels of a set of pictures, and a blank page scores 0.

Needs python3-numpy, python3-scipy, python3-skimage and python3-pil (Debian packages); the line
drawings are the colouring pages of tuxpaint-data; the other converters (chafa, jp2a, img2txt from
caca-utils) are measured where they are installed. scripts/install-deps.sh installs them all.
Usage: bench/picture_quality.py BUILD_DIR [PICTURE...]   (default: the photographs and pictures
below, then the line drawings; pictures named here count as photographs). Also times each style and
chafa on a photograph and a line drawing at 60 and 100 columns, and a 4000 x 3000 picture at 400
columns (time and peak memory).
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
    from scipy.ndimage import sobel
    from scipy.spatial import cKDTree
    from skimage.feature import canny
    from skimage.metrics import structural_similarity
    from skimage.morphology import skeletonize
except ImportError as error:
    sys.exit(f"picture_quality: {error}: install python3-numpy python3-scipy python3-skimage python3-pil")

CW, CH = 8, 16
SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/"
PHOTOGRAPHS = [SKIMAGE + name for name in ["camera.png", "astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg",
                                            "moon.png"]]
OTHER_PICTURES = [SKIMAGE + name for name in ["text.png", "page.png", "horse.png", "logo.png", "checker_bilevel.png"]
                  ] + ["/usr/share/icons/Adwaita/512x512/devices/input-keyboard.png"]
STARTERS = "/usr/share/tuxpaint/starters/"
LINE_DRAWINGS = [STARTERS + name + ".png"
                 for name in ["carcassone", "chicken", "frame_flowers", "frame_screen", "frog", "hat", "jetplane",
                              "jigsaw", "nagasaki", "pansy", "rocket", "street", "tux_farmer", "worldmap_africa",
                              "worldmap_america_south", "worldmap_europe"]]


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


def orientations(mask):
    """The structure tensor's orientation at each pixel of mask, in radians modulo pi."""
    soft = gaussian_filter(mask.astype(np.float64), 1.5)
    gx, gy = sobel(soft, axis=1), sobel(soft, axis=0)
    jxx, jyy, jxy = (gaussian_filter(v, 3) for v in (gx * gx, gy * gy, gx * gy))
    return 0.5 * np.arctan2(2 * jxy, jxx - jyy)


def picture_lines(ref, drawing):
    return skeletonize(ref < 128) if drawing else canny(ref / 255.0, sigma=3)


MATCH_DISTANCE, MATCH_ANGLE = 4.0, np.radians(30)


def stroke_match(lines, art):
    """(matched line pixels, line pixels, matched stroke pixels, stroke pixels) of the art's ink."""
    strokes = skeletonize(art < 128)
    a, b = np.argwhere(lines), np.argwhere(strokes)
    if len(a) == 0 or len(b) == 0:
        return 0, len(a), 0, len(b)
    ta, tb = orientations(lines)[lines], orientations(strokes)[strokes]
    pairs = cKDTree(a).sparse_distance_matrix(cKDTree(b), MATCH_DISTANCE, output_type="ndarray")
    i, j = pairs["i"], pairs["j"]
    d = np.abs(ta[i] - tb[j]) % np.pi
    ok = np.minimum(d, np.pi - d) <= MATCH_ANGLE + 1e-9
    return len(np.unique(i[ok])), len(a), len(np.unique(j[ok])), len(b)


def measure(rendered, ref, lines):
    h, w = ref.shape
    cells = lambda a: a.reshape(h // CH, CH, w // CW, CW).mean(axis=(1, 3))
    return (ssim(rendered, ref), ssim(gaussian_filter(rendered, 2), gaussian_filter(ref, 2)),
            float(np.abs(cells(rendered) - cells(ref)).mean())) + stroke_match(lines, rendered)


ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def converters(cli, work, bdf):
    """name -> function(picture, cols, rows) -> text, for the converters installed here."""
    found = {"blank page": lambda p, c, r: ""}

    def zorvane(style):
        return lambda p, c, r: run([cli, "picture", p, "--text", "--columns", str(c), "--style", style],
                                   check=True).stdout.decode()

    found["zorvane lines"] = zorvane("lines")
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


def quality(tools, sets, columns, render):
    """Per set of pictures, the figures of each converter."""
    for title, pictures, drawing in sets:
        results = {name: [] for name in tools}
        for cols in columns:
            for picture in pictures:
                w, h = Image.open(picture).size
                rows = max(1, round(cols * CW * h / (w * CH)))
                ref = reference(picture, cols, rows)
                lines = picture_lines(ref, drawing)
                for name, convert in tools.items():
                    try:
                        text = convert(picture, cols, rows)
                    except Exception as error:  # a converter that fails on a picture is reported
                        print(f"{name} failed on {picture}: {error}", file=sys.stderr)
                        continue
                    results[name].append(measure(render(text, cols, rows), ref, lines))
        print(f"\n{title}: {len(pictures)} pictures at {' and '.join(map(str, columns))} columns, "
              f"shown with Zorvane's glyphs\n")
        print("| converter | stroke F | precision | recall | SSIM gain | blurred SSIM gain | tone error | "
              "SSIM | blurred SSIM | results |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        blank = np.array(results.get("blank page") or [[0.0] * 7])[:, :2].mean(axis=0)
        for name, values in results.items():
            if not values:
                continue
            a = np.array(values)
            s, bs, tone = a[:, 0].mean(), a[:, 1].mean(), a[:, 2].mean()
            matched_lines, line_pixels, matched_strokes, stroke_pixels = a[:, 3:].sum(axis=0)
            recall = matched_lines / line_pixels if line_pixels else 0.0
            precision = matched_strokes / stroke_pixels if stroke_pixels else 0.0
            f = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
            gain = (s - blank[0]) / (1 - blank[0])
            blurred_gain = (bs - blank[1]) / (1 - blank[1])
            print(f"| {name} | {f:.3f} | {precision:.2f} | {recall:.2f} | {gain:.3f} | {blurred_gain:.3f} | "
                  f"{tone:.1f} | {s:.3f} | {bs:.3f} | {len(values)} |")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cli = os.path.join(sys.argv[1], "src/cli/zorvane-cli")
    only = os.environ.get("PICTURE_QUALITY_ONLY")  # e.g. "zorvane": just the converters named so
    columns = [int(c) for c in os.environ.get("PICTURE_QUALITY_COLUMNS", "60,100").split(",")]
    work = tempfile.mkdtemp()
    render = Renderer(cli, work)
    bdf = make_bdf(cli, work) if shutil.which("chafa") else None
    tools = {k: v for k, v in converters(cli, work, bdf).items()
             if not only or k.startswith(only) or k == "blank page"}
    if sys.argv[2:]:
        sets = [("Pictures", sys.argv[2:], False)]
    else:
        sets = [("Photographs", [p for p in PHOTOGRAPHS if os.path.exists(p)], False),
                ("Other pictures", [p for p in OTHER_PICTURES if os.path.exists(p)], False),
                ("Line drawings", [p for p in LINE_DRAWINGS if os.path.exists(p)], True)]
    wanted = os.environ.get("PICTURE_QUALITY_SETS")  # e.g. "Line": just the sets whose names start so
    sets = [s for s in sets if s[1] and (not wanted or s[0].startswith(wanted))]
    if not sets:
        sys.exit("picture_quality: no pictures: run scripts/install-deps.sh")
    quality(tools, sets, columns, render)

    if only:
        return
    # Speed: the whole process, best of five, each style beside chafa in the same run.
    first = sets[0][1][0]
    photo = os.path.join(work, "photo-1024.png")
    Image.open(first).convert("RGB").resize((1024, 768), Image.LANCZOS).save(photo)
    timings = [("1024 x 768 photograph", photo)]
    timings += [(f"line drawing {os.path.basename(p)}", p) for p in LINE_DRAWINGS[:1] if os.path.exists(p)]
    print("\n| picture | columns | lines ms | shapes ms | tones ms | chafa ms | lines / chafa |")
    print("|---|---|---|---|---|---|---|")
    for title, picture in timings:
        w, h = Image.open(picture).size
        for cols in columns:
            ms = {style: timed([cli, "picture", picture, "--text", "--columns", str(cols), "--style", style]) * 1000
                  for style in ("lines", "shapes", "tones")}
            chafa = "-"
            ratio = "-"
            if shutil.which("chafa"):
                rows = max(1, round(cols * CW * h / (w * CH)))
                theirs = timed(["chafa", "-f", "symbols", "-c", "none", "--symbols", "ascii", "--stretch",
                                "--animate", "off", "-s", f"{cols}x{rows}", picture]) * 1000
                chafa, ratio = f"{theirs:.0f}", f"{ms['lines'] / theirs:.2f}"
            print(f"| {title} | {cols} | {ms['lines']:.0f} | {ms['shapes']:.0f} | {ms['tones']:.0f} | {chafa} | "
                  f"{ratio} |")
    big = os.path.join(work, "photo-4000.jpg")
    Image.open(first).convert("RGB").resize((4000, 3000), Image.LANCZOS).save(big, quality=90)
    r = run(["/usr/bin/time", "-f", "%e %M", cli, "picture", big, "--columns", "400", "-o",
             os.path.join(work, "big.zvn")])
    seconds, kilobytes = r.stderr.decode().split()[-2:]
    print(f"4000 x 3000 at 400 columns: {float(seconds):.2f} s, peak {int(kilobytes) / 1024:.0f} MB")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
