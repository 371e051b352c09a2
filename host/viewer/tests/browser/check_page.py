#!/usr/bin/python3
"""Opens a page of exceptionlog-view --html in headless Chromium, driven
through the DevTools protocol over --remote-debugging-pipe (JSON messages
ended by NUL on descriptors 3 and 4), and checks it as a reader would meet
it: the lanes, marks and table rows that it should hold, the filter
narrowing the table, a row opening its listing from the keyboard, texts
shown as text, a screenshot that is not blank, no console error and no
request but the page's own.

  check_page.py --chromium PATH --page FILE [--lanes N] [--marks N]
                [--most-marks N] [--rows N] [--filter WORD=N]... [--lane-filter N]
                [--shows TEXT]... [--screenshot PNG] [--height N]
                [--load-seconds S]
                [--viewer PROGRAM [--emulator CMD] [--working-dir DIR]
                 [--status N] -- VIEWER-ARG...]

With --viewer, the page is made first: PROGRAM --html FILE VIEWER-ARG...
with TZ=UTC in DIR, whose exit status must be N (default 0) and which
must write nothing to standard output.

Exit status 0 when every check passes, 1 when one fails (each named on
standard error), 77 where PATH is not there (the test is then skipped).
"""
import argparse
import base64
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib


class Browser:
    def __init__(self, chromium, profile):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def descriptors():
            # Copies first: a pipe's end may already be 3 or 4.
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.proc = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
             "--no-first-run", "--no-default-browser-check", "--hide-scrollbars", "--mute-audio",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=descriptors, close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.session = None

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from the browser")
            chunk = os.read(self._from_browser, 65536)
            if not chunk:
                raise EOFError("the browser closed its pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True, timeout=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method, timeout=30):
        for i, event in enumerate(self.events):
            if event.get("method") == method:
                return self.events.pop(i)
        deadline = time.monotonic() + timeout
        while True:
            event = self._read_message(deadline)
            if event.get("method") == method:
                return event
            self.events.append(event)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def png_colours(data, most=2):
    """The distinct colours of an 8-bit RGB or RGBA PNG, up to `most`."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"PNG of depth {depth}, colour type {colour}")
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * step
    previous = bytearray(stride)
    colours = set()
    for row in range(height):
        line = raw[row * (stride + 1):(row + 1) * (stride + 1)]
        kind, line = line[0], bytearray(line[1:])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for i in range(0, stride, step):
            colours.add(bytes(line[i:i + 3]))
            if len(colours) >= most:
                return colours
        previous = line
    return colours


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--lanes", type=int)
    parser.add_argument("--marks", type=int)
    parser.add_argument("--most-marks", type=int, help="at most this many marks, one at least")
    parser.add_argument("--rows", type=int)
    parser.add_argument("--filter", action="append", default=[], help="WORD=ROWS: rows left by the text filter")
    parser.add_argument("--lane-filter", type=int, help="rows left by the device filter at the first lane")
    parser.add_argument("--shows", action="append", default=[], help="text that the page shows as text")
    parser.add_argument("--screenshot")
    parser.add_argument("--height", type=int, default=1000, help="the height of the window, for the screenshot")
    parser.add_argument("--load-seconds", type=float, help="the most time that the page may take to load")
    parser.add_argument("--viewer")
    parser.add_argument("--emulator", default="")
    parser.add_argument("--working-dir", default=".")
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("viewer_args", nargs="*")
    args = parser.parse_args()
    if not os.access(args.chromium, os.X_OK):
        print(f"check_page.py: {args.chromium} is not installed (Debian package chromium); skipped")
        return 77

    page = pathlib.Path(args.page).resolve()
    if args.viewer:
        page.unlink(missing_ok=True)
        made = subprocess.run(args.emulator.split() + [args.viewer, "--html", str(page)] + args.viewer_args,
                              cwd=args.working_dir, env=dict(os.environ, TZ="UTC"), capture_output=True)
        if made.returncode != args.status or made.stdout:
            print(f"check_page.py: the viewer's status is {made.returncode}, not {args.status}, or it wrote to "
                  f"standard output:\n{made.stdout.decode(errors='replace')}{made.stderr.decode(errors='replace')}",
                  file=sys.stderr)
            return 1
    url = page.as_uri()
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    profile = tempfile.mkdtemp(prefix="check-page-")
    browser = Browser(args.chromium, profile)
    try:
        target = browser.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        browser.session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                       session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            browser.call(domain + ".enable")
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 1280, "height": args.height, "deviceScaleFactor": 1, "mobile": False})
        browser.events.clear()
        started = time.monotonic()
        browser.call("Page.navigate", {"url": url})
        browser.wait_for("Page.loadEventFired", timeout=120)
        loaded = time.monotonic() - started
        print(f"check_page.py: {page.name} loaded in {loaded:.2f} s")
        check(args.load_seconds is None or loaded <= args.load_seconds,
              f"loaded in {loaded:.2f} s, more than {args.load_seconds} s")

        # As it opens, before anything is done on it.
        if args.screenshot:
            shot = base64.b64decode(browser.call("Page.captureScreenshot", {"format": "png"})["data"])
            pathlib.Path(args.screenshot).write_bytes(shot)
            check(len(png_colours(shot)) > 1, "the screenshot is of one colour")

        counts = browser.evaluate("""JSON.stringify({
            lanes: document.querySelectorAll('#timeline-chart g.lane').length,
            marks: document.querySelectorAll('#timeline-chart .mark').length,
            rows: document.querySelectorAll('#records tr.rec').length,
            focusable: document.querySelectorAll('#timeline-chart .mark[tabindex="0"]').length,
            title: document.title})""")
        counts = json.loads(counts)
        for name in ("lanes", "marks", "rows"):
            want = getattr(args, name)
            check(want is None or counts[name] == want, f"{name}: {counts[name]}, expected {want}")
        check(args.most_marks is None or 0 < counts["marks"] <= args.most_marks,
              f"marks: {counts['marks']}, expected 1 to {args.most_marks}")
        check(counts["title"].startswith("Exception log report"), f"the page's title is {counts['title']!r}")
        check(counts["focusable"] == counts["marks"], f"{counts['marks'] - counts['focusable']} marks not focusable")

        shown = "document.querySelectorAll('#records tr.rec:not([hidden])').length"
        for rule in args.filter:
            word, _, want = rule.rpartition("=")
            left = browser.evaluate(f"""(() => {{ const t = document.getElementById('f-text');
                t.value = {json.dumps(word)}; t.dispatchEvent(new Event('input'));
                return {shown}; }})()""")
            check(left == int(want), f"filter {word!r}: {left} rows, expected {want}")
        if args.lane_filter is not None:
            left = browser.evaluate(f"""(() => {{ document.getElementById('f-clear').click();
                const s = document.getElementById('f-lane'); s.value = '0';
                s.dispatchEvent(new Event('change')); return {shown}; }})()""")
            check(left == args.lane_filter, f"device filter: {left} rows, expected {args.lane_filter}")
        browser.evaluate("document.getElementById('f-clear').click()")
        check(browser.evaluate(shown) == counts["rows"], "the filter cleared does not show every row")

        # A mark focused shows what it stands for beside it.
        if counts["marks"]:
            tip = browser.evaluate("""(() => { const m = document.querySelector('#timeline-chart .mark');
                m.focus(); const t = document.getElementById('tip');
                const shown = !t.hidden && t.textContent === m.getAttribute('aria-label') && t.textContent.length > 0;
                m.blur(); return shown && t.hidden; })()""")
            check(tip, "a mark focused does not show its record, or keeps it shown after")

        # The keyboard: the first row focused, Enter opens its listing.
        if counts["rows"]:
            browser.evaluate("document.querySelector('#records tr.rec').focus()")
            for kind in ("keyDown", "keyUp"):
                browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                        "windowsVirtualKeyCode": 13})
            opened = browser.evaluate("""(() => { const r = document.querySelector('#records tr.rec');
                const l = r.nextElementSibling; return !l.hidden && r.getAttribute('aria-expanded') === 'true'
                && l.querySelector('pre').textContent.length > 0; })()""")
            check(opened, "Enter on a row does not open its listing")

        text = browser.evaluate("document.body.innerText")
        for wanted in args.shows:
            check(wanted in text, f"the page does not show {wanted!r} as text")
        check(browser.evaluate("document.querySelectorAll('body script').length") == 1,
              "the page has a script element besides its own")

        for event in browser.events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.exceptionThrown":
                failures.append(f"script error: {params['exceptionDetails'].get('text')}")
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                failures.append(f"console error: {params.get('args')}")
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                failures.append(f"console error: {params['entry'].get('text')}")
            elif method == "Network.requestWillBeSent" and params["request"]["url"] != url:
                failures.append(f"request made: {params['request']['url']}")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    for failure in failures:
        print(f"check_page.py: {page.name}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
