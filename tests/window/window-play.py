#!/usr/bin/env python3
"""The game played in a real window under Xvfb, with keys and the mouse sent through the X test extension.

It boots to the title, resizes the window (the screen follows), opens the settings (drawn without the title under
them) and leaves them with Escape, walks the title's screens (their items in sight) into a new game with the keyboard, then in the first level holds
W (the player walks), moves the mouse (the player turns, then tilts the view to its limit and back) and clicks (the weapon fires), takes the focus away (the level's pause menu opens), closes
the window with its close button and checks what the
run printed. A screenshot of the title is checked against the picture the game drew of the same screen.
Usage: window-play.py GAME ASSETS. Exits 77 (skipped) when Xvfb or xdotool is missing."""

import ctypes
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

Width, Height = 640, 360


def fail(message):
    print("window test: " + message)
    sys.exit(1)


def start_display():
    """A fresh Xvfb on a free display; its number and process."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read)
    return ":" + number.decode().strip(), xvfb


class Run:
    def __init__(self, game, assets, display, work):
        self.env = dict(os.environ, DISPLAY=display)
        self.env.pop("SDL_VIDEODRIVER", None)
        # Under the sanitizers, the X client libraries and the GL driver keep what they allocate to the end of the
        # process: their leaks are not the game's, whose own are checked by every other test.
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":detect_leaks=0"
        self.log = os.path.join(work, "log.txt")
        self.out = os.path.join(work, "out.txt")
        self.frames = os.path.join(work, "frames")
        args = [game, "--window", "--platform", "desktop", "--assets", assets, "--data", os.path.join(work, "data"),
                "--resolution", f"{Width}x{Height}", "--frames-out", self.frames, "--frames-every", "30",
                "--log-file", self.log]
        self.process = subprocess.Popen(args, env=self.env, stdout=open(self.out, "w"), stderr=subprocess.STDOUT)

    def wait_frames(self, count, seconds=60):
        """Waits until the game has drawn `count` more of its every-30th-frame pictures, so every event sent before
        the call has been read by then, however loaded the machine."""
        def written():
            return len(os.listdir(self.frames)) if os.path.isdir(self.frames) else 0
        goal = written() + count
        end = time.time() + seconds
        while written() < goal:
            if time.time() > end:
                fail(f"the game drew no {count} more pictures in {seconds} s")
            if self.process.poll() is not None:
                fail(f"the game ended ({self.process.returncode})\n" + self.text(self.out)[-3000:])
            time.sleep(0.05)

    def text(self, which):
        try:
            with open(which, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def wait_for(self, pattern, which=None, seconds=60, since=0):
        """Waits until the log (or the output), from the character `since` on, holds a line matching pattern."""
        which = which or self.log
        end = time.time() + seconds
        while time.time() < end:
            found = re.search(pattern, self.text(which)[since:])
            if found:
                return found
            if self.process.poll() is not None:
                fail(f"the game ended ({self.process.returncode}) before '{pattern}'\n" + self.text(self.out)[-3000:])
            time.sleep(0.1)
        fail(f"no '{pattern}' in {seconds} s\n" + self.text(which)[-3000:])

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True).stdout.strip()


def close_window(display, window):
    """Presses the window's close button as a window manager does: a WM_DELETE_WINDOW message."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        fail("cannot open the display to close the window")
    message = ClientMessage()
    message.type = 33  # ClientMessage
    message.window = window
    message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    message.format = 32
    message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(message))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def take_focus_away(display):
    """The keyboard's focus to no window, as another program taking it does."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    x11.XSetInputFocus(dpy, 0, 0, 0)  # None, RevertToNone, CurrentTime
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def read_xwd(data):
    """An xwd dump of a 24-bit window as (width, height, rgb bytes, top row first)."""
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask, colours = header[14], header[15], header[16], header[19]
    if bits_per_pixel != 32:
        fail(f"the screenshot has {bits_per_pixel} bits a pixel")
    pixels = data[header_size + colours * 12:]
    order = "<" if byte_order == 0 else ">"
    shift = lambda mask: (mask & -mask).bit_length() - 1
    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rgb = bytearray()
    for y in range(height):
        row = pixels[y * bytes_per_line: y * bytes_per_line + width * 4]
        for (value,) in struct.iter_unpack(order + "I", row):
            rgb += bytes(((value >> rs) & 255, (value >> gs) & 255, (value >> bs) & 255))
    return width, height, bytes(rgb)


def read_png(path):
    """An 8-bit RGB PNG as the game writes them: (width, height, rgb bytes, top row first)."""
    with open(path, "rb") as f:
        data = f.read()
    position, chunks = 8, b""
    width = height = 0
    while position < len(data):
        (length,) = struct.unpack(">I", data[position:position + 4])
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                fail(f"{path} is not 8-bit RGB")
        elif kind == b"IDAT":
            chunks += body
        position += 12 + length
    raw = zlib.decompress(chunks)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            corner = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


def check_screenshot(run, window, size):
    """The window shows the frames the game draws: the title's screen, not a blank or a stale buffer."""
    dump = subprocess.run(["xwd", "-silent", "-id", window], env=run.env, check=True, capture_output=True).stdout
    width, height, shot = read_xwd(dump)
    if (width, height) != size:
        fail(f"the window is {width}x{height}, not {size[0]}x{size[1]}")
    # The last picture written: the names end in the frame's number.
    pictures = sorted((p for p in os.listdir(run.frames) if p.endswith(".png")), key=lambda p: p[-10:])
    if not pictures:
        fail("the game wrote no picture of its frames")
    # The game may be writing it still: read again a moment later.
    for attempt in range(10):
        try:
            pw, ph, picture = read_png(os.path.join(run.frames, pictures[-1]))
            break
        except (zlib.error, struct.error):
            time.sleep(0.2)
    else:
        fail(f"the game's picture {pictures[-1]} does not read")
    if (pw, ph) != (width, height):
        fail(f"the game's picture is {pw}x{ph}, the window {width}x{height}")
    # The screenshot shows the title: many colours, bright text on it; and the same screen as the game's picture.
    colours = {shot[i:i + 3] for i in range(0, len(shot), 3 * 7)}
    if len(colours) < 8:
        fail(f"the window shows {len(colours)} colours: no title on it")
    difference = sum(abs(a - b) for a, b in zip(shot[::5], picture[::5])) / (len(shot) // 5)
    if difference > 12:
        fail(f"the window differs from the game's own picture of the title by {difference:.1f} a channel")
    print(f"window test: the screenshot shows the title ({len(colours)} colours), {difference:.2f} a channel from "
          f"the game's picture {pictures[-1]}")
    return shot


def bright(shot):
    """The places of the light pixels of a screenshot: the menus' words."""
    return {i for i in range(0, len(shot), 3) if shot[i] + shot[i + 1] + shot[i + 2] > 300}


def check_title_gone(run, window, title):
    """The menu shown after the title is drawn on a fresh screen: the title's words do not stay under it."""
    dump = subprocess.run(["xwd", "-silent", "-id", window], env=run.env, check=True, capture_output=True).stdout
    width, height, shot = read_xwd(dump)
    before, now = bright(title), bright(shot)
    if not now:
        fail("the settings screen shows nothing")
    kept = len(before & now) / max(len(before), 1)
    # The settings' own words cover some of the title's places; a title left under them keeps every one.
    if kept > 0.8:
        fail(f"{kept:.0%} of the title's words still show under the settings screen")
    print(f"window test: the settings screen keeps {kept:.0%} of the title's light pixels (its own words over them)")


def check_items_shown(run, window, screen):
    """A screen's items show under its heading: light words below the top fifth of the window."""
    dump = subprocess.run(["xwd", "-silent", "-id", window], env=run.env, check=True, capture_output=True).stdout
    width, height, shot = read_xwd(dump)
    below = sum(1 for i in bright(shot) if (i // 3) // width > height // 5)
    if below < 200:
        fail(f"the {screen} screen shows its heading and no items ({below} light pixels under it)")
    print(f"window test: the {screen} screen shows its items ({below} light pixels under the heading)")


def press(run, key, then, seconds=20):
    """A key, then the menu line it brings; the menu is left a second to settle, as a player's eye does."""
    run.xdotool("key", key)
    found = run.wait_for(then, seconds=seconds)
    time.sleep(1)
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    if not shutil.which("Xvfb") or not shutil.which("xdotool") or not shutil.which("xwd"):
        print("window test: skipped, Xvfb, xdotool or xwd is missing (tools/setup.sh installs them)")
        return 77
    game, assets = sys.argv[1], sys.argv[2]
    display, xvfb = start_display()
    work = tempfile.mkdtemp()
    run = None
    try:
        run = Run(game, assets, display, work)
        run.wait_for(r"menu: none -> PauseMenu/NewGame", seconds=120)
        window = run.xdotool("search", "--sync", "--name", "^Shooter$").splitlines()[0]
        run.xdotool("windowfocus", "--sync", window)
        # The pointer over the game's window, as a player's hand is: the X test extension sends to what it is over.
        run.xdotool("mousemove", "--window", window, str(Width // 2), str(Height // 2))
        time.sleep(1.5)  # the title's menus settle, and a picture of them is written
        check_screenshot(run, window, (Width, Height))
        # The screen follows the window's size, and the frames are drawn at it.
        run.xdotool("windowsize", "--sync", window, "800", "450")
        run.wait_for(r"window: the screen is 800x450")
        time.sleep(1.5)
        title = check_screenshot(run, window, (800, 450))
        run.xdotool("mousemove", "--window", window, "400", "225")

        # Into the settings and out again with Escape, the desktop's back key, as a player looks round first.
        press(run, "Down", r"PauseMenu/NewGame -> PauseMenu/Multiplayer")
        press(run, "Down", r"PauseMenu/Multiplayer -> PauseMenu/Settings")
        press(run, "Return", r"PauseMenu/Settings -> SettingsMenu/")
        check_title_gone(run, window, title)
        press(run, "Escape", r"SettingsMenu/\w+ -> PauseMenu/NewGame")

        press(run, "Return", r"-> SelectSlotMenu/Slot0")
        check_items_shown(run, window, "save slot")
        press(run, "Return", r"-> DifficultyMenu/Easy")
        check_items_shown(run, window, "difficulty")
        # Escape steps back to the slots, which take the player on again.
        press(run, "Escape", r"DifficultyMenu/Easy -> SelectSlotMenu/Slot0")
        press(run, "Return", r"SelectSlotMenu/Slot0 -> DifficultyMenu/Easy")
        press(run, "Down", r"DifficultyMenu/Easy -> DifficultyMenu/Medium")
        press(run, "Down", r"DifficultyMenu/Medium -> DifficultyMenu/Hard")
        press(run, "Down", r"DifficultyMenu/Hard -> DifficultyMenu/Nightmare")
        press(run, "Down", r"DifficultyMenu/Nightmare -> DifficultyMenu/Start")
        run.xdotool("key", "Return")
        number = r"(-?[0-9.]+)"
        player_line = (rf"the player at \({number}, {number}, {number}\) m facing {number} degrees, looking {number} degrees "
                       rf"up, (\S+) ammo (\d+)")
        start = run.wait_for(rf"window: (\w+): in play, " + player_line + r", the cursor \w+", which=run.out, seconds=120)
        level, x0, z0, heading0 = start.group(1), float(start.group(2)), float(start.group(4)), float(start.group(5))
        pitch0, weapon, ammo0 = float(start.group(6)), start.group(7), int(start.group(8))
        if level != "E1M0":
            fail(f"the new game began in {level}, not E1M0")
        # The desktop's mouse looks in play: the cursor is locked to the window, so the view turns however far it goes.
        if not start.group(0).endswith("the cursor locked"):
            fail("the cursor is not locked in play: " + start.group(0))
        time.sleep(1)
        run.xdotool("keydown", "w")
        time.sleep(1.5)
        run.xdotool("keyup", "w")
        time.sleep(0.3)
        # The mouse moved sideways over half a second turns the player, as the look stick does.
        for step in range(30):
            run.xdotool("mousemove_relative", "--", "6", "0")
            time.sleep(1 / 60)
        time.sleep(0.3)
        # The mouse moved far up tilts the view up to its limit and no further; then so many pixels down tilt it
        # down by as many degrees as the same travel sideways turns it.
        for step in range(30):
            run.xdotool("mousemove_relative", "--", "0", "-100")
            time.sleep(1 / 60)
        # Every upward step read before the first downward one: on a loaded machine the game reads its events late,
        # and travel up still waiting would take back some of the travel down.
        run.wait_frames(2)
        for step in range(30):
            run.xdotool("mousemove_relative", "--", "0", "6")
            time.sleep(1 / 60)
        # All of the travel read before the pause menu frees the cursor, which stops the mouse looking.
        run.wait_frames(2)
        # A click as a hand gives it, the button down for a tenth of a second and more.
        run.xdotool("mousedown", "1")
        time.sleep(0.15)
        run.xdotool("mouseup", "1")
        time.sleep(1)
        # The window losing the focus is the game sent to the background: the level in play opens its pause menu.
        since = len(run.text(run.log))
        take_focus_away(display)
        run.wait_for(r"application: moved to the background", since=since)
        run.wait_for(r"menu: none -> PauseMenu/", since=since)
        run.xdotool("windowfocus", "--sync", window)
        run.wait_for(r"application: back in front")
        close_window(display, int(window))
        try:
            code = run.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the game went on after its window was closed")
        out = run.text(run.out)
        if code != 130:
            fail(f"a closed window ends the run as SIGINT does (130), not {code}\n" + out[-3000:])
        for line in ("window: closed at frame", "game: stopped by SIGINT"):
            if line not in out:
                fail(f"no '{line}' in the output\n" + out[-3000:])
        end = re.search(r"window: E1M0: at the end, " + player_line, out)
        if not end:
            fail("no line on the player at the end\n" + out[-3000:])
        x1, z1, heading1 = float(end.group(1)), float(end.group(3)), float(end.group(4))
        pitch1, ammo1 = float(end.group(5)), int(end.group(7))
        # The pause menu the focus opened is still up: the cursor is free for it.
        if not out[end.end():].startswith(", the cursor free"):
            fail("the cursor is not free under the pause menu: " + out[end.start():end.end() + 40])
        walked = ((x1 - x0) ** 2 + (z1 - z0) ** 2) ** 0.5
        if walked < 1:
            fail(f"holding W moved the player {walked:.2f} m")
        turned = abs((heading1 - heading0 + 180) % 360 - 180)
        if turned < 10:
            fail(f"the mouse moved sideways turned the player {turned:.1f} degrees")
        # The view looks level at the start; 3000 pixels up stop it at the 80 degrees' limit, and 180 pixels down
        # take off what 180 pixels sideways turned.
        if abs(pitch0) > 0.5:
            fail(f"the player starts looking {pitch0:.1f} degrees up")
        tilted = 80 - pitch1
        # A pixel is the touch look's 0.3 radians an inch at 96 dots an inch, times the default sensitivity's 0.49.
        expected = 180 * 0.3 / 96 * 0.49 * 180 / 3.141592653589793
        if abs(tilted - expected) > 2 or abs(tilted - turned) > 2:
            fail(f"180 pixels down tilted the view {tilted:.1f} degrees from the limit, not {expected:.1f}; 180 "
                 f"sideways turned it {turned:.1f} (looking {pitch1:.1f} degrees up at the end)")
        if end.group(6) != weapon or ammo1 >= ammo0:
            fail(f"the click did not fire: {weapon} ammo {ammo0}, then {end.group(6)} ammo {ammo1}")
        print(f"window test: E1M0 played in a window: W walked {walked:.2f} m, a click fired {weapon} "
              f"({ammo0} -> {ammo1}), the mouse turned it {turned:.0f} degrees and tilted it to the limit and {tilted:.0f} back, the focus lost paused the level, the close button stopped the run")
        return 0
    finally:
        if run and run.process.poll() is None:
            run.process.kill()
            run.process.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
