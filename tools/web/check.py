#!/usr/bin/env python3
"""Checks the web player in headless Chromium, driven over the DevTools protocol on a pipe (no npm package).

  check.py --native BUILD SITE [SITE...]   the checks below, for each built site
  check.py --bench SITE [--size WxH]       prints the page's benchmark (?bench): frames per second per scene,
                                           then the cost of a frame played and shown on the canvas

The checks: a click plays the sample demo and Escape ends it; frames 0, 300 and 900 of the sample demo (?frame=N&fps=30) equal BUILD/demoplay's capture PNGs pixel
for pixel; the first 10 s of the soundtrack through the page's pull path hash as the native decoder's output
does; hostile drops (a zip that would unpack past 1 GB, a zip without data/, a damaged zip) get a message and
leave the page working; a dropped zip of the sample demo plays (its frame 300 again); a demo whose scene.txt
names a missing scene shows a message (the drops on the first site only: the page is the same); ?scene= and
?size= give that scene's first frame at that size as natively; the progress bar fills while the data downloads;
the full-screen button works or is refused quietly (these two on the first site only); and no page threw an
uncaught exception. Exit status 0 when all pass.
"""
import base64
import json
import os
import queue
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHROMIUM = "chromium-headless-shell"
FRAMES = (0, 300, 900)
FPS = 30
PCM_SECONDS = 10
SCENE, SCENE_SIZE = "orrery", (320, 240)  # ?scene= and ?size= together: that scene's first frame at that size
PLAYED = 600  # frames the benchmark plays through the page's own loop


class Browser:
    """One headless Chromium and one page, spoken to as JSON messages ending in NUL on fds 3 and 4."""

    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def wire():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(
            [CHROMIUM, "--headless", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--mute-audio", "--autoplay-policy=no-user-gesture-required", "--user-data-dir=" + profile,
             "about:blank"],
            preexec_fn=wire, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.exceptions = []
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime.enable", "Page.enable"):
            self.call(domain, session=self.session)

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                return
            pending += chunk
            while b"\0" in pending:
                raw, pending = pending.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self.lock:
                        self.replies[message["id"]] = message
                        self.lock.notify_all()
                elif message.get("method") == "Runtime.exceptionThrown":
                    details = message["params"]["exceptionDetails"]
                    self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))
                else:
                    self.events.put(message)

    def call(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.time() + timeout
        with self.lock:
            while ident not in self.replies:
                left = deadline - time.time()
                if left <= 0:
                    raise TimeoutError(method)
                self.lock.wait(left)
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply["result"]

    def evaluate(self, expression, timeout=60):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                           session=self.session, timeout=timeout)
        return result["result"].get("value")

    def open(self, url):
        self.call("Page.navigate", {"url": url}, session=self.session)

    def wait_title(self, pattern, timeout=180):
        deadline = time.time() + timeout
        title = None
        while time.time() < deadline:
            title = self.evaluate("document.title", timeout=max(1, deadline - time.time()))
            if title and re.fullmatch(pattern, title):
                return title
            time.sleep(0.2)
        raise TimeoutError(f"title still {title!r}, waited for {pattern!r}")

    def canvas_rgb(self):
        """The canvas as (width, height, RGB bytes)."""
        text = self.evaluate("""(() => {
            const c = document.getElementById('screen');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
            return c.width + 'x' + c.height + ':' + btoa(s);
        })()""")
        size, data = text.split(":", 1)
        width, height = map(int, size.split("x"))
        rgba = base64.b64decode(data)
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
        return width, height, bytes(rgb)

    def drop(self, url):
        """Drops the file at url on the page as a user would (a drop event carrying it)."""
        name = url.rsplit("/", 1)[-1]
        self.evaluate(f"""fetch({json.dumps(url)}).then((r) => r.arrayBuffer()).then((b) => {{
            const t = new DataTransfer();
            t.items.add(new File([b], {json.dumps(name)}));
            window.dispatchEvent(new DragEvent('drop', {{ dataTransfer: t, cancelable: true }}));
            return true;
        }})""")

    def message_text(self):
        return self.evaluate("(() => { const m = document.getElementById('messages'); "
                             "return m.hidden ? '' : m.textContent; })()")

    def close(self):
        self.proc.kill()
        self.proc.wait()


def read_png_rgb(path):
    """An 8-bit RGB or RGBA PNG as (width, height, RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "only 8-bit RGB(A) PNGs"
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        previous = row
    if bpp == 4:
        out = bytearray(b for i, b in enumerate(out) if i % 4 != 3)
    return width, height, bytes(out)


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def native_references(build, work):
    """The native capture's frames (the key SCENE: SCENE's first frame at SCENE_SIZE) and the native decoder's
    hash of the first PCM_SECONDS."""
    capture = os.path.join(work, "capture")
    subprocess.run([os.path.join(build, "demoplay"), "--capture", capture, "--fps", str(FPS)], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    # One scene's first frames are enough: the capture is cut short (and says so with its exit status).
    scene_capture = os.path.join(work, "scene")
    subprocess.run([os.path.join(build, "demoplay"), "--capture", scene_capture, "--fps", str(FPS), "--scene", SCENE,
                    "--size", "%dx%d" % SCENE_SIZE, "--max-seconds", "0.05"], cwd=ROOT, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    wav = os.path.join(work, "soundtrack.wav")
    subprocess.run([os.path.join(build, "demoplay-decode"), "data/MP3/kaleidon.mp3", wav], cwd=ROOT, check=True)
    with wave.open(wav) as w:
        pcm = w.readframes(PCM_SECONDS * w.getframerate())
    frames = {n: read_png_rgb(os.path.join(capture, f"frame_{n:06d}.png")) for n in FRAMES}
    frames[SCENE] = read_png_rgb(os.path.join(scene_capture, "frame_000000.png"))
    return frames, fnv1a64(pcm)


def make_fixtures(folder):
    """Zips to drop: the sample demo, a demo naming a missing scene, one without data/, a damaged zip, a sound
    zip of damaged files, and one that would unpack past 1 GB (zeros, so it is small)."""
    with zipfile.ZipFile(os.path.join(folder, "sample.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for base, _, names in os.walk(os.path.join(ROOT, "data")):
            for name in names:
                path = os.path.join(base, name)
                z.write(path, os.path.join("sample", os.path.relpath(path, ROOT)))
    with zipfile.ZipFile(os.path.join(folder, "missing.zip"), "w") as z:
        z.writestr("data/scene.txt", "nosuchscene\n")
    with zipfile.ZipFile(os.path.join(folder, "nodata.zip"), "w") as z:
        z.writestr("demo/readme.txt", "no data folder here\n")
    # Every mesh, scene, texture and the soundtrack damaged inside a sound zip (the playlists kept).
    with zipfile.ZipFile(os.path.join(folder, "garbled.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for base, _, names in os.walk(os.path.join(ROOT, "data")):
            for name in names:
                path = os.path.join(base, name)
                with open(path, "rb") as f:
                    content = bytearray(f.read())
                if os.path.dirname(path) != os.path.join(ROOT, "data"):
                    for i in range(len(content) // 3, len(content), 101):
                        content[i] ^= 0xA5
                z.writestr(os.path.relpath(path, ROOT), bytes(content))
    with open(os.path.join(folder, "sample.zip"), "rb") as f:
        damaged = bytearray(f.read())
    for i in range(100, len(damaged), 997):
        damaged[i] ^= 0x5A
    with open(os.path.join(folder, "damaged.zip"), "wb") as f:
        f.write(damaged)
    zeros = bytes(1 << 24)
    with zipfile.ZipFile(os.path.join(folder, "huge.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        for part in range(2):
            with z.open(f"data/object/big{part}.bin", "w", force_zip64=True) as entry:
                for _ in range(36):  # 36 x 16 MB = 576 MB each, 1.1 GB in all
                    entry.write(zeros)
        z.writestr("data/scene.txt", "intro\n")


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, ok, what):
        print(("ok      " if ok else "FAILED  ") + what, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1


def check_site(site, frames, pcm_hash, fixtures, checks, profile, drops):
    label = os.path.basename(os.path.dirname(os.path.abspath(site)))
    folder = tempfile.mkdtemp(prefix="demoplay-web-")
    for name in os.listdir(site):
        os.symlink(os.path.abspath(os.path.join(site, name)), os.path.join(folder, name))
    os.symlink(fixtures, os.path.join(folder, "test"))
    server = serve.make_server(folder, 0)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    browser = Browser(profile)
    try:
        for n in FRAMES:
            started = time.time()
            browser.open(f"{base}?frame={n}&fps={FPS}&threads=4")
            try:
                browser.wait_title(f"frame {n}|error")
                shown = browser.canvas_rgb()
            except TimeoutError as e:
                shown = (0, 0, str(e).encode())
            checks.expect(shown == frames[n],
                          f"{label}: frame {n} equals the native capture's ({time.time() - started:.1f} s)")

        check_scene_and_size(browser, base, frames[SCENE], checks, label)

        browser.open(f"{base}?pcm={PCM_SECONDS}")
        title = browser.wait_title(r"pcm [0-9a-f]{16}|pcm none|error")
        checks.expect(title == "pcm " + pcm_hash, f"{label}: first {PCM_SECONDS} s of sound hash as natively "
                                                  f"({title} vs {pcm_hash})")

        if drops:
            check_loading_and_full_screen(browser, base, checks, label)
            check_click_and_escape(browser, base, checks, label)
            check_drops(browser, base, frames, checks, label)
        checks.expect(not browser.exceptions, f"{label}: no uncaught exception ({browser.exceptions[:3]})")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


def check_scene_and_size(browser, base, expected, checks, label):
    """?scene=NAME&size=WxH: the canvas takes that size and shows that scene's first frame, as natively."""
    width, height = SCENE_SIZE
    browser.open(f"{base}?scene={SCENE}&size={width}x{height}&frame=0&fps={FPS}")
    try:
        browser.wait_title("frame 0|error")
        shown = browser.canvas_rgb()
    except TimeoutError as e:
        shown = (0, 0, str(e).encode())
    checks.expect(shown[:2] == SCENE_SIZE, f"{label}: ?size={width}x{height} makes the canvas {shown[0]}x{shown[1]}")
    checks.expect(shown == expected, f"{label}: ?scene={SCENE} shows that scene's first frame, as natively")


def check_loading_and_full_screen(browser, base, checks, label):
    """The progress bar fills while the data downloads and goes once the player is ready; the full-screen
    button, clicked as a visitor would, asks for full screen (or is refused quietly: headless has no screen)."""
    browser.open(base)
    deadline = time.time() + 60
    while time.time() < deadline and not browser.evaluate("document.getElementById('play').hidden === false"):
        time.sleep(0.2)
    bar = browser.evaluate("(() => { const p = document.getElementById('progress'); "
                           "return p ? [p.hidden, parseFloat(p.firstElementChild.style.width)] : null; })()")
    checks.expect(bar == [True, 100], f"{label}: the progress bar reached its end, then went: {bar}")
    box = browser.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect(); "
                           "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    before = len(browser.exceptions)
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1], "button": "left",
                                                  "clickCount": 1}, session=browser.session)
    time.sleep(0.5)
    state = browser.evaluate("document.fullscreenElement ? 'full screen' : 'refused'")
    text = browser.message_text()
    checks.expect(len(browser.exceptions) == before and not text,
                  f"{label}: the full-screen button asks for full screen ({state}), nothing thrown {text[:60]!r}")
    if state == "full screen":
        browser.evaluate("document.exitFullscreen().then(() => true)")


def check_click_and_escape(browser, base, checks, label):
    """The page as a visitor sees it: a click plays the sample demo, Escape ends it and the page says so."""
    browser.open(base)
    deadline = time.time() + 60
    while time.time() < deadline and not browser.evaluate("document.getElementById('play').hidden === false"):
        time.sleep(0.2)
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", {"type": kind, "x": 300, "y": 200, "button": "left", "clickCount": 1},
                     session=browser.session)
    time.sleep(2)
    playing = browser.evaluate("document.getElementById('overlay').hidden")
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "Escape", "code": "Escape",
                                                "windowsVirtualKeyCode": 27}, session=browser.session)
    time.sleep(1)
    status = browser.evaluate("document.getElementById('overlay').hidden ? '' : "
                              "document.getElementById('status').textContent")
    checks.expect(playing and "Escape" in status, f"{label}: a click plays the demo, Escape ends it: {status!r}")


def check_drops(browser, base, frames, checks, label):
    """Hostile drops, a zip of damaged files, then the sample demo as a zip; a demo naming a missing scene."""
    browser.open(f"{base}?frame=300&fps={FPS}")
    browser.wait_title("frame 300|error")
    for name, words in (("huge.zip", "1 GB"), ("nodata.zip", "data/scene.txt"), ("damaged.zip", "")):
        browser.evaluate("document.getElementById('messages').hidden = true")
        browser.drop("test/" + name)
        deadline = time.time() + 60
        text = ""
        while time.time() < deadline and not text:
            time.sleep(0.3)
            text = browser.message_text()
        checks.expect(bool(text) and words in text, f"{label}: dropped {name} gets a message: {text[:90]!r}")
    browser.evaluate("document.title = 'dropping'")
    browser.drop("test/garbled.zip")
    title = browser.wait_title("frame 300|error", timeout=120)
    text = browser.message_text()
    checks.expect("player stopped" not in text,
                  f"{label}: a zip of damaged files plays or says why ({title}): {text[:90]!r}")
    browser.evaluate("document.title = 'dropping'")
    browser.drop("test/sample.zip")
    try:
        title = browser.wait_title("frame 300|error", timeout=120)
        shown = browser.canvas_rgb()
    except TimeoutError:
        title, shown = "timeout", None
    checks.expect(title == "frame 300" and shown == frames[300],
                  f"{label}: a dropped zip of the sample demo plays after the hostile drops (its frame 300)")

    browser.open(f"{base}?frame=0")
    browser.wait_title("frame 0|error")
    browser.evaluate("document.title = 'dropping'")
    browser.drop("test/missing.zip")
    title = browser.wait_title("error|frame 0", timeout=60)
    text = browser.message_text()
    # named as the author knows it (data/...), not by the page's own folder for the drop
    checks.expect(title == "error" and "data/Scene/nosuchscene.lws" in text and "/demos/" not in text,
                  f"{label}: a demo naming a missing scene shows a message: {text[:120]!r}")


def renderer_cpu_seconds(browser_pid):
    """Processor time used so far by the page (renderer) processes below this Chromium."""
    parents, stats = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            parents[int(pid)] = int(fields[1])
            stats[int(pid)] = int(fields[11]) + int(fields[12])  # utime, stime of every thread
        except OSError:
            pass
    total = 0
    for pid, ticks in stats.items():
        ancestor = parents.get(pid)
        while ancestor not in (None, 0, 1, browser_pid):
            ancestor = parents.get(ancestor)
        if ancestor != browser_pid:
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" in f.read():
                    total += ticks
        except OSError:
            pass
    return total / os.sysconf("SC_CLK_TCK")


def bench(site, size):
    """The page's benchmark; the processor time of the page's process (load and compile included) per
    frame, which on a machine shared with other work says more than the wall-clock rate."""
    folder = tempfile.mkdtemp(prefix="demoplay-bench-")
    server = serve.make_server(os.path.abspath(site), 0)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Browser(os.path.join(folder, "profile"))
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html?bench&size={size}"
        before = renderer_cpu_seconds(browser.proc.pid)
        browser.open(url)
        browser.wait_title("bench done|bench failed|error", timeout=1200)
        spent = renderer_cpu_seconds(browser.proc.pid) - before
        text = browser.evaluate("document.getElementById('messages').textContent")
        print(text)
        frames = sum(int(n) for n in re.findall(r": (\d+) frames in", text))
        if frames:
            print(f"bench: page process cpu {1000 * spent / frames:.2f} ms/frame over {frames} frames")
        # The frames as a visitor sees them: drawn at the browser's pace and put on the canvas. The page's
        # time for frame 0 (loading, the first frame) is taken from that for frame PLAYED.
        held = {}
        for n in (0, PLAYED):
            before = renderer_cpu_seconds(browser.proc.pid)
            browser.open(url.replace("?bench", f"?frame={n}&fps=60"))
            browser.wait_title(f"frame {n}|error", timeout=600)
            held[n] = renderer_cpu_seconds(browser.proc.pid) - before
        print(f"bench: played and shown: page process cpu {1000 * (held[PLAYED] - held[0]) / PLAYED:.2f} ms/frame "
              f"over {PLAYED} frames")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    args = sys.argv[1:]
    if args[:1] == ["--bench"]:
        size = args[args.index("--size") + 1] if "--size" in args else "640x480"
        bench(args[1], size)
        return 0
    if len(args) < 3 or args[0] != "--native":
        print(__doc__, file=sys.stderr)
        return 2
    build, sites = args[1], args[2:]
    work = tempfile.mkdtemp(prefix="demoplay-webcheck-")
    try:
        frames, pcm_hash = native_references(build, work)
        fixtures = os.path.join(work, "fixtures")
        os.mkdir(fixtures)
        make_fixtures(fixtures)
        checks = Checks()
        # The drops exercise the page, the same in both builds: the first site only.
        for position, site in enumerate(sites):
            check_site(site, frames, pcm_hash, fixtures, checks, os.path.join(work, "profile"), position == 0)
        print(f"web: {checks.passed} passed, {checks.failed} failed")
        return 1 if checks.failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
