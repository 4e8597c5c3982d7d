"""Driving the real program over a pipe, for the quality tools.

Standard library only. The program runs headless with `--script - --ack`:
each line sent gets `ok N` back once it has completed and its changes are
stored (`pending N` when it has completed but the disk refused some of them),
and `dump -` prints a snapshot on one line before its acknowledgement.
"""

import json
import os
import selectors
import signal
import subprocess
import time


class GameError(Exception):
    pass


class Game:
    """One running copy of the program, fed one line at a time."""

    def __init__(self, binary, data_dir, seed, extra=(), stderr_path=None, env=None):
        self.args = [binary, "--headless", "--script", "-", "--ack",
                     "--data-dir", str(data_dir), "--seed", str(seed), *extra]
        self.err = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
        self.proc = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=self.err, bufsize=0,
                                     env=dict(os.environ, **env) if env else None)
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.proc.stdout, selectors.EVENT_READ)
        self.buf = b""
        self.lines = 0       # lines sent
        self.done = 0        # highest line completed ("ok" or "pending")
        self.acked = 0       # highest line acknowledged "ok": it and every line before are stored
        self.pending = 0     # lines acknowledged "pending"
        self.snapshots = {}  # line number -> snapshot printed by that line
        self.last_json = None

    def send(self, line):
        self.lines += 1
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        return self.lines

    def _take(self, timeout):
        """Reads what is there within `timeout` seconds; False at end of output."""
        if not self.sel.select(timeout):
            return True
        chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
        if not chunk:
            return False
        self.buf += chunk
        while b"\n" in self.buf:
            raw, self.buf = self.buf.split(b"\n", 1)
            text = raw.decode()
            if text.startswith("ok ") or text.startswith("pending "):
                kind, number = text.split(" ")
                self.done = int(number)
                if kind == "ok":
                    self.acked = self.done
                else:
                    self.pending += 1
                if self.last_json is not None:
                    self.snapshots[self.done] = self.last_json
                    self.last_json = None
            elif text.startswith("{"):
                self.last_json = json.loads(text)
        return True

    def wait_ack(self, number, timeout=30.0):
        deadline = time.monotonic() + timeout
        while self.done < number:
            left = deadline - time.monotonic()
            if left <= 0:
                raise GameError(f"no ack for line {number} within {timeout} s")
            if not self._take(left):
                raise GameError(f"the program ended before line {number} completed "
                                f"(status {self.proc.wait()})")

    def run(self, line, timeout=30.0):
        number = self.send(line)
        self.wait_ack(number, timeout)
        return number

    def dump(self):
        number = self.run("dump -")
        return self.snapshots.pop(number)

    def kill(self):
        """SIGKILL, then reads every ack the program got out before it died."""
        try:
            os.kill(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        while self._take(5.0):
            pass
        self.proc.wait()
        self.close()

    def finish(self, timeout=30.0):
        self.proc.stdin.close()
        while self._take(timeout):
            pass
        status = self.proc.wait(timeout)
        self.close()
        return status

    def close(self):
        try:
            self.sel.unregister(self.proc.stdout)
        except (KeyError, ValueError):
            pass
        for f in (self.proc.stdin, self.proc.stdout):
            try:
                f.close()
            except OSError:
                pass
        if self.err is not subprocess.DEVNULL:
            self.err.close()


# ---- Reading snapshots ------------------------------------------------------------------------

PANELS = ("HushumMenu", "AvelacnelAlmazner", "NoInternet", "AdsNotLoaded", "ReytingPlease")


def objects_by_name(snap):
    out = {}
    for o in snap["objects"]:
        out.setdefault(o["name"], o)
    return out


def on_screen(o):
    return o is not None and o["visible"] and abs(o["cx"]) < 540 and abs(o["cy"]) < 960


def tappable(o):
    return on_screen(o) and o.get("hit", {}).get("enabled", False)


def shown_buttons(snap, under=""):
    return [o for o in snap["objects"]
            if "button" in o and on_screen(o) and o["path"].startswith(under)]


def tap_of(o):
    return f"tap {o['cx']:.1f} {o['cy']:.1f}"


def choose(snap, rng):
    """A player's next command: mostly useful moves, so that progress is saved often."""
    by = objects_by_name(snap)
    game = snap.get("game", {})
    for name in PANELS:
        panel = by.get(name)
        if on_screen(panel):
            buttons = shown_buttons(snap, panel["path"] + "/")
            if buttons:
                return tap_of(rng.choice(buttons))
    menu = by.get("BgMenu")
    if on_screen(menu) and abs(menu["cx"]) > 1:
        return "frames 10"  # still sliding
    if on_screen(menu):
        if rng.random() < 0.1 and by.get("SoundButton"):
            return tap_of(by["SoundButton"])
        return tap_of(by["PlayButton"])
    if game.get("win"):
        nxt = by.get("NextButton")
        if on_screen(nxt) and rng.random() < 0.7:
            return tap_of(nxt)
        return f"frames {rng.randint(1, 40)}"
    r = rng.random()
    if r < 0.2:
        cells = [o for o in snap["objects"] if o["name"].startswith("Kletka") and tappable(o)]
        if cells:
            return tap_of(rng.choice(cells))
    if r < 0.8:
        # Give back a wrong letter, else place the next right one.
        slots = [o for o in snap["objects"] if o["name"].startswith("CurrSymbolsObj")]
        text = {o["path"]: o.get("text", {}).get("text", "") for o in snap["objects"]}
        tar = game.get("tar", [])
        word = [text.get(by[f"SymbolObj{t}"]["path"] + "/Text", "") for t in tar
                if f"SymbolObj{t}" in by]
        letters = [text.get(slot["path"] + "/Text", "") for slot in slots]
        for j, slot in enumerate(slots):
            if letters[j] and j < len(word) and letters[j] != word[j] and tappable(slot):
                return tap_of(slot)
        for j, slot in enumerate(slots):
            if letters[j] == "" and j < len(tar):
                tile = by.get(f"SymbolObj{tar[j]}")
                if tappable(tile):
                    return tap_of(tile)
                break
        tiles = [o for o in snap["objects"] if o["name"].startswith("SymbolObj") and tappable(o)]
        if tiles:
            return tap_of(rng.choice(tiles))
    if r < 0.9:
        advice = by.get("AdviceButton")
        if on_screen(advice):
            return tap_of(advice)
    if r < 0.95:
        return "back"
    return f"frames {rng.randint(1, 30)}"
