#!/usr/bin/env python3
"""A person's journey through ZANTIRO on a real X desktop.

Starts a virtual X screen (Xvfb), the local service with a fresh data folder
and the program pointed at it, then works the program with real mouse and
keyboard input (xdotool): signs in with the keyboard, opens My plugs, opens
an ad from the row toolbar's edit icon, changes its price and saves; opens it
again, adds a photo through "+ Add photos" and the file dialog, opens the
photo in the photo editor, applies a filter, saves it back and saves the ad.
Then it copies the ad from the row toolbar, saves the copy's parts as a
template, retitles the copy and kills the program (SIGKILL) once the copy is
kept on this machine, starts the program again, takes the kept ad back and
saves it as a second ad. The results are checked through the service's REST
API and the program's data folder.

Where a control is drawn comes from the program itself: started with
ZANTIRO_CONTROL_MAP=<file>, it writes every visible control's screen
rectangle to that file when sent SIGUSR1.

Exit status: 0 passed, 1 failed (the folder named in the message keeps the
screenshots, the last control map and the logs), 77 skipped (no Xvfb,
xdotool or ImageMagick).

Usage: journey.py [--bin-dir DIR] [--scale 1.3] [--keep]
"""

import argparse
import ctypes
import json
import os
import re
import select
import shutil
import sqlite3
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

SKIPPED = 77
USER, PASSWORD = "demo", "demo1234"
NEW_PRICE = "4321"
TEMPLATE = "Journey template"
COPY_TITLE = "Journey copy"


class StepFailed(Exception):
    pass


def die_with_parent():
    """In a child before exec: end with the journey even when it is killed outright."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def need_tools():
    missing = [t for t in ("Xvfb", "xdotool", "import", "convert") if not shutil.which(t)]
    if missing:
        print("journey skipped: missing " + ", ".join(missing) + " (scripts/deps.sh installs them)")
        sys.exit(SKIPPED)


class Desktop:
    """The processes of one journey and the ways to look at and act on them."""

    def __init__(self, bin_dir, work, scale):
        self.bin_dir = bin_dir
        self.work = work
        self.scale = scale
        self.procs = []
        self.display = None
        self.port = None
        self.app = None
        self.serial = 0
        self.last_map = None
        self.shots = 0
        self.map_file = os.path.join(work, "controls.json")

    # ---------------------------------------------------------------- processes

    def spawn(self, args, log, **kw):
        out = open(os.path.join(self.work, log), "wb")
        p = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                             preexec_fn=die_with_parent, **kw)
        out.close()
        self.procs.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    p.terminate()
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(5)
        self.procs.clear()

    def start_x(self):
        r, w = os.pipe()
        try:
            self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                        "-noreset"], "xvfb.log", pass_fds=(w,))
        finally:
            os.close(w)
        got = b""
        deadline = time.monotonic() + 15
        while not got.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([r], [], [], left)[0]:
                break
            chunk = os.read(r, 16)
            if not chunk:
                break
            got += chunk
        os.close(r)
        if not got.strip().isdigit():
            raise StepFailed("Xvfb did not start (see xvfb.log)")
        self.display = ":" + got.strip().decode()

    def start_service(self):
        data = os.path.join(self.work, "service-data")
        svc = self.spawn([os.path.join(self.bin_dir, "zantiro-service"), "--data", data, "--port", "0",
                          "--kdf-iterations", "1000"], "service.log",
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        log = os.path.join(self.work, "service.log")

        def listening():
            if svc.poll() is not None:
                raise StepFailed("the local service exited (see service.log)")
            with open(log, encoding="utf-8", errors="replace") as f:
                m = re.search(r"listening on http://127\.0\.0\.1:(\d+)/", f.read())
            return m and int(m.group(1))

        self.port = wait_until(listening, 30, "the local service to listen")

    def start_program(self):
        # A private copy of the program's folder: its installation settings
        # point at this journey's service, its user settings fix the scale.
        app_dir = os.path.join(self.work, "app")
        os.makedirs(app_dir)
        exe = os.path.join(app_dir, "zantiro")
        try:
            os.link(os.path.join(self.bin_dir, "zantiro"), exe)
        except OSError:
            shutil.copy2(os.path.join(self.bin_dir, "zantiro"), exe)
        shutil.copytree(os.path.join(self.bin_dir, "res"), os.path.join(app_dir, "res"))
        base = "http://127.0.0.1:%d/" % self.port
        ini = os.path.join(app_dir, "res", "service.ini")
        with open(ini, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"http://127\.0\.0\.1:\d+/", base, text)
        with open(ini, "w", encoding="utf-8") as f:
            f.write(text)
        conf = os.path.join(app_dir, "res", "main_conf.ini")
        set_ini(conf, {"language": "EN", "auto_scalling": "0", "scalling": str(round(self.scale * 10)),
                       "user": "", "apitoken": "", "check_update": "0"})
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", ZANTIRO_CONTROL_MAP=self.map_file)
        env.pop("WAYLAND_DISPLAY", None)
        self.app = self.spawn([exe], "zantiro.log", cwd=app_dir, env=env)
        wait_until(lambda: self.app_alive() and os.path.exists(self.map_file), 30, "the program's window")
        with open(self.map_file, encoding="utf-8") as f:
            self.serial = json.load(f)["serial"]   # the first map, written unasked
        self.app_conf = conf
        # There is no window manager: give the new window the keyboard as one would.
        self.refocus()

    def restart_program(self):
        """Starts the program again from the same folder, settings and data."""
        env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb", ZANTIRO_CONTROL_MAP=self.map_file)
        env.pop("WAYLAND_DISPLAY", None)
        if os.path.exists(self.map_file):
            os.remove(self.map_file)
        app_dir = os.path.join(self.work, "app")
        self.app = self.spawn([os.path.join(app_dir, "zantiro")], "zantiro-again.log", cwd=app_dir, env=env)
        wait_until(lambda: self.app_alive() and os.path.exists(self.map_file), 30, "the program's window")
        with open(self.map_file, encoding="utf-8") as f:
            self.serial = json.load(f)["serial"]
        self.refocus()

    def refocus(self):
        """Gives the program's window the keyboard, as a window manager does
        when it starts or when one of its dialog windows closes. (Without it
        the next click would only activate the window: a button pressed then
        loses its press to the activation and never clicks.)"""
        win = wait_until(lambda: self.xdo_out("search", "--onlyvisible", "--name", "^ZANTIRO$").split(), 15,
                         "the program's window on the screen")
        self.xdo("windowfocus", "--sync", win[0])

    def app_alive(self):
        if self.app.poll() is not None:
            raise StepFailed("the program exited with status %s (see zantiro.log)" % self.app.returncode)
        return True

    # ---------------------------------------------------------------- looking

    def controls(self):
        """A fresh control map from the program."""
        self.app_alive()
        before = self.serial
        os.kill(self.app.pid, signal.SIGUSR1)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                with open(self.map_file, encoding="utf-8") as f:
                    m = json.load(f)
                if m["serial"] > before:
                    self.serial = m["serial"]
                    self.last_map = m
                    return m
            except (OSError, ValueError):
                pass
            self.app_alive()
            time.sleep(0.03)
        raise StepFailed("the program did not answer for its control map")

    def shot(self, label):
        self.shots += 1
        name = os.path.join(self.work, "%02d-%s.png" % (self.shots, re.sub(r"[^A-Za-z0-9]+", "-", label)))
        subprocess.run(["import", "-display", self.display, "-window", "root", name],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        return name

    # ---------------------------------------------------------------- acting

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display), check=True, timeout=20)

    def xdo_out(self, *args):
        r = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display), capture_output=True,
                           text=True, timeout=20)
        return r.stdout

    def click_at(self, x, y):
        # (mousemove --sync would wait for ever when the pointer is already there)
        self.xdo("mousemove", str(int(x)), str(int(y)), "sleep", "0.05", "click", "1")

    def click_rect(self, r):
        self.click_at(r[0] + r[2] / 2, r[1] + r[3] / 2)

    def click(self, name, m=None):
        c = find(m or self.controls(), name)
        if not c:
            raise StepFailed("no visible control %s to click" % name)
        if not c["enabled"]:
            raise StepFailed("%s is disabled" % name)
        self.click_rect(c["rect"])

    def keys(self, *keys):
        self.xdo("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdo("type", "--delay", "20", text)

    # ---------------------------------------------------------------- waiting

    def wait(self, what, pred, timeout=20):
        """Polls the control map until pred(map) gives a true value."""
        return wait_until(lambda: pred(self.controls()), timeout, what,
                          lambda: describe(self.last_map))


def wait_until(pred, timeout, what, state=None):
    deadline = time.monotonic() + timeout
    while True:
        got = pred()
        if got:
            return got
        if time.monotonic() > deadline:
            raise StepFailed("waited %ds for %s%s" % (timeout, what, ("; " + state()) if state else ""))
        time.sleep(0.1)


def set_ini(path, values):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out = []
    for line in lines:
        key = line.split("=", 1)[0]
        if key in values:
            line = key + "=" + values.pop(key)
        out.append(line)
    out += [k + "=" + v for k, v in values.items()]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def find(m, name):
    for c in m["controls"]:
        if c["name"] == name:
            return c
    # an entry of an open menu (menu entries are widgets of their own)
    for p in m.get("popups", []):
        for i in p["items"]:
            if i.get("name") == name:
                return dict(i, enabled=i.get("enabled", True))
    return None


def shown(m, name):
    return find(m, name) is not None


def text_of(m, name):
    c = find(m, name)
    return c.get("text", "") if c else None


def describe(m):
    if not m:
        return "no control map yet"
    names = [c["name"] for c in m["controls"] if c["class"] in ("TLabel", "TButton", "TImage") and c.get("text")]
    bar = text_of(m, "Label40") or ""
    return "page %r, dialog %s, focus %r, windows %s, message %r, visible: %s" % (
        m.get("page"), m.get("dialog"), m.get("focus"), [w["class"] for w in m.get("windows", [])], bar,
        ", ".join(names[:40]))


class Service:
    def __init__(self, port):
        self.root = "http://127.0.0.1:%d" % port
        self.token = None

    def get(self, path):
        req = urllib.request.Request(self.root + path, headers={"token": self.token or ""})
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.read()

    def json(self, path):
        return json.loads(self.get(path))

    def plugs(self):
        doc = self.json("/api/plugs")
        return doc.get("data", doc) if isinstance(doc, dict) else doc


class Journey:
    def __init__(self, desk):
        self.d = desk
        self.svc = Service(desk.port)
        self.plug = None
        self.photos = 0

    def run(self, steps):
        for name, fn in steps:
            self.step = name
            t = time.monotonic()
            fn()
            print("  %-44s %5.1f s" % (name, time.monotonic() - t), flush=True)
            self.d.shot(name)

    # ---------------------------------------------------------------- steps

    def sign_in(self):
        d = self.d
        # The fields show after the intro, with the cursor in the user name.
        d.wait("the sign-in fields with the cursor in the user name",
               lambda m: shown(m, "Edit9") and shown(m, "Edit10") and m.get("focus") == "Edit9")
        d.type(USER)
        d.keys("Tab")
        d.wait("Tab to move to the password field", lambda m: m.get("focus") == "Edit10")
        d.type(PASSWORD)
        d.keys("Return")
        d.wait("the signed-in home page", lambda m: m.get("loggedIn") and m.get("page") == "user_home")
        token = wait_until(lambda: read_ini(d.app_conf).get("apitoken"), 10, "the token in the user settings")
        self.svc.token = token

    def open_my_plugs(self):
        d = self.d
        m = d.controls()
        if not shown(m, "MMenu2"):
            d.click("Image74", m)
            d.wait("the side menu", lambda m: shown(m, "MMenu2"))
        d.click("MMenu2")
        plugs = self.svc.plugs()
        if not plugs:
            raise StepFailed("the demo account has no ads")
        if self.plug is None:  # the first time: an ad that has photos, so they come back on editing
            self.plug = max(plugs, key=lambda p: int(p.get("img_count", 0)))
        name = self.plug["name"]

        def row(m):
            rows = [c["row"] for c in m["cells"] if c["view"] == "Grid1" and c["text"] == name]
            return rows and rows[0] + 1
        self.row = d.wait("My plugs listing %r" % name, lambda m: m.get("page") == "plist" and row(m)) - 1

    def row_action(self, icon, what):
        """Opens the ad's row toolbar and clicks one of its icons."""
        d = self.d
        m = d.controls()
        # The row's action cell is the last one with neither text nor title; it opens the row toolbar.
        cells = [c for c in m["cells"] if c["view"] == "Grid1" and c["row"] == self.row]
        action = [c for c in cells if not c["text"] and not c["header"].strip()]
        if not action:
            raise StepFailed("no action cell in the row of %r" % self.plug["name"])
        d.click_rect(action[-1]["rect"])
        m = d.wait("the row toolbar's %s icon" % what, lambda m: shown(m, icon) and m)
        d.click(icon, m)

    def open_for_edit(self):
        d = self.d
        self.row_action("Image8", "edit")
        d.wait("the editor after a click on the row toolbar's edit icon", lambda m: m.get("page") == "modp")
        want = self.svc.json("/api/plug/%s" % self.plug["id"])
        self.photos = int(want.get("img_count", 0))
        price = str(want.get("price"))

        def loaded(m):
            if m.get("page") != "modp" or not shown(m, "CEdit6") or shown(m, "AniIndicatorSlot"):
                return False
            if number(text_of(m, "CEdit6")) != number(price):
                return False
            slots = [c for c in m["controls"] if re.fullmatch(r"StripImage\d+", c["name"])]
            return len(slots) >= self.photos and m
        d.wait("the ad in the editor with its %d photo(s) and price %s" % (self.photos, price), loaded)

    def change_price(self):
        d = self.d
        d.click("CEdit6")
        d.wait("the price field to take the keyboard", lambda m: m.get("focus") == "CEdit6")
        d.keys("ctrl+a")
        d.type(NEW_PRICE)
        d.wait("the new price in the field", lambda m: text_of(m, "CEdit6") == NEW_PRICE)

    def save(self):
        d = self.d
        d.click("Button4")
        wait_until(lambda: number(self.current()["price"]) == number(NEW_PRICE), 30,
                   "the service to hold the new price", lambda: describe(d.last_map))
        d.wait("the editor to finish saving", lambda m: text_of(m, "CEdit6") == "" or m.get("page") != "modp")

    def add_photo(self):
        d = self.d
        photo = os.path.join(d.work, "colourful photo.jpg")
        subprocess.run(["convert", "-size", "640x480", "gradient:red-blue", "-quality", "92", photo],
                       check=True, timeout=30)
        d.click("Image45")
        d.wait("the file dialog after a click on '+ Add photos'", lambda m: any(w["class"] == "QFileDialog" and w["active"] for w in m["windows"]))
        d.keys("ctrl+a")
        d.type(photo)
        d.keys("Return")
        n = self.photos + 1

        def added(m):
            return (not m["windows"] and shown(m, "StripImage%d" % n) and not shown(m, "AniIndicatorSlot")) and m
        d.wait("the chosen photo in the strip as photo %d" % n, added)
        d.refocus()

    def filter_photo(self):
        d = self.d
        n = self.photos + 1
        d.click("StripImage%d" % n)
        m = d.wait("the photo editor after a click on photo %d of the strip" % n, lambda m: m.get("dialog") == 2 and shown(m, "Expander3") and m)
        d.click_rect(find(m, "Expander3")["check"])
        m = d.wait("the filter section to open", lambda m: shown(m, "ComboBox15") and m)
        d.click("ComboBox15", m)
        m = d.wait("the filter list", lambda m: m["popups"] and m)
        item = [i for p in m["popups"] for i in p["items"] if i["text"] == "Black and white"]
        if not item:
            raise StepFailed("no 'Black and white' entry in the filter list: %s" % m["popups"])
        d.click_rect(item[0]["rect"])
        d.wait("the filter chosen", lambda m: not m["popups"] and text_of(m, "ComboBox15") == "Black and white")
        d.click("Button19")
        d.wait("the photo editor to close with the photo kept",
               lambda m: m.get("dialog") != 2 and not shown(m, "PanelImageEditor") and shown(m, "StripImage%d" % n))

    def save_with_photo(self):
        d = self.d
        n = self.photos + 1
        d.click("Button4")
        wait_until(lambda: int(self.current().get("img_count", 0)) == n, 30,
                   "the service to hold %d photos" % n, lambda: describe(d.last_map))
        d.wait("the editor to finish saving", lambda m: text_of(m, "CEdit6") == "" or m.get("page") != "modp")
        plug = self.current()
        if number(plug["price"]) != number(NEW_PRICE):
            raise StepFailed("the price went back to %s" % plug["price"])
        # The filtered photo arrived: a monochrome picture has no saturation.
        got = os.path.join(d.work, "uploaded.jpg")
        with open(got, "wb") as f:
            f.write(self.svc.get("/site/art_images-%s_%d.jpg" % (self.plug["id"], n)))
        sat = subprocess.run(["convert", got, "-colorspace", "HSL", "-channel", "G", "-separate", "+channel",
                              "-format", "%[fx:mean]", "info:"], capture_output=True, text=True, timeout=30).stdout
        if not sat or float(sat) > 0.05:
            raise StepFailed("photo %d on the service is not the filtered one (saturation %s)" % (n, sat))

    def current(self):
        return self.svc.json("/api/plug/%s" % self.plug["id"])

    # ---------------------------------------------------------------- a copy, a template, a kill

    def duplicate(self):
        d = self.d
        self.row_action("Image9", "copy")
        want = self.current()
        self.photos = int(want.get("img_count", 0))

        def copied(m):
            if m.get("page") != "addp" or shown(m, "AniIndicatorSlot") or text_of(m, "CEdit5") != want["name"]:
                return False
            return shown(m, "StripImage%d" % self.photos) and m
        d.wait("a copy of the ad in the new-ad editor with its %d photo(s)" % self.photos, copied)

    def save_template(self):
        d = self.d
        d.click("SpeedButtonTemplates")
        m = d.wait("the templates menu", lambda m: shown(m, "TemplateSave") and m)
        d.click("TemplateSave", m)
        d.wait("the template name field with the cursor", lambda m: m.get("focus") == "EditTemplateName")
        d.type(TEMPLATE)
        d.keys("Return")
        d.wait("the name dialog to close", lambda m: not shown(m, "PanelTemplateName"))
        folder = self.data_folder()
        wait_until(lambda: any(TEMPLATE in open(os.path.join(folder, f), encoding="utf-8").read()
                               for f in os.listdir(folder) if f.startswith("templates-")), 10,
                   "the template in the data folder")

    def ui_text(self, key):
        """An English interface text of the program's own language file."""
        path = os.path.join(self.d.work, "app", "res", "translations", "EN.res")
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("$" + key + "^"):
                    return line.rstrip("\r\n").split("^", 1)[1]
        raise StepFailed("no text %s in the language file" % key)

    def data_folder(self):
        return os.path.join(self.d.work, "app", "res", "userdata")

    def kept_draft(self):
        db = os.path.join(self.data_folder(), "drafts.sqlite")
        if not os.path.exists(db):
            return None
        con = sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5)
        try:
            for fields, photos in con.execute("SELECT fields, photos FROM drafts"):
                return json.loads(fields), json.loads(photos)
        finally:
            con.close()
        return None

    def write_and_kill(self):
        d = self.d
        d.click("CEdit5")
        d.wait("the title field to take the keyboard", lambda m: m.get("focus") == "CEdit5")
        d.keys("ctrl+a")
        d.type(COPY_TITLE)

        def written():
            got = self.kept_draft()
            return got and COPY_TITLE in json.dumps(got[0], ensure_ascii=False) and len(got[1]) == self.photos
        wait_until(written, 20, "the ad and its %d photo(s) kept on this machine" % self.photos)
        os.kill(d.app.pid, signal.SIGKILL)
        d.app.wait(10)

    def restore(self):
        d = self.d
        d.restart_program()
        d.wait("the offer to open the kept ad", lambda m: any(w["class"] == "QMessageBox" for w in m["windows"]), 30)
        d.keys("Return")
        d.wait("the offer to close", lambda m: not m["windows"])
        d.refocus()

        def back(m):
            if m["windows"] or m.get("page") != "addp" or shown(m, "AniIndicatorSlot"):
                return False
            return text_of(m, "CEdit5") == COPY_TITLE and shown(m, "StripImage%d" % self.photos) and m
        d.wait("the kept ad back in the editor with its %d photo(s)" % self.photos, back, 30)

    def save_copy(self):
        d = self.d
        # A person clicks again when the bar says the ad is still coming in
        # (its category's form or a photo): the save is refused until then.
        waits = (self.ui_text("addpformwait"), self.ui_text("addimgwait"))

        def answered(m):
            b = find(m, "Button4")
            started = not b or not b["enabled"] or text_of(m, "CEdit5") != COPY_TITLE
            return (started or text_of(m, "Label40") in waits) and m
        for _ in range(10):
            d.click("Button4")
            m = wait_until(lambda: answered(d.controls()), 15, "the save to start or be refused")
            if text_of(m, "Label40") not in waits:
                break
            time.sleep(0.5)

        def saved():
            for p in self.svc.plugs():
                if p.get("name") == COPY_TITLE and int(p.get("img_count", 0)) == self.photos:
                    return p
            return None
        copy = wait_until(saved, 30, "the service to hold the copy with %d photo(s)" % self.photos,
                          lambda: describe(d.last_map))
        if int(copy["id"]) == int(self.plug["id"]):
            raise StepFailed("the copy was saved over the original ad")
        wait_until(lambda: self.kept_draft() is None, 15, "the kept ad to go once the service has it")


def number(s):
    try:
        return float(str(s).replace(",", "."))
    except ValueError:
        return None


def read_ini(path):
    out = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if "=" in line:
                    k, v = line.rstrip("\n").split("=", 1)
                    out[k.strip()] = v.strip()
    except OSError:
        pass
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin-dir", default=os.environ.get("ZT_BIN_DIR", ""))
    ap.add_argument("--scale", type=float, default=1.3)
    ap.add_argument("--keep", action="store_true", help="keep the journey's folder even when it passes")
    args = ap.parse_args()
    need_tools()
    bin_dir = os.path.abspath(args.bin_dir or ".")
    if not os.access(os.path.join(bin_dir, "zantiro"), os.X_OK):
        print("journey: no program in %s" % bin_dir)
        return 1
    # The journey's folder sits beside the program so the program can be linked, not copied.
    root = os.path.join(os.path.dirname(bin_dir), "journey")
    os.makedirs(root, exist_ok=True)
    work = tempfile.mkdtemp(prefix="run-", dir=root)

    # ctest ends a test that runs too long with SIGTERM: clean up on it as well.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    desk = Desktop(bin_dir, work, args.scale)
    started = time.monotonic()
    journey = None
    failed = None
    try:
        desk.start_x()
        desk.start_service()
        desk.start_program()
        journey = Journey(desk)
        journey.run([
            ("sign in with the keyboard", journey.sign_in),
            ("open My plugs", journey.open_my_plugs),
            ("open the ad from the row toolbar", journey.open_for_edit),
            ("change its price", journey.change_price),
            ("save the ad", journey.save),
            ("open My plugs again", journey.open_my_plugs),
            ("open the ad again", journey.open_for_edit),
            ("add a photo through the file dialog", journey.add_photo),
            ("apply a filter in the photo editor", journey.filter_photo),
            ("save the ad with the photo", journey.save_with_photo),
            ("open My plugs for a copy", journey.open_my_plugs),
            ("copy the ad from the row toolbar", journey.duplicate),
            ("save its parts as a template", journey.save_template),
            ("retitle it and kill the program", journey.write_and_kill),
            ("start again and take the ad back", journey.restore),
            ("save the copy", journey.save_copy),
        ])
    except (StepFailed, subprocess.SubprocessError, OSError, urllib.error.URLError) as e:
        failed = "%s: %s" % (getattr(journey, "step", "start-up"), e)
    finally:
        if failed and desk.display:
            try:
                desk.shot("FAILED")
            except Exception:
                pass
        if desk.last_map:
            with open(os.path.join(work, "last-controls.json"), "w", encoding="utf-8") as f:
                json.dump(desk.last_map, f, indent=1)
        desk.stop_all()
    elapsed = time.monotonic() - started
    if failed:
        app = os.path.join(work, "app", "zantiro")
        if os.path.exists(app):
            os.remove(app)
        print("journey FAILED at %s\n  screenshots, control maps and logs kept in %s" % (failed, work))
        return 1
    print("journey passed in %.1f s" % elapsed)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
