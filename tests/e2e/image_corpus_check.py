#!/usr/bin/python3
"""Runs every file of the shared image corpus's MANIFEST.tsv through glimmerdraw-ico and checks it
against its expectation, by the converter's rules: open (exit 0, a readable icon whose frames are
square, largest first, 1 to 256 pixels, the five standard sizes among them), refuse (exit 1, a
message, no output) or either. Where a reference picture is given and the file opened, the 256
frame must equal it as the rules make it: the picture centred on a transparent square as wide as
its longer side (margins half the difference, rounded down), taken unchanged when that square is
256 wide, else resized to 256 x 256 with Lanczos; within the manifest's tolerance, colours
compared weighted by their alpha (so fully transparent pixels are equal whatever their colour). Crashes, 10 s hangs and > 2 GB peaks
always fail. The corpus's own ICO reader (ico.py beside its manifest) reads the output.
Usage: image_corpus_check.py GLIMMERDRAW_ICO CORPUS_DIR"""
import os, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor
from PIL import Image, ImageChops

cli, data = sys.argv[1], sys.argv[2]
sys.path.insert(0, data)
import ico  # noqa: E402

work = tempfile.mkdtemp(prefix="image-corpus.")
rows = [l.rstrip("\n").split("\t") for l in open(os.path.join(data, "MANIFEST.tsv"))][1:]
STANDARD = [256, 128, 64, 32, 16]


def run(row):
    name = row[0]
    out = os.path.join(work, name + ".out.ico")
    t = os.path.join(work, name + ".time")
    r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", t, "timeout", "-s", "KILL", "10",
                        "prlimit", "--as=4000000000", cli, os.path.join(data, name), "-o", out],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        rss = int(open(t).read().split()[-1])
    except Exception:
        rss = 0
    return r.returncode, r.stderr.decode(errors="replace").strip(), rss, out


def norm(im):
    # Colours weighted by their alpha, as they show: a pixel of alpha 7 whose green is one
    # premultiplied step off reads 36 apart straight, but shows the same.
    return im.convert("RGBA").convert("RGBa")


def expected_256(ref):
    w, h = ref.size
    side = max(w, h)
    square = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    square.paste(ref, ((side - w) // 2, (side - h) // 2))
    return square if side == 256 else square.resize((256, 256), Image.LANCZOS)


def check(row, res):
    name, exp, refs, tol = row[0], row[5], row[6], int(row[7])
    code, err, rss, out = res
    if code in (137, -9):
        return "crash-or-hang", f"killed (10 s limit or signal), exit {code}"
    if code < 0 or code > 128:
        return "crash-or-hang", f"signal, exit {code}: {err[-120:]}"
    if rss > 2_000_000:
        return "memory", f"peak {rss // 1024} MiB"
    if code not in (0, 1):
        return "wrong", f"exit {code}: {err[-120:]}"
    if code == 1:
        if exp == "open":
            return "wrong", f"refused, expected open: {err[-160:]}"
        if not err:
            return "wrong", "refused without a message"
        if os.path.exists(out):
            return "wrong", "refused but wrote an output"
        return "ok", "refused"
    if exp == "refuse":
        return "wrong", "opened, expected refuse"
    try:
        frames = ico.read(out)
        sides = [f["w"] for f in frames]
        if any(f["w"] != f["h"] or f["image"].size != (f["w"], f["w"]) for f in frames):
            return "wrong", f"a frame that is not square: {[(f['w'], f['h']) for f in frames]}"
        if sides != sorted(set(sides), reverse=True) or not all(1 <= s <= 256 for s in sides):
            return "wrong", f"output frames {sides}"
        if not set(STANDARD) <= set(sides):
            return "wrong", f"output frames {sides} lack a standard size"
        ours = frames[0]["image"]
    except Exception as ex:
        return "wrong", f"output unreadable: {ex}"
    if refs == "-":
        return "ok", "opened"
    best = None
    for alt in refs.split("|"):
        want = expected_256(Image.open(os.path.join(data, "refs", alt)).convert("RGBA"))
        d = ImageChops.difference(norm(ours), norm(want))
        mx = max(hi for lo, hi in d.getextrema())
        if best is None or mx < best[0]:
            best = (mx, alt, sum(1 for p in d.getdata() if max(p) > tol))
    if best[0] <= tol:
        return "ok", "opened, matches reference"
    return "mismatch", f"256 frame differs from {best[1].split('__')[-1]}: max {best[0]} > {tol}, {best[2]} of 65536 px"


with ThreadPoolExecutor(max_workers=2) as pool:
    results = list(pool.map(run, rows))
counts = {}
for row, res in zip(rows, results):
    verdict, why = check(row, res)
    counts[verdict] = counts.get(verdict, 0) + 1
    if verdict != "ok":
        print(f"{verdict}\t{row[0]}\t{why}")
n = len(rows)
ok = counts.get("ok", 0)
print(f"image corpus: {ok}/{n} as expected; {counts.get('crash-or-hang', 0)} crashes or hangs, "
      f"{counts.get('memory', 0)} memory blow-ups, {counts.get('wrong', 0)} wrong open/refuse, "
      f"{counts.get('mismatch', 0)} picture mismatches")
sys.exit(0 if ok == n else 1)
