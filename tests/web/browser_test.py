#!/usr/bin/env python3
"""The browser build played in headless Chromium, through WebDriver and real pointer events.

    browser_test.py --site build/web --desktop build/release/app/curveshot [--screenshot F]

Serves the built page (and this folder's input scripts) on a free local port, then:
  - plays by hand, with the mouse and with a finger: the page draws its first frame, a tap
    starts the level and the sound, a held press slows time to half speed, a drag and a release
    throw, and an enemy falls; a screenshot taken meanwhile shows the floor, the player and the
    HUD in their colours; the canvas follows the device's pixel ratio and a turned screen;
  - plays an input script from the address (?level&seed&frames&input) to its end, compares the
    final trace state line with the desktop program's for the same script and window size, and
    reloads the page: the level saved by the won level is the one it starts at (IndexedDB);
  - a page hidden and then killed keeps what its pause saved, a page left what its quit saved;
  - installs and plays offline: no installability error, the service worker caches the whole
    build and controls the page after a reload, which then starts and plays with the server
    gone; a new build waits (the running page keeps its code) and takes over at the next start,
    with the saves kept;
  - and in every one, the browser's console shows no error line.
Prints the time from page load to the first frame. Exits 77 (skipped) when the page has not
been built (./web.sh --no-serve) or Chromium, its driver or Selenium are missing.
"""

import argparse
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WIN_SCRIPT = "win_level_1.txt"
WIN_FRAMES = 1050  # level 2 has started (frame 1012) and the quit saves it
# The hand-played cases run on the scripted runs' fixed clock (an input script without touches):
# a machine that draws few frames a second plays slower, not differently, so the enemies do not
# win while WebDriver's round trips take their time.
BY_HAND = "?level=0&input=scripts/no_touches.txt"

try:
    from PIL import Image
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.common.exceptions import TimeoutException
except ImportError as missing:  # reported by main(): the test is skipped, not failed
    webdriver = None
    IMPORT_ERROR = str(missing)

ARGS = None  # the command line, set by main()


class Handler(http.server.SimpleHTTPRequestHandler):
    """The built page at /, this folder's input scripts at /scripts/."""

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if clean.startswith("/scripts/"):
            name = os.path.basename(clean)
            return os.path.join(HERE, name) if name.endswith(".txt") else ""
        return super().translate_path(path)

    def do_GET(self):
        if self.path == "/favicon.ico":  # asked for by documents other than the page
            self.send_response(204)
            self.end_headers()
            return
        super().do_GET()

    def log_message(self, *args):
        pass

    # Installable and offline: a server stopped by stop() answers nothing, also on a connection
    # the browser opened ahead of time (which the server accepted before it stopped).
    def parse_request(self):
        if getattr(self.server, "stopped", False):
            self.close_connection = True
            return False
        return super().parse_request()


def serve(site):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Handler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def stop(server):
    """The server gone, as when the phone is offline."""
    server.stopped = True
    server.shutdown()
    server.server_close()


def wait_for(what, condition, timeout):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %d s waiting for %s" % (timeout, what))
        time.sleep(0.1)


class Page:
    """One Chromium with a fresh profile (so a fresh IndexedDB), and the page in it."""

    def __init__(self, base_url, width=360, height=640, scale=1, touch=False):
        options = Options()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--no-sandbox", "--window-size=400,760", "--mute-audio"):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(10)
        self.base_url = base_url
        self.console = []
        self.touch = touch
        # A phone's portrait screen, exactly: the scripts' touches land where they were found.
        self.screen(width, height, scale)
        if touch:
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                        {"enabled": True, "maxTouchPoints": 1})

    def screen(self, width, height, scale=1):
        """The window's size in CSS pixels and its device pixel ratio; the page sees a resize."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": self.touch})

    def close(self):
        self.driver.quit()

    def open(self, query=""):
        self.driver.get(self.base_url + "/" + query)
        return wait_for("the first frame",
                        lambda: self.js("return window.curveshot && window.curveshot.firstFrame"),
                        120)

    def js(self, script):
        return self.driver.execute_script(script)

    def state(self):
        line = self.js("return window.curveshot.state()")
        return json.loads(line) if line else {}

    def wait_state(self, what, predicate, timeout=60):
        return wait_for(what, lambda: (lambda s: s if s and predicate(s) else None)(self.state()),
                        timeout)

    def audio_state(self):
        return self.js("const a = Module.SDL2 && Module.SDL2.audioContext;"
                       "return a ? a.state : 'no audio'")

    def css_size(self):
        """The canvas's size in CSS pixels, the units of pointer positions."""
        return self.js("return [Module.canvas.clientWidth, Module.canvas.clientHeight]")

    def canvas_size(self):
        return self.js("return [Module.canvas.width, Module.canvas.height]")

    def console_errors(self):
        self.console += self.driver.get_log("browser")
        # WebGL reports a refused call as a warning, yet what it refused is not drawn.
        return [e["message"] for e in self.console
                if e["level"] == "SEVERE" or "GL_INVALID" in e["message"]]

    def press(self, x, y):
        """A finger (or the mouse's button) down at (x, y) in 0..1 units of the canvas."""
        if self.touch:
            self.at = self.point(x, y)
            self.touch_event("touchStart", [self.at])
        else:
            canvas = self.driver.find_element(By.ID, "canvas")
            ActionChains(self.driver, duration=0) \
                .move_to_element_with_offset(canvas, *self.offset(x, y)).click_and_hold().perform()

    def drag(self, dx, dy):
        if self.touch:
            w, h = self.css_size()
            self.at = {"x": self.at["x"] + dx * w, "y": self.at["y"] + dy * h}
            self.touch_event("touchMove", [self.at])
        else:
            ActionChains(self.driver, duration=0).move_by_offset(*self.delta(dx, dy)).perform()

    def lift(self):
        if self.touch:
            self.touch_event("touchEnd", [])
        else:
            ActionChains(self.driver, duration=0).release().perform()

    def point(self, x, y):
        w, h = self.css_size()
        return {"x": x * w, "y": y * h}

    def touch_event(self, kind, points):
        # The browser's own input pipeline, as a touch screen feeds it (WebDriver's touch
        # actions forget a finger that is down between two calls).
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": kind, "touchPoints": points})

    def tap(self, x, y):
        self.press(x, y)
        self.lift()

    def offset(self, x, y):
        """Offsets from the canvas's centre (WebDriver's origin) to a point in 0..1 units."""
        w, h = self.css_size()
        return int((x - 0.5) * w), int((y - 0.5) * h)

    def delta(self, dx, dy):
        """A move by (dx, dy) in 0..1 units of the canvas."""
        w, h = self.css_size()
        return int(dx * w), int(dy * h)


def colour_shares(png):
    """Shares of the screenshot that are floor, the player's shirt and the HUD's white."""
    image = Image.open(io.BytesIO(png)).convert("RGB")
    w, h = image.size
    pixels = image.load()
    counts = {"floor": 0, "shirt": 0, "white": 0}
    n = 0
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            r, g, b = pixels[x, y]
            n += 1
            counts["floor"] += g > r + 12 and g > b + 5 and g > 90
            counts["shirt"] += b > r + 80 and b > g + 40
            counts["white"] += r > 235 and g > 235 and b > 235
    return {k: v / n for k, v in counts.items()}


class BrowserTest(unittest.TestCase):
    def setUp(self):
        self.server = serve(ARGS.site)
        self.page = Page("http://127.0.0.1:%d" % self.server.server_address[1])

    def tearDown(self):
        self.page.close()
        self.server.shutdown()
        self.server.server_close()

    def assertNoConsoleErrors(self):
        self.assertEqual(self.page.console_errors(), [], "the console shows error lines")

    def play_a_throw(self, page, screenshot=None):
        """From the menu: a tap starts the level, a held press slows time, a release throws;
        up to three throws until an enemy falls. Returns the screenshot's colour shares."""
        # Browsers keep sound off until the page is touched; the first touch starts it.
        self.assertEqual(page.audio_state(), "suspended")
        page.tap(0.5, 0.45)
        page.wait_state("the level to start", lambda s: s["hud"] != "MAIN_MENU", 120)
        wait_for("sound on after the first touch", lambda: page.audio_state() == "running", 5)
        shares = None
        for throw in range(3):
            self.hold_to_aim(page)
            page.drag(-0.0123, 0)  # a slight bend, as the recorded sessions throw
            if shares is None:
                png = page.driver.get_screenshot_as_png()
                shares = colour_shares(png)
                if screenshot:
                    with open(screenshot, "wb") as out:
                        out.write(png)
            page.lift()
            try:
                page.wait_state("a kill", lambda s: s["countEnemyDie"] >= 1, 30)
                return shares
            except AssertionError:
                if throw == 2:
                    raise
        return shares

    def hold_to_aim(self, page):
        """Presses until the game aims (time at half speed). The level takes a moment before it
        lets the player aim (longer on a slow machine), and a press before that is ignored."""
        deadline = time.monotonic() + 120
        while True:
            page.press(0.5, 0.6)
            try:
                return page.wait_state("time slowed while held", lambda s: s["timeScale"] == 0.5,
                                       10)
            except AssertionError:
                page.lift()
                if time.monotonic() > deadline:
                    raise AssertionError("the game never aimed; last state: %s" % page.state())

    def test_plays_by_hand_with_the_mouse(self):
        page = self.page
        first = page.open(BY_HAND)
        print("page load to first frame: %.0f ms" % first)
        self.assertEqual(page.state()["hud"], "MAIN_MENU")
        shares = self.play_a_throw(page, ARGS.screenshot)
        # Not blank: the floor, the player's shirt and the HUD's white are all on the screen.
        self.assertGreater(shares["floor"], 0.2, shares)
        self.assertGreater(shares["shirt"], 0.002, shares)
        self.assertGreater(shares["white"], 0.002, shares)
        self.assertNoConsoleErrors()

    def test_plays_with_a_finger_at_the_device_pixel_ratio_upright_and_on_its_side(self):
        self.page.close()
        # A tiny screen at pixel ratio 2: as many pixels as the other cases draw, which is what
        # software drawing on two cores keeps up with.
        page = self.page = Page(self.page.base_url, 180, 320, scale=2, touch=True)
        page.open(BY_HAND)
        self.assertEqual(page.canvas_size(), [360, 640])
        self.play_a_throw(page)
        page.screen(320, 180, scale=2)
        wait_for("the canvas to turn", lambda: page.canvas_size() == [640, 360], 10)
        frame = page.state()["frame"]
        # Still played: a press after the turn slows time (a new state line) again.
        turned = self.hold_to_aim(page)
        self.assertGreater(turned["frame"], frame)
        page.lift()
        self.assertNoConsoleErrors()

    def test_a_hidden_page_saves_the_progress_before_it_is_killed(self):
        page = self.page
        # A crashed tab takes no more commands: the page is opened again in a spare one, opened
        # first (opening it later would hide the played page, which is what is tested here).
        played = page.driver.current_window_handle
        page.driver.switch_to.new_window("tab")
        spare = page.driver.current_window_handle
        page.driver.switch_to.window(played)
        page.open("?level=2")  # level 3 is played but not saved yet: it is saved at pause or quit
        # What a browser does when the tab goes to the background or the phone's screen locks.
        page.js("""
            Object.defineProperty(document, "hidden", {configurable: true, get: () => true});
            Object.defineProperty(document, "visibilityState",
                                  {configurable: true, get: () => "hidden"});
            document.dispatchEvent(new Event("visibilitychange"));""")
        wait_for("the save to reach IndexedDB",
                 lambda: page.js("return curveshot.saves > 0 && !curveshot.saving()"), 30)
        self.assertNoConsoleErrors()
        # Killed from the background: no pagehide, no quit hooks, only what the pause saved.
        try:
            page.driver.execute_cdp_cmd("Page.crash", {})
        except Exception:  # the renderer is gone before it can answer
            pass
        page.driver.switch_to.window(spare)
        page.screen(360, 640)
        page.open()
        self.assertEqual(page.state()["levelIndex"], 2)

    def test_leaving_the_page_saves_the_progress_and_a_damaged_copy_is_ignored(self):
        page = self.page
        page.open("?level=3")
        page.open()  # a reload: pagehide runs the quit hooks, which save level 4 as the one
        self.assertEqual(page.state()["levelIndex"], 3)
        # The copy kept in localStorage, damaged while no game runs on the page (a document of
        # the same site that is not the game, so nothing writes the copy again on leaving).
        page.driver.get(page.base_url + "/scripts/" + WIN_SCRIPT)
        damaged = json.dumps({"time": 9e15, "data": "%%% not base64"})
        page.js("localStorage.setItem('curveshot:/data/curveshot.db', %s)" % json.dumps(damaged))
        page.open()
        self.assertEqual(page.state()["levelIndex"], 3)
        self.assertNoConsoleErrors()

    def test_scripted_run_matches_the_desktop_and_its_save_survives_a_reload(self):
        page = self.page
        page.open("?level=0&seed=1&frames=%d&input=scripts/%s" % (WIN_FRAMES, WIN_SCRIPT))
        width, height = page.canvas_size()
        wait_for("the scripted run to end", lambda: page.js("return window.curveshot.ended"),
                 600)
        in_browser = page.js("return window.curveshot.state()")
        wait_for("the save to reach IndexedDB",
                 lambda: page.js("return curveshot.saves > 0 && !curveshot.saving()"), 30)

        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "trace.jsonl")
            subprocess.run(
                [ARGS.desktop, "--headless", "--width", str(width), "--height", str(height),
                 "--level", "0", "--seed", "1", "--frames", str(WIN_FRAMES),
                 "--input", os.path.join(HERE, WIN_SCRIPT), "--trace", trace,
                 "--data-dir", os.path.join(scratch, "data")],
                check=True, env=dict(os.environ, CURVESHOT_LOG_QUIET="1"))
            with open(trace) as lines:
                on_desktop = [l.strip() for l in lines if '"ev":"state"' in l][-1]
        self.assertEqual(in_browser, on_desktop)
        self.assertEqual(json.loads(in_browser)["levelIndex"], 1)

        page.open()  # no query: the saved level
        self.assertEqual(page.state()["levelIndex"], 1)
        self.assertNoConsoleErrors()

    # --- Installable and offline: the manifest, the service worker, a new build ---------------

    def offline_state(self, page):
        return page.js("""
            return navigator.serviceWorker.getRegistration().then(r => ({
                active: r && r.active ? r.active.state : null, waiting: !!(r && r.waiting),
                controlled: !!navigator.serviceWorker.controller}))""")

    def cached_files(self, page):
        """The files in the game's caches, by cache, as paths on the site."""
        return page.js("""
            return caches.keys().then(names => Promise.all(names.map(name =>
                caches.open(name).then(c => c.keys()).then(requests => [name,
                    requests.map(r => new URL(r.url).pathname.slice(1)).sort()]))))""")

    def wait_until_cached(self, page):
        wait_for("the worker to cache the build",
                 lambda: self.offline_state(page)["active"] == "activated", 120)

    def test_installs_and_plays_with_the_server_gone(self):
        self.page.close()
        page = self.page = Page(self.page.base_url, 360, 640, scale=2, touch=True)
        page.open()
        errors = page.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors["installabilityErrors"], [])
        self.wait_until_cached(page)
        # The whole build but the worker itself and the server's precompressed copies.
        build = sorted(os.path.relpath(os.path.join(d, n), ARGS.site)
                       for d, _, names in os.walk(ARGS.site) for n in names
                       if n != "sw.js" and not n.endswith((".gz", ".br")))
        caches = self.cached_files(page)
        self.assertEqual([files for _, files in caches], [build])
        page.open()
        self.assertTrue(self.offline_state(page)["controlled"])

        stop(self.server)
        page.open("?level=0")  # with a query: still the cached page
        page.tap(0.5, 0.45)
        page.wait_state("the level to start", lambda s: s["hud"] != "MAIN_MENU", 120)
        self.assertNoConsoleErrors()

    def test_a_new_build_waits_for_the_next_start_and_the_saves_survive_it(self):
        # A copy of the build, served as the site, to change as a new build would.
        scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, scratch)
        site = os.path.join(scratch, "web")
        shutil.copytree(ARGS.site, site)
        stop(self.server)
        self.server = serve(site)
        page = self.page
        page.base_url = "http://127.0.0.1:%d" % self.server.server_address[1]
        page.open("?level=3")
        self.wait_until_cached(page)
        page.open()  # leaving saved level 4 as the one to start at
        self.assertEqual(page.state()["levelIndex"], 3)
        self.assertTrue(self.offline_state(page)["controlled"])
        page.js("window.runningBuild = 'first'")

        # The new build: a changed page, and web.sh's last step writing the worker again.
        with open(os.path.join(site, "index.html")) as f:
            html = f.read()
        with open(os.path.join(site, "index.html"), "w") as f:
            f.write(html.replace("</body>", "<!-- the next build -->\n</body>"))
        subprocess.run([sys.executable, os.path.join(HERE, "..", "..", "tools", "make_web_worker.py"),
                        os.path.join(site, "sw.js"), site], check=True)
        page.js("return navigator.serviceWorker.getRegistration().then(r => r.update())")
        wait_for("the new build to install and wait", lambda: self.offline_state(page)["waiting"],
                 60)
        # The running game keeps its page, its code and its build's cache, and offers a restart.
        self.assertEqual(page.js("return [window.runningBuild, "
                                 "document.body.innerHTML.includes('the next build')]"),
                         ["first", False])
        self.assertEqual(len(self.cached_files(page)), 2)
        wait_for("the note offering a restart",
                 lambda: page.js("const n = document.getElementById('update');"
                                 "return n !== null && !n.hidden"), 5)

        # The next start: the new build takes over before the game begins. On a loaded machine
        # Chromium may activate the waiting worker only after that start's first frame; the page
        # then keeps its code and offers the restart again, and a later start runs the new build.
        def runs_the_new_build():
            return page.js("return document.body.innerHTML.includes('the next build') && "
                           "!!window.curveshot && curveshot.firstFrame !== null")
        for start in range(1, 4):
            try:
                page.driver.get(page.base_url + "/")
                wait_for("start %d to run the new build" % start, runs_the_new_build, 60)
                break
            except (AssertionError, TimeoutException):
                if start == 3:
                    raise
        self.assertEqual(self.offline_state(page),
                         {"active": "activated", "waiting": False, "controlled": True})
        self.assertEqual(len(self.cached_files(page)), 1)  # the older build's cache is gone
        self.assertEqual(page.state()["levelIndex"], 3)
        self.assertNoConsoleErrors()


# ---- Phone manners: vibration, safe area, screen wake lock ----------------------------------
# On a phone's screen (360 x 640 at pixel ratio 2, touch). What the page asks of the browser is
# recorded by a script that runs before the page's own.

PHONE = (360, 640, 2)
VIBRATION_BUTTON = (0.5, 0.87)  # the menu's "Vibration" switch
NOTCH = {"top": 44, "bottom": 34}  # CSS pixels: a phone with a notch and a home indicator

RECORD_VIBRATIONS = """
    window.vibrations = [];
    Object.defineProperty(Navigator.prototype, "vibrate", {configurable: true,
        value: function (pattern) { window.vibrations.push(pattern); return true; }});"""

# The browser's own lock, with its requests and its sentinels' releases counted.
RECORD_WAKE_LOCK = """
    window.wakeLocks = {requests: 0, granted: 0, released: 0};
    const request = WakeLock.prototype.request;
    Object.defineProperty(WakeLock.prototype, "request", {configurable: true,
        value: function (type) {
          wakeLocks.requests += 1;
          return request.call(this, type).then(function (sentinel) {
            wakeLocks.granted += 1;
            sentinel.addEventListener("release", function () { wakeLocks.released += 1; });
            return sentinel;
          });
        }});"""

SET_VISIBILITY = """
    const state = arguments[0];
    Object.defineProperty(document, "hidden", {configurable: true, get: () => state === "hidden"});
    Object.defineProperty(document, "visibilityState", {configurable: true, get: () => state});
    document.dispatchEvent(new Event("visibilitychange"));"""


def phone(base_url, *scripts):
    page = Page(base_url, PHONE[0], PHONE[1], scale=PHONE[2], touch=True)
    for script in scripts:
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    return page


def hud_bar_top(png):
    """The first row of the HUD's dark progress bar from the top, in 0..1 of the screen's
    height: the first row of the top third that is mostly the bar's navy."""
    image = Image.open(io.BytesIO(png)).convert("RGB")
    w, h = image.size
    pixels = image.load()
    for y in range(h // 3):
        navy = sum(1 for x in range(0, w, 4)
                   if (lambda r, g, b: r < 70 and g < 70 and b < 100 and b >= r)(*pixels[x, y]))
        if navy > 0.4 * (w // 4):
            return y / h
    return None


class PhoneMannersTest(unittest.TestCase):
    def setUp(self):
        self.server = serve(ARGS.site)
        self.base_url = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.page = None

    def tearDown(self):
        if self.page:
            self.page.close()
        self.server.shutdown()
        self.server.server_close()

    def start_level(self, page):
        page.tap(0.5, 0.45)
        page.wait_state("the level to start", lambda s: s["hud"] != "MAIN_MENU", 120)

    def kill_an_enemy(self, page):
        """Up to three throws until an enemy falls; the state and the vibrations then, read
        together (the kill and its vibration happen in one frame)."""
        for throw in range(3):
            BrowserTest.hold_to_aim(self, page)  # the hand-played cases' press
            page.drag(-0.0123, 0)
            page.lift()
            try:
                page.wait_state("a kill", lambda s: s["countEnemyDie"] >= 1, 30)
                break
            except AssertionError:
                if throw == 2:
                    raise
        return page.js("return [JSON.parse(curveshot.state()), window.vibrations]")

    def test_a_kill_vibrates_the_phone_once_only_with_vibration_on(self):
        for vibration_on in (True, False):
            with self.subTest(vibration_on=vibration_on):
                page = self.page = phone(self.base_url, RECORD_VIBRATIONS)
                page.open(BY_HAND)
                if not vibration_on:
                    page.tap(*VIBRATION_BUTTON)  # on by default: one tap turns it off
                self.start_level(page)
                state, vibrations = self.kill_an_enemy(page)
                # One short pulse for each enemy down (a throw may take two).
                expected = state["countEnemyDie"] if vibration_on else 0
                self.assertEqual(vibrations, [60] * expected, state)
                self.assertEqual(page.console_errors(), [])
                page.close()
                self.page = None

    def test_the_hud_keeps_below_the_notch_given_at_the_start_or_later(self):
        page = self.page = phone(self.base_url)
        page.open(BY_HAND)
        self.start_level(page)
        bar = lambda: hud_bar_top(page.driver.get_screenshot_as_png())
        plain = wait_for("the HUD's bar", bar, 30)
        # The browser's env(safe-area-inset-*) as a notched phone reports them.
        page.driver.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride", {"insets": NOTCH})
        notch = NOTCH["top"] / PHONE[1]
        moved = wait_for("the HUD to move below the notch",
                         lambda: (lambda y: y if y and y > plain + notch / 2 else None)(bar()), 30)
        self.assertAlmostEqual(moved - plain, notch, delta=0.01)
        # Given before the first frame, the same.
        page.open(BY_HAND)
        self.start_level(page)
        self.assertAlmostEqual(wait_for("the HUD's bar", bar, 30), moved, delta=0.005)
        self.assertEqual(page.console_errors(), [])

    def test_the_screen_is_kept_awake_in_play_and_let_go_while_the_page_is_hidden(self):
        page = self.page = phone(self.base_url, RECORD_WAKE_LOCK)
        locks = lambda: page.js("return window.wakeLocks")
        page.open(BY_HAND)
        self.assertEqual(locks()["requests"], 0, "the menu keeps the screen awake")
        self.start_level(page)
        wait_for("a wake lock in play", lambda: locks()["granted"] == 1, 10)
        page.driver.execute_script(SET_VISIBILITY, "hidden")
        wait_for("the lock let go", lambda: locks()["released"] == 1, 10)
        page.driver.execute_script(SET_VISIBILITY, "visible")
        wait_for("the lock taken again", lambda: locks()["granted"] == 2, 10)
        self.assertEqual(locks(), {"requests": 2, "granted": 2, "released": 1})
        self.assertEqual(page.console_errors(), [])


# ---- The download and the phone budget: size, stats(), the quality tier, ?bench -----------------
BENCH_SCRIPT = os.path.join(HERE, "..", "..", "app", "web", "bench_busy_stage.txt")
BENCH_LEVELS = os.path.join(HERE, "..", "content", "game_levels", "levels_test")
BENCH_FROM, BENCH_FRAMES = 168, 408  # as app/web/budget.js measures


def desktop_busy_stage(desktop, width, height):
    """The desktop program on the page's ?bench run: its median simulation time [ms]."""
    with tempfile.TemporaryDirectory() as scratch:
        content = os.path.join(scratch, "content")
        shutil.copytree(os.path.join(HERE, "..", "..", "content"), content)
        shutil.copytree(BENCH_LEVELS, os.path.join(content, "levels_test"))
        stats = os.path.join(scratch, "stats.jsonl")
        subprocess.run(
            [desktop, "--content", content, "--levels", "levels_test/busy_stage.json",
             "--level", "0", "--input", BENCH_SCRIPT, "--frames", str(BENCH_FRAMES),
             "--quality", "auto", "--width", str(width), "--height", str(height),
             "--data-dir", os.path.join(scratch, "data"), "--stats", stats],
            check=True, env=dict(os.environ, CURVESHOT_LOG_QUIET="1",
                                 SDL_VIDEODRIVER=os.environ.get("SDL_VIDEODRIVER", "offscreen"),
                                 SDL_AUDIODRIVER="dummy"))
        with open(stats) as lines:
            frames = [json.loads(l) for l in lines][BENCH_FROM:BENCH_FRAMES]
    sims = sorted(f["sim_ms"] for f in frames)
    return sims[len(sims) // 2]


class BudgetTest(unittest.TestCase):
    setUp = BrowserTest.setUp
    tearDown = BrowserTest.tearDown
    assertNoConsoleErrors = BrowserTest.assertNoConsoleErrors

    def test_the_download_is_within_its_budget(self):
        import size_check
        rows, problems = size_check.measure(ARGS.site)
        gz = size_check.report(rows, size_check.BUDGET_MB)
        self.assertEqual(problems, [], "precompressed copies that are not their files")
        self.assertIn("curveshot.wasm", [r[0] for r in rows])
        self.assertLessEqual(gz, size_check.BUDGET_MB * 1e6,
                             "the first visit is over its budget (see the table above)")

    def test_bench_plays_the_busy_stage_and_reports_its_budget(self):
        page = self.page  # 360 x 640 at pixel ratio 1
        page.open("?bench")
        width, height = page.canvas_size()  # while it plays: a run that ended lets go of it
        stats = wait_for("the busy stage to play past its first frames",
                         lambda: (lambda s: s if s["frames"] >= 10 else None)(
                             page.js("return window.curveshot.stats()")), 120)
        self.assertGreaterEqual(stats["frameMs"], stats["simMs"])
        self.assertGreater(stats["simMs"], 0)
        result = wait_for("the bench's result", lambda: page.js("return window.curveshot.bench"),
                          600)
        self.assertEqual(result["frames"], BENCH_FRAMES - BENCH_FROM)
        # The busy stage, not the campaign: ten enemies in, none down, three discs thrown.
        state = page.state()
        self.assertEqual([state["levelIndex"], state["countEnemyDie"]], [0, 0], state)
        page.console_errors()  # collects every console line so far
        logs = [e["message"] for e in page.console]
        tiers = [m for m in logs if "curveshot: quality tier " in m]
        self.assertTrue(tiers, "the tier is never named on the console")
        self.assertIn(result["tier"], tiers[-1])
        self.assertTrue(any("bench: busy stage, median simulation" in m for m in logs), logs)
        self.assertNoConsoleErrors()
        desktop = desktop_busy_stage(ARGS.desktop, width, height)
        print("busy stage at %dx%d: page simulation %.2f ms (its frame %.1f ms, animation frames "
              "%.0f ms apart, tier %s), desktop simulation %.2f ms, ratio %.1f" % (
                  width, height, result["medianSimMs"], result["medianFrameMs"],
                  result["medianIntervalMs"], result["tier"], desktop,
                  result["medianSimMs"] / desktop))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the built page (build/web)")
    parser.add_argument("--desktop", required=True, help="the desktop program")
    parser.add_argument("--screenshot", help="also save the played page's screenshot here")
    ARGS, rest = parser.parse_known_args()
    if not os.path.isfile(os.path.join(ARGS.site, "curveshot.wasm")):
        print("skipped: %s has no browser build (run ./web.sh --no-serve)" % ARGS.site)
        return SKIP
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not shutil.which(tool):
            print("skipped: %s missing (scripts/install-deps.sh scripts/packages-web.txt)" % tool)
            return SKIP
    if webdriver is None:
        print("skipped: %s (scripts/install-deps.sh scripts/packages-web.txt)" % IMPORT_ERROR)
        return SKIP
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
