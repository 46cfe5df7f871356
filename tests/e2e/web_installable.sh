#!/usr/bin/env bash
# The web kit as a browser reads it: glimmerdraw-ico --target web of a logo that is not square,
# and of a vector document of layers with a Dark appearance, each served on 127.0.0.1 with its
# favicon.html in a page's head and opened in headless Chromium (Debian's chromium) through the
# DevTools protocol: the page is installable as an app (Page.getInstallabilityErrors is empty),
# the manifest reads without errors, every icon it lists decodes at the size it declares and
# every link of favicon.html loads, and icon.svg is drawn square; the document's icon.svg shows
# its plate's Default colour, and its Dark colour where the page prefers a dark scheme.
# Usage: web_installable.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
chromium="$(command -v chromium || true)"
[ -n "$chromium" ] || { echo "SKIP: chromium is missing (Debian package chromium)"; exit 0; }
py=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect width="120" height="80" rx="12"
 fill="#d04020"/><circle cx="60" cy="40" r="28" fill="#f8f0e0"/></svg>
SVG
"$build/glimmerdraw-ico" "$work/logo.svg" --target web -o "$work/site" --name "Glimmer Test" \
    --background '#1e2a38' 2>"$work/err.txt" || { echo "FAIL: the export failed: $(cat "$work/err.txt")"; exit 1; }
"$build/layered_logo" "$work/layers.glimmer" vector
"$build/glimmerdraw-ico" "$work/layers.glimmer" --target web -o "$work/layers" --name "Glimmer Layers" \
    2>"$work/err.txt" || { echo "FAIL: the export failed: $(cat "$work/err.txt")"; exit 1; }
for site in "$work/site" "$work/layers"; do
    {
        echo '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Glimmer Test</title>'
        echo '<meta name="viewport" content="width=device-width, initial-scale=1">'
        cat "$site/favicon.html"
        echo '</head><body><p>Glimmer Test</p></body></html>'
    } >"$site/index.html"
done

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
"$py" - "$chromium" "$work/profile" "$work/site" "$work/layers" "${sandbox[@]}" <<'PY'
import functools, http.server, json, os, select, subprocess, sys, threading, time

chromium, profile, plain_site, layers_site, *extra = sys.argv[1:]
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"

# The DevTools protocol over a pipe: Chromium reads commands on fd 3 and answers on fd 4,
# each message JSON ended by a NUL.
to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()
args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
        "--remote-debugging-pipe", *extra, "about:blank"]
browser = subprocess.Popen(
    ["bash", "-c", f'exec "$0" "$@" 3<&{to_browser_r} 4>&{from_browser_w}', chromium, *args],
    pass_fds=(to_browser_r, from_browser_w), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_browser_r)
os.close(from_browser_w)

deadline = time.monotonic() + 60
pending = b""
events = []
next_id = 0


def receive():
    global pending
    while b"\0" not in pending:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([from_browser_r], [], [], left)[0]:
            raise SystemExit("FAIL: Chromium did not answer in time")
        chunk = os.read(from_browser_r, 65536)
        if not chunk:
            raise SystemExit("FAIL: Chromium closed the pipe")
        pending += chunk
    message, pending = pending.split(b"\0", 1)
    return json.loads(message)


def call(method, params=None, session=None):
    global next_id
    next_id += 1
    message = {"id": next_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    while True:
        answer = receive()
        if answer.get("id") == next_id:
            if "error" in answer:
                raise SystemExit(f"FAIL: {method}: {answer['error']}")
            return answer["result"]
        events.append(answer)


def wait_for(method):
    while True:
        for i, event in enumerate(events):
            if event.get("method") == method:
                return events.pop(i)
        events.append(receive())


def evaluate(session, expression):
    answer = call("Runtime.evaluate", {"expression": expression, "awaitPromise": True, "returnByValue": True},
                  session=session)
    if "exceptionDetails" in answer:
        raise SystemExit(f"FAIL: {answer['exceptionDetails']}")
    return answer["result"].get("value")


# An image's natural size, or "error".
NATURAL = """(src) => new Promise((done) => { const img = new Image(); img.onload = () =>
    done(img.naturalWidth + 'x' + img.naturalHeight); img.onerror = () => done('error'); img.src = src; })"""
# The colour of the pixel (4, 4) of an image drawn on a canvas of its size.
CORNER = """(src) => new Promise((done, failed) => { const img = new Image(); img.onload = () => {
    const c = document.createElement('canvas'); c.width = img.naturalWidth; c.height = img.naturalHeight;
    const g = c.getContext('2d'); g.drawImage(img, 0, 0); done(Array.from(g.getImageData(4, 4, 1, 1).data)); };
    img.onerror = failed; img.src = src; })"""


def check_site(site, dark_colours=None):
    server, url = serve(site)
    try:
        target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        call("Page.enable", session=session)
        call("Page.navigate", {"url": url}, session=session)
        wait_for("Page.loadEventFired")
        manifest = call("Page.getAppManifest", session=session)
        if manifest.get("errors"):
            raise SystemExit(f"FAIL: the manifest has errors: {manifest['errors']}")
        if not manifest.get("url", "").endswith("/site.webmanifest"):
            raise SystemExit(f"FAIL: the page names no manifest: {manifest}")
        errors = call("Page.getInstallabilityErrors", session=session)["installabilityErrors"]
        if errors:
            raise SystemExit(f"FAIL: not installable: {[e['errorId'] for e in errors]}")
        # Every icon of the manifest at the size it declares; every link of favicon.html loads.
        icons = json.loads(manifest["data"])["icons"]
        purposes = set()
        for icon in icons:
            shape = evaluate(session, f"({NATURAL})({json.dumps(icon['src'])})")
            if shape != icon["sizes"]:
                raise SystemExit(f"FAIL: {icon['src']} decodes as {shape}, the manifest says {icon['sizes']}")
            purposes.add(icon["purpose"])
        if purposes != {"any", "maskable", "monochrome"}:
            raise SystemExit(f"FAIL: the manifest's icons are for {purposes}")
        links = evaluate(session, "Array.from(document.querySelectorAll('link[href]')).map(l => l.getAttribute('href'))")
        for href in links:
            if href.endswith(".webmanifest"):
                continue
            if evaluate(session, f"({NATURAL})({json.dumps(href)})") in ("error", "0x0"):
                raise SystemExit(f"FAIL: {href} of favicon.html does not load")
        shape = evaluate(session, f"({NATURAL})('/icon.svg')")
        width, height = (shape or "0x1").split("x")
        if width != height or width == "0":
            raise SystemExit(f"FAIL: icon.svg is drawn {shape}, not square")
        said = f"{os.path.basename(site)}: installable, {len(icons)} icons at their sizes, icon.svg {shape}"
        if dark_colours:
            # The plate's colour as the page prefers a light scheme, then a dark one.
            seen = []
            for scheme in ("light", "dark"):
                call("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": scheme}]},
                     session=session)
                seen.append(evaluate(session, f"({CORNER})('/icon.svg?{scheme}')")[:3])
            if seen != dark_colours:
                raise SystemExit(f"FAIL: icon.svg shows {seen} in the light and dark schemes, not {dark_colours}")
            said += f", its plate {seen[0]} light and {seen[1]} dark"
        print(said)
        call("Target.closeTarget", {"targetId": target})
    finally:
        server.shutdown()


try:
    check_site(plain_site)
    check_site(layers_site, dark_colours=[[255, 255, 255], [0x1f, 0x1f, 0x1f]])
finally:
    try:
        os.write(to_browser_w, json.dumps({"id": 0, "method": "Browser.close"}).encode() + b"\0")
        browser.wait(timeout=10)
    except Exception:
        browser.kill()
PY
