#!/usr/bin/python3
"""The browser build played in headless Chromium with touch emulation, through the page's
driver function: the cover, the splash, the menu into level 1, the pedal held, screenshots,
a reload that keeps the progress, the quit dialog's Yes back to the cover, the portrait prompt.

usage: browser_test.py BUILD_DIR OUT_DIR [NATIVE_BINARY]
Prints the figures it measured and "N passed, N failed"."""
import base64
import gzip
import re
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import functools
import http.server
from statistics import median

import websocket

BUILD, OUT = sys.argv[1], sys.argv[2]
NATIVE = sys.argv[3] if len(sys.argv) > 3 else None
WIDTH, HEIGHT, RATIO = 960, 540, 2
# The car crawling on while the frames are timed (about 4.6 km/h: 25 s of timed frames end
# well short of the bay and the wall behind it), once the let-go pedal has eased back to
# rest (it sets the car's pedal until then).
CRAWL, RELEASED = {"op": "drive", "throttle": 0.3}, 30
TIMED_FRAMES, REPEATS = 300, 5  # level 1 with the car crawling on, timed in the page and natively (median)  # a phone on its side, two pixels a CSS pixel
passed, failed = 0, 0
PAGE = []


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
        print("ok: " + what, flush=True)
    else:
        failed += 1
        print("FAILED: " + what, flush=True)
    return ok


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}
    # When set, sw.js is served with this version instead of its own: a new build as the
    # browser sees one.
    new_version = None
    # (path, status) of every answer, for counting downloads.
    answers = []

    def send_response(self, code, message=None):
        Quiet.answers.append((self.path.split("?")[0], code))
        super().send_response(code, message)

    def do_GET(self):
        if Quiet.new_version and self.path.split("?")[0] == "/sw.js":
            with open(os.path.join(BUILD, "sw.js"), encoding="utf-8") as f:
                text = f.read()
            body = re.sub(r"const VERSION = '[^']*'", "const VERSION = '%s'" % Quiet.new_version, text).encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/javascript")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def serve():
    handler = functools.partial(Quiet, directory=BUILD)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.stopped = False
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Page:
    def __init__(self, ws):
        self.ws, self.next, self.console = ws, 0, []

    def send(self, method, **params):
        self.next += 1
        self.ws.send(json.dumps({"id": self.next, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("method") == "Runtime.consoleAPICalled":
                args = msg["params"].get("args", [])
                self.console.append((msg["params"].get("type"),
                                     " ".join(str(a.get("value", a.get("description", ""))) for a in args)))
            elif msg.get("method") == "Log.entryAdded":
                # The browser's own reports: WebGL's errors and warnings among them.
                entry = msg["params"]["entry"]
                self.console.append(("browser-" + entry.get("level", ""), entry.get("text", "")))
            if msg.get("id") == self.next:
                if "error" in msg:
                    raise RuntimeError(method + ": " + json.dumps(msg["error"]))
                return msg.get("result", {})

    def js(self, expression):
        r = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("page: " + json.dumps(r["exceptionDetails"])[:400])
        return r["result"].get("value")

    def drive(self, command):
        return self.js("parkline(%s)" % json.dumps(json.dumps(command)))

    def wait(self, expression, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if self.js(expression):
                return True
            time.sleep(0.05)
        return False

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def shot(self, name):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        path = os.path.join(OUT, name)
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path


def centre(rect):
    """A driver rect (drawn pixels) as the CSS point at its centre."""
    return (rect["x"] + rect["w"] / 2) / RATIO, (rect["y"] + rect["h"] / 2) / RATIO


def tap_object(page, path, settle=30):
    """Taps the object where it is drawn, as a finger would: down, a frame, up."""
    rect = page.drive({"op": "rect", "path": path})
    if not check(rect.get("ok") and rect.get("reachable"), "%s is on screen to be tapped (%s)" % (path, json.dumps(rect))):
        return False
    x, y = centre(rect)
    page.touch("touchStart", x, y)
    page.drive({"op": "frames", "n": 2})
    page.touch("touchEnd", x, y)
    page.drive({"op": "frames", "n": settle})
    return True


def frame_shot(page, name):
    """The game draws a frame (the driver's screenshot), then the page is captured."""
    page.drive({"op": "screenshot", "path": "/tmp/frame.png"})
    return page.shot(name)


def tap_cover(page):
    page.touch("touchStart", WIDTH / 2, HEIGHT / 2)
    page.touch("touchEnd", WIDTH / 2, HEIGHT / 2)
    return page.wait("Module._parkline_running() === 1", 30)


def open_chromium():
    profile = tempfile.mkdtemp(prefix="parkline-chromium-")
    proc = subprocess.Popen(
        ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--remote-debugging-port=0", "--remote-allow-origins=*", "--user-data-dir=" + profile,
         "--no-first-run", "--no-default-browser-check", "--disable-background-timer-throttling",
         "--autoplay-policy=user-gesture-required", "--window-size=%d,%d" % (WIDTH, HEIGHT), "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
            break
        time.sleep(0.1)
    port = int(open(port_file).read().split("\n")[0])
    targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port))
    target = next(t for t in targets if t["type"] == "page")
    ws = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=120, suppress_origin=True)
    page = Page(ws)
    page.send("Page.enable")
    page.send("Runtime.enable")
    page.send("Log.enable")
    page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=RATIO, mobile=True)
    page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    return proc, profile, page


def load(page, url):
    page.send("Page.navigate", url=url)
    return page.wait("typeof Module !== 'undefined' && Module.parklineFigures && Module.parklineFigures.loaded > 0", 120)


PEDAL = "Canvas/KestrelCanvasRHS/Accelerator"
# A driver command, then the span of brightness (0-765) over the canvas as it stands.
SHOWN_SPREAD = """(() => { parkline(%s);
  const c = document.createElement('canvas'); c.width = 32; c.height = 18;
  const g = c.getContext('2d'); g.drawImage(Module.canvas, 0, 0, 32, 18);
  const d = g.getImageData(0, 0, 32, 18).data; let lo = 765, hi = 0;
  for (let i = 0; i < d.length; i += 4) { const l = d[i] + d[i + 1] + d[i + 2]; lo = Math.min(lo, l); hi = Math.max(hi, l); }
  return hi - lo; })()"""
CACHE_NAMES = "(async () => JSON.stringify(await caches.keys()))()"
# The worker is active and its one copy holds every file it lists.
OFFLINE_COPY_READY = """(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  if (!registration || !registration.active || registration.installing || registration.waiting) return false;
  const names = (await caches.keys()).filter(k => k.startsWith('parkline-'));
  if (names.length !== 1) return false;
  const cached = (await (await caches.open(names[0])).keys()).length;
  return cached === %d;
})()"""


def served_files():
    """Every file a phone downloads: the worker and the files it caches."""
    with open(os.path.join(BUILD, "sw.js"), encoding="utf-8") as f:
        listed = re.search(r"const FILES = \[(.*)\];", f.read()).group(1)
    return ["sw.js"] + re.findall(r"'([^']+)'", listed)


def check_download_size():
    total = 0
    for name in served_files():
        with open(os.path.join(BUILD, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    check(total <= 2_000_000, "every file served, each gzip -9, adds up to at most 2 MB (%d bytes)" % total)


def check_sounds(page):
    """The page made every sound itself, as long as the native build's (where one is built)."""
    made = page.js("Object.fromEntries(FS.readdir('/sounds').filter(f => f.endsWith('.wav'))"
                   ".map(f => [f, FS.stat('/sounds/' + f).size]))")
    check(len(made) > 10, "the page synthesised the game's sounds (%d files)" % len(made))
    native = os.path.join(os.path.dirname(NATIVE), "sounds") if NATIVE else None
    if native and os.path.isdir(native):
        want = {f: os.path.getsize(os.path.join(native, f)) for f in os.listdir(native) if f.endswith(".wav")}
        check(made == want, "they are the native build's sounds, each as long (%s)"
              % sorted(set(made.items()) ^ set(want.items())))


def realtime_start(page, figures, kind):
    """The cover's tap as soon as it is offered, then the time to the cover and to the first
    drawn frame, from the navigation."""
    tap_cover(page)
    page.wait("Module.parklineFigures.firstFrame > 0", 30)
    time.sleep(1)
    f = page.js("Module.parklineFigures")
    figures["%s_navigation_to_cover_ms" % kind] = round(f["loaded"])
    figures["%s_navigation_to_first_frame_ms" % kind] = round(f["firstFrame"])
    figures["%s_tap_to_first_frame_ms" % kind] = round(f["firstFrame"] - f["began"])
    figures["%s_ms_per_drawn_frame_splash" % kind] = round(f["frameMs"] / max(1, f["frames"]), 3)
    figures["%s_sounds_made_ms" % kind] = round(f["soundsMs"])


# Phones' browsers make a CSS pixel 1/160 inch on a touch screen.
CSS_PX_PER_MM = 160 / 25.4
DRIVING = ["Accelerator", "Brake", "Handbrake", "SteeringWheel", "ScrollbarGR", "GearButton"]
HEADER = ["Canvas/CanvasHeader/BackButton", "Canvas/CanvasHeader/StL"]


def thumb_sized(page, base, name, width, height, ratio):
    """Level 1 and the settings page's ruler on an emulated device: every driving control at
    least 9 mm across, the header's buttons 7 mm, none over another."""
    page.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio, mobile=True)
    if not load(page, base + "?automation&scene=1") or not tap_cover(page):
        return check(False, "%s: level 1 starts" % name)
    page.drive({"op": "seconds", "s": 2})
    sized(page, name, ratio, [("Canvas/KestrelCanvasRHS/" + c, 9.0) for c in DRIVING] + [(h, 7.0) for h in HEADER])
    frame_shot(page, "%s-level1.png" % name)
    settings_sized(page, base, name, ratio)


SETTINGS = "Canvas/SettingsDialog/"
SETTINGS_FRONT = (["Sound", "Music", "SoundSlider", "MusicSlider", "LangDropDown", "ControlsAndView", "Close"]
                  + ["Controls/" + c for c in ("SLHS", "SRHS", "BLHS", "BRHS")]
                  + ["Aids/" + a for a in ("GuideLines", "Beeps", "GhostCar", "FailReplay", "HighContrast")])
SETTINGS_VIEW = ["ControlsView/" + c for c in
                 ["Back", "Close", "TiltSteer", "Haptics", "Quality/Low", "Quality/Medium", "Quality/High",
                  "Quality/Slider", "Calibration/Slider", "Calibration/Reset"]
                 + ["SteerFeel/%s/%s" % (g, s) for g in ("Wheel", "Arrows", "Keys", "Tilt")
                    for s in ("Sensitivity", "DeadZone")]]


def sized(page, name, ratio, wanted):
    """Every control of `wanted` (path, least mm) reachable and that size across, none over another."""
    boxes = []
    for path, least in wanted:
        r = page.drive({"op": "rect", "path": path})
        mm = min(r.get("w", 0), r.get("h", 0)) / ratio / CSS_PX_PER_MM
        check(r.get("reachable") and mm >= least - 0.05,
              "%s: %s is %.1f mm across (at least %g)" % (name, path.split("/", 2)[-1], mm, least))
        boxes.append((path, r))
    crossing = [(a[0], b[0]) for i, a in enumerate(boxes) for b in boxes[i + 1:]
                if a[1].get("shown") and b[1].get("shown")
                and a[1]["x"] < b[1]["x"] + b[1]["w"] and b[1]["x"] < a[1]["x"] + a[1]["w"]
                and a[1]["y"] < b[1]["y"] + b[1]["h"] and b[1]["y"] < a[1]["y"] + a[1]["h"]]
    check(not crossing, "%s: no control over another (%s)" % (name, crossing))


def settings_sized(page, base, name, ratio):
    """Both pages of the settings dialog: every control 7 mm across, none over another, and the
    ruler to calibrate against a bank card 85.6 mm at the browser's density."""
    load(page, base + "?automation&scene=MainMenu")
    tap_cover(page)
    page.drive({"op": "seconds", "s": 2})
    page.drive({"op": "press", "path": "Canvas/LanguageSelection/English"})  # on a first run only
    page.drive({"op": "press", "path": "Canvas/Body/SettingsButton"})
    page.drive({"op": "frames", "n": 10})
    sized(page, name + " settings", ratio, [(SETTINGS + p, 7.0) for p in SETTINGS_FRONT])
    frame_shot(page, "%s-settings.png" % name)
    page.drive({"op": "press", "path": SETTINGS + "ControlsAndView"})
    page.drive({"op": "frames", "n": 10})
    sized(page, name + " controls and view", ratio, [(SETTINGS + p, 7.0) for p in SETTINGS_VIEW])
    ruler = page.drive({"op": "rect", "path": SETTINGS + "ControlsView/Calibration/Ruler"})
    mm = ruler.get("w", 0) / ratio / CSS_PX_PER_MM
    check(ruler.get("shown") and abs(mm - 85.6) < 0.2, "%s: the settings page's ruler is a card's 85.6 mm (%.1f mm)" % (name, mm))
    frame_shot(page, "%s-calibration.png" % name)


def errors_seen(console):
    """The game's errors (all but the driver's refusals, which the test asks for) and the
    browser's reports of WebGL errors."""
    return [text for kind, text in console
            if (kind == "error" and "Automation command refused" not in text)
            or (kind.startswith("browser-") and ("WebGL" in text or "GL_" in text))]


def main():
    os.makedirs(OUT, exist_ok=True)
    server = serve()
    base = "http://127.0.0.1:%d/parkline.html" % server.server_address[1]
    proc, profile, page = open_chromium()
    PAGE.append(page)
    figures = {}
    try:
        # A first visit, as a player makes it: nothing cached. The driver is not there.
        if not check(load(page, base), "the page loads and shows its cover"):
            return
        check(page.js("typeof window.parkline") == "undefined", "without ?automation the page has no driver")
        check(page.js("document.getElementById('progress').style.width") == "100%", "the loading bar is full at the cover")
        check_sounds(page)
        realtime_start(page, figures, "cold")
        check(any(t == "log" and "Renderer: first frame shown" in text for t, text in page.console),
              "the game's info lines are console logs, not warnings")
        check(not any(t == "warning" and text.startswith("[info]") for t, text in page.console), "no info line is a warning")
        shown = [int(m.group(1)) for _, text in page.console for m in [re.search(r"first frame shown (\d+) ms", text)] if m]
        check(shown and shown[-1] <= figures["cold_tap_to_first_frame_ms"] + 20,
              "the game's first-frame figure counts from the cover's tap (%s ms, tap to frame %d ms)"
              % (shown[-1:] or "none", figures["cold_tap_to_first_frame_ms"]))
        check(page.js("(async () => { const icon = document.querySelector('link[rel=icon]');"
                      " return !!icon && (await fetch(icon.href)).ok; })()"), "the page has an icon")
        check(page.js("Module.parklineFigures.fullScreenAsked") is True, "the cover's tap asks for the full screen")
        check(page.wait(OFFLINE_COPY_READY % (len(served_files()) - 1), 60), "after one visit every file is in the offline copy")
        downloads = [path for path, code in Quiet.answers if code == 200 and path == "/parkline.wasm"]
        check(len(downloads) == 1, "the first visit downloads the game's code once, the offline copy included (%d times)"
              % len(downloads))
        errors = page.send("Page.getInstallabilityErrors").get("installabilityErrors")
        check(errors == [], "the page is installable (installability errors: %s)" % json.dumps(errors))
        check_download_size()

        # The cover, then the splash with its prompt.
        if not check(load(page, base + "?automation"), "the page loads with the driver and shows its cover"):
            return
        page.shot("cover.png")
        if not check(tap_cover(page), "the cover's tap starts the game"):
            return
        check(page.wait("!!(Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running')", 5),
              "the tap starts the sound (the page's audio is running)")
        page.drive({"op": "seconds", "s": 3.5})
        # The page's first frame drawn, and what the canvas holds as the command returns
        # (what the browser then shows: it has no back buffer, so the start-up's warm-up
        # right after that frame draws over it unless confined to its one pixel).
        spread = page.js(SHOWN_SPREAD % json.dumps(json.dumps({"op": "screenshot", "path": "/tmp/frame.png"})))
        check(spread > 60, "the first frame reaches the screen as drawn, not blank (its brightness spans %d)" % spread)
        page.shot("splash.png")
        scene = page.drive({"op": "scene"})
        check(scene.get("name") == "Splash" or scene.get("index") == 0, "the splash comes first (%s)" % json.dumps(scene))
        size = page.js("[Module.canvas.width, Module.canvas.height]")
        check(size == [WIDTH * RATIO, HEIGHT * RATIO], "the canvas has the screen's pixels (%s)" % size)

        # The splash's tap, the first launch's language, the menu.
        page.touch("touchStart", WIDTH / 2, HEIGHT / 2)
        page.drive({"op": "frames", "n": 2})
        page.touch("touchEnd", WIDTH / 2, HEIGHT / 2)
        page.drive({"op": "seconds", "s": 3})
        tap_object(page, "Canvas/LanguageSelection/English")
        check(page.drive({"op": "active", "path": "Canvas/LanguageSelection"}).get("value") is False,
              "the language panel closes after its tap")
        if page.drive({"op": "active", "path": "Canvas/DailyRewardPannel"}).get("value"):
            page.drive({"op": "press", "path": "Canvas/DailyRewardPannel/Claim"})
            page.drive({"op": "seconds", "s": 1})
        frame_shot(page, "menu.png")
        check(page.wait("Module.parklineAwake === true", 5), "the game keeps the screen awake as it asks to")

        # Into level 1 through the menu's own buttons.
        for path in ["Canvas/Body/Pages/ParkingLotPage/Play", "Canvas/CarsList/Entries/Car1",
                     "Canvas/ShowroomUI/PlayButton", "Canvas/LevelUI/ScrollView/Content/Row1/Level1/Button"]:
            if not tap_object(page, path, settle=60):
                frame_shot(page, "stuck.png")
                return
        page.drive({"op": "seconds", "s": 3})
        scene = page.drive({"op": "scene"})
        if not check(scene.get("index") == 1, "level 1 is playing (%s)" % json.dumps(scene)):
            frame_shot(page, "stuck.png")
            return

        # A finger held on the on-screen pedal drives the car.
        page.drive({"op": "seconds", "s": 3})
        pedal_path = PEDAL
        pedal = page.drive({"op": "rect", "path": pedal_path})
        if check(pedal.get("reachable"), "the pedal is on screen (%s)" % json.dumps(pedal)):
            x, y = centre(pedal)
            page.touch("touchStart", x, y)
            page.drive({"op": "frames", "n": 1})
            held = page.drive({"op": "get", "path": pedal_path, "component": "HoldButton", "field": "held"})
            check(held.get("value") is True, "a finger holds the pedal (%s)" % json.dumps(held))
            page.drive({"op": "frames", "n": 90})
            speed = page.drive({"op": "drive"}).get("speed_kmh", 0)
            check(speed > 5, "holding the pedal moves the car (%.1f km/h)" % speed)
            frame_shot(page, "level1.png")
            page.touch("touchEnd", x, y)
            page.drive({"op": "frames", "n": 2})
            held = page.drive({"op": "get", "path": pedal_path, "component": "HoldButton", "field": "held"})
            check(held.get("value") is False, "lifting the finger lets go of the pedal")
            # Timed inside the page, so the DevTools round trip is not counted, on the level
            # still being played: the car crawls on (a full pedal would reach the end wall).
            page.drive({"op": "frames", "n": RELEASED})
            page.drive(CRAWL)
            runs = [page.js("(() => { const t = performance.now(); parkline({op: 'frames', n: %d});"
                            " return performance.now() - t; })()" % TIMED_FRAMES) for _ in range(REPEATS)]
            figures["browser_ms_per_frame_level1"] = round(median(runs) / TIMED_FRAMES, 4)
            state = level_state(page.drive)
            figures["browser_timed_level"] = state
            check(state["running"], "the frames timed are of level 1 being played (%s)" % json.dumps(state))

            # Held upright, the turn-your-phone prompt covers the level, which holds; it sends no
            # background notice, so turning back brings no app-open advert.
            def left():
                return page.drive({"op": "get", "component": "TimerScript", "field": "timeRemaining"}).get("value")
            page.send("Emulation.setDeviceMetricsOverride", width=HEIGHT, height=WIDTH, deviceScaleFactor=RATIO, mobile=True)
            time.sleep(0.5)
            before = left()
            page.drive({"op": "seconds", "s": 2})
            check(left() == before, "the portrait prompt holds the level (%s s left, %s before)" % (left(), before))
            page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=RATIO, mobile=True)
            time.sleep(0.5)
            page.drive({"op": "seconds", "s": 1})
            check(before - left() > 0.9, "turned back, the level goes on (%s s left, %s before)" % (left(), before))
            check(page.drive({"op": "active", "path": "AdOverlay"}).get("ok") is False,
                  "turning back brings no app-open advert")

        # WebGL2 took every shader and target the native build draws with: a shader that
        # does not compile under GLSL ES 3.00 or a target WebGL lacks is logged as an error
        # and reported by the browser, while the game plays on without it.
        check(not errors_seen(page.console), "the game logged no error and WebGL reported none (%s)"
              % errors_seen(page.console)[:5])

        # The progress is in the browser's storage once synced; a reload keeps it.
        before = page.drive({"op": "settings"}).get("values", {})
        check(page.wait("Module.parklineStoreSynced === true", 30), "the stored settings are synced")
        if not check(load(page, base + "?automation"), "the page loads again"):
            return
        tap_cover(page)
        page.drive({"op": "frames", "n": 2})
        after = page.drive({"op": "settings"}).get("values", {})
        check(len(before) > 0 and all(after.get(k) == v for k, v in before.items()),
              "every stored value survived the reload (%d keys)" % len(before))
        page.drive({"op": "seconds", "s": 3.5})
        page.touch("touchStart", WIDTH / 2, HEIGHT / 2)
        page.drive({"op": "frames", "n": 2})
        page.touch("touchEnd", WIDTH / 2, HEIGHT / 2)
        page.drive({"op": "seconds", "s": 3})
        check(page.drive({"op": "active", "path": "Canvas/LanguageSelection"}).get("value") is False,
              "a second launch does not ask for the language again")

        # The menu's close button, then the quit dialog's Yes: the cover again.
        tap_object(page, "Canvas/Header/BackButton", settle=10)
        tap_object(page, "Canvas/ExitPannel/Yes", settle=2)
        check(page.wait("Module._parkline_running() === 0", 10), "quitting ends the game")
        check(page.js("getComputedStyle(document.getElementById('cover')).display") == "flex", "the cover is back")
        page.shot("cover-again.png")
        check(tap_cover(page) and page.drive({"op": "scene"}).get("name") == "Splash",
              "the cover's next tap starts the game again from the splash")

        # Real time again, every file from the offline copy.
        load(page, base)
        realtime_start(page, figures, "cached")
        page.shot("realtime.png")

        # A hidden tab is the game in the background, at once; shown again, it comes back.
        hide = ("Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});"
                "Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => '%s'});"
                "document.dispatchEvent(new Event('visibilitychange')); true")
        page.js(hide % ("true", "hidden"))
        check(page.wait("Module.parklinePaused === true", 5), "a hidden tab puts the game in the background")
        page.js(hide % ("false", "visible"))
        check(page.wait("Module.parklinePaused === false", 5), "the tab shown again brings it back")

        # Held upright: the rotate prompt.
        page.send("Emulation.setDeviceMetricsOverride", width=HEIGHT, height=WIDTH, deviceScaleFactor=RATIO, mobile=True)
        time.sleep(0.5)
        check(page.js("getComputedStyle(document.getElementById('rotate')).display") == "flex",
              "portrait asks for the phone to be turned")
        page.shot("portrait.png")

        # Thumb-sized on a 6.1-inch phone and a 10-inch tablet.
        thumb_sized(page, base, "phone", 844, 390, 3)
        thumb_sized(page, base, "tablet", 1280, 800, 2)

        # A new build replaces the offline copy as a whole; a page on its cover reloads from it.
        page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=RATIO, mobile=True)
        load(page, base + "?automation")
        copies = page.js(CACHE_NAMES)
        page.js("window.parklineOldPage = true")
        Quiet.new_version = "next-build"
        page.js("navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => true)")
        check(page.wait("(async () => JSON.stringify(await caches.keys()) === JSON.stringify(['parkline-next-build']))()", 60)
              and page.wait(OFFLINE_COPY_READY % (len(served_files()) - 1), 30),
              "a new build's worker replaces the old copy whole (%s, then %s)" % (copies, page.js(CACHE_NAMES)))
        check(page.wait("window.parklineOldPage === undefined && typeof Module !== 'undefined' && Module.parklineFigures"
                        " && Module.parklineFigures.loaded > 0", 60),
              "the page on its cover reloaded from the new copy")

        # Offline: no HTTP cache, no network, no server. The game still starts and plays level 1
        # (the address's query is not part of what the copy matches), and the progress is there.
        tap_cover(page)
        page.drive({"op": "frames", "n": 2})
        stored = page.drive({"op": "settings"}).get("values", {})
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", cacheDisabled=True)
        page.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
        server.shutdown()
        server.server_close()
        server.stopped = True
        if not check(load(page, base + "?automation&scene=1"), "offline, the page loads from its copy and shows its cover"):
            return
        page.shot("offline-cover.png")
        check(tap_cover(page), "offline, the cover's tap starts the game")
        page.drive({"op": "seconds", "s": 3})
        check(page.drive({"op": "scene"}).get("index") == 1, "offline, level 1 is playing")
        kept = page.drive({"op": "settings"}).get("values", {})
        check(len(stored) > 0 and all(kept.get(k) == v for k, v in stored.items()),
              "offline, the progress is still in the browser's storage (%d keys)" % len(stored))
        pedal = page.drive({"op": "rect", "path": PEDAL})
        if check(pedal.get("reachable"), "offline, the pedal is on screen"):
            x, y = centre(pedal)
            page.touch("touchStart", x, y)
            page.drive({"op": "seconds", "s": 1.5})
            speed = page.drive({"op": "drive"}).get("speed_kmh", 0)
            check(speed > 5, "offline, holding the pedal drives the car (%.1f km/h)" % speed)
            frame_shot(page, "offline-level1.png")
            # Driven on into the end wall: the crash is felt through the browser's vibration call.
            page.js("Object.defineProperty(Navigator.prototype, 'vibrate', {configurable: true, value: function (ms) {"
                    " (window.parklineFelt = window.parklineFelt || []).push(ms); return true; }}); true")
            page.drive({"op": "vibrations"})
            for _ in range(20):
                page.drive({"op": "seconds", "s": 0.5})
                if page.js("(window.parklineFelt || []).length > 0"):
                    break
            asked = [p["ms"] for p in page.drive({"op": "vibrations"}).get("pulses", [])]
            felt = page.js("window.parklineFelt || []")
            check(asked and felt == asked, "a crash's vibration reaches the browser's vibration call (%s, %s)" % (asked, felt))
            page.touch("touchEnd", x, y)
    finally:
        try:
            page.ws.close()
        except Exception:
            pass
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
        if not server.stopped:
            server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)

    if NATIVE:
        figures["native_ms_per_frame_level1"] = native_frame_ms()
    print("figures: " + json.dumps(figures), flush=True)


def level_state(drive):
    """Whether the level is being played: not decided, not paused, the car moving."""
    over = drive({"op": "get", "component": "UiManager", "field": "gameOver"}).get("value")
    scale = drive({"op": "timescale"}).get("value")
    speed = drive({"op": "drive"}).get("speed_kmh", 0)
    return {"game_over": over, "time_scale": scale, "speed_kmh": round(speed, 1),
            "running": over is False and scale == 1 and speed > 1}


def native_frame_ms():
    """The same level and pedal in the native build, for comparison."""
    data = tempfile.mkdtemp(prefix="parkline-native-")
    pedal = {"op": "call", "path": "Canvas/KestrelCanvasRHS/Accelerator", "component": "HoldButton"}
    commands = [{"op": "seconds", "s": 3}, dict(pedal, method="press"), {"op": "frames", "n": 90},
                dict(pedal, method="release"), {"op": "frames", "n": RELEASED}, CRAWL]
    # Windowed (software GL, drawn only on request) with a sound device, as the page runs.
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen([NATIVE, "--automation", "--window", "%dx%d" % (WIDTH * RATIO, HEIGHT * RATIO),
                             "--scene", "1", "--data-dir", data], env=env,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for c in commands:
        proc.stdin.write(json.dumps(c) + "\n")
        proc.stdin.flush()
        proc.stdout.readline()
    runs = []
    for _ in range(REPEATS):
        began = time.perf_counter()
        proc.stdin.write(json.dumps({"op": "frames", "n": TIMED_FRAMES}) + "\n")
        proc.stdin.flush()
        proc.stdout.readline()
        runs.append((time.perf_counter() - began) * 1000)
    ms = median(runs) / TIMED_FRAMES

    def drive(command):
        proc.stdin.write(json.dumps(command) + "\n")
        proc.stdin.flush()
        return json.loads(proc.stdout.readline())
    state = level_state(drive)
    check(state["running"], "the native frames timed are of level 1 being played (%s)" % json.dumps(state))
    proc.stdin.write('{"op":"quit"}\n')
    proc.stdin.close()
    proc.wait(30)
    shutil.rmtree(data, ignore_errors=True)
    return round(ms, 4)


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a broken page is a failure, not a crash of the test
        check(False, "the browser test ran to its end (%s: %s)" % (type(e).__name__, e))
    if failed and PAGE:
        print("the page's last console lines:\n  " + "\n  ".join("%s: %s" % c for c in PAGE[0].console[-25:]))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
