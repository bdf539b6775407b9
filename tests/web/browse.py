#!/usr/bin/python3
"""Logs in to oltc-web through its form in a headless chromium, then opens
pages as that user: each page's DOM and a screenshot, as the browser got them
from the server. Talks to chromium over --remote-debugging-pipe; every wait
is bounded.

browse.py CHROMIUM BASE USER PASSWORD OUTDIR PATH NAME [PATH NAME ...]
writes OUTDIR/NAME.html and OUTDIR/NAME.png per page and OUTDIR/login.html
(the form as it came). Exit 0 when every page loaded, else 1 with the reason
on standard output.
"""
import base64
import json
import os
import select
import subprocess
import sys
import tempfile
import time
import urllib.parse

WAIT = 30.0  # seconds, for any one step


class Browser:
    def __init__(self, chromium, profile):
        to_child, self.write = os.pipe()
        self.read, from_child = os.pipe()

        def pipes():  # chromium reads commands on 3 and answers on 4
            # Through fresh copies: dup2 onto the same number would keep
            # close-on-exec.
            read_end, write_end = os.dup(to_child), os.dup(from_child)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
             "--no-first-run", "--no-default-browser-check", "--lang=zh-CN",
             "--window-size=1280,1400", "--user-data-dir=" + profile,
             "--remote-debugging-pipe", "about:blank"],
            preexec_fn=pipes, close_fds=False, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child)
        os.close(from_child)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)
        os.close(self.write)
        os.close(self.read)

    def message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("chromium did not answer in time")
            ready, _, _ = select.select([self.read], [], [], left)
            if ready:
                chunk = os.read(self.read, 1 << 20)
                if not chunk:
                    raise EOFError("chromium went away")
                self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, params=None, session=True):
        self.next_id += 1
        ask = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            ask["sessionId"] = self.session
        os.write(self.write, json.dumps(ask).encode() + b"\0")
        deadline = time.monotonic() + WAIT
        while True:
            got = self.message(deadline)
            if got.get("id") == self.next_id:
                if "error" in got:
                    raise RuntimeError(method + ": " + got["error"].get("message", ""))
                return got.get("result", {})
            self.events.append(got)

    def wait_event(self, method):
        deadline = time.monotonic() + WAIT
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method:
                    del self.events[i]
                    return e
            self.events.append(self.message(deadline))

    def open_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        self.call("Page.enable")
        # Headless chromium asks for English whatever --lang says.
        self.call("Network.enable")
        self.call("Network.setExtraHTTPHeaders", {"headers": {"Accept-Language": "zh-CN,zh"}})

    def go(self, url):
        self.events.clear()
        self.call("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired")

    def node(self, selector):
        root = self.call("DOM.getDocument", {"depth": 0})["root"]
        found = self.call("DOM.querySelector", {"nodeId": root["nodeId"], "selector": selector})
        return found.get("nodeId") or None

    def type_into(self, selector, text):
        self.call("DOM.focus", {"nodeId": self.node(selector)})
        self.call("Input.insertText", {"text": text})

    def click(self, selector):
        quad = self.call("DOM.getBoxModel", {"nodeId": self.node(selector)})["model"]["content"]
        x, y = sum(quad[0::2]) / 4, sum(quad[1::2]) / 4
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def location(self):
        history = self.call("Page.getNavigationHistory")
        return history["entries"][history["currentIndex"]]["url"]

    def dom(self):
        root = self.call("DOM.getDocument", {"depth": -1})["root"]
        return self.call("DOM.getOuterHTML", {"nodeId": root["nodeId"]})["outerHTML"]

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


def main(argv):
    if len(argv) < 8 or (len(argv) - 6) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    chromium, base, user, password, out = argv[1:6]
    pages = list(zip(argv[6::2], argv[7::2]))
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(chromium, profile)
        try:
            browser.open_page()
            # The first page sends the browser to the form.
            browser.go(base + pages[0][0])
            with open(os.path.join(out, "login.html"), "w", encoding="utf-8") as f:
                f.write(browser.dom())
            if not browser.node("input[name=password]"):
                raise RuntimeError("no login form at " + base + pages[0][0])
            # Typed and clicked as a person would: the pages run no script.
            browser.type_into("input[name=user]", user)
            browser.type_into("input[name=password]", password)
            browser.events.clear()
            browser.click("form button[type=submit]")
            browser.wait_event("Page.loadEventFired")
            cookies = browser.call("Network.getCookies", {"urls": [base + "/"]})["cookies"]
            if not any(c["name"] == "oltc_session" and c["httpOnly"] for c in cookies):
                raise RuntimeError("no session cookie after the login")
            for path, name in pages:
                browser.go(base + path)
                url = browser.location()
                if urllib.parse.urlparse(url).path != urllib.parse.urlparse(base + path).path:
                    raise RuntimeError(path + " ended at " + str(url))
                with open(os.path.join(out, name + ".html"), "w", encoding="utf-8") as f:
                    f.write(browser.dom())
                browser.screenshot(os.path.join(out, name + ".png"))
        except Exception as e:  # the reason, for the test's message
            print("browse.py: %s: %s" % (type(e).__name__, e))
            return 1
        finally:
            browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
