"""Drives the running editor through the accessibility tree as a user would, and checks what it saved.

  scenario.py drive --pid PID [--seconds N]   pick, edit, create, close; N is the longest wait for any one step
  scenario.py check --demo DAT --library DAT  the saved library against the demo library plus those edits

Only what a user sees is used: roles, accessible names and texts, clicks and key strokes sent through the
accessibility registry, and the window system's close request.
"""

import argparse
import ctypes
import sys
import time

WINDOW_TITLE = "KORDEX - BENDARIO Bend Type Library"
DEMO_CODES = ["H51", "S60", "T40", "X12", "Z7"]
PICKED = "H51"
CREATED = "Q9"
# (row, text typed, text the grid shows once the edit is handled); rows count from 1 as the grid's do.
PICKED_EDIT = (2, "bcd", "BCD")
CREATED_EDIT = (1, "h", "H")

RECORD = 831
# (name, offset, width) of the record's fields.
FIELDS = [
    ("TypeName", 0, 3),
    ("HeavyLight", 3, 1),
    ("DimLetters", 4, 12),
    ("LengthFormula", 16, 20),
    ("BendDeducts", 36, 300),
    ("RightTriangles", 336, 15),
    ("LegFormulas", 351, 100),
    ("TagDimPlacements", 451, 90),
    ("EraseRects", 541, 90),
    ("Hooks", 631, 8),
    ("BendDirections", 639, 18),
    ("LengthFormula2", 657, 20),
    ("Spare", 677, 154),
]


class Failure(Exception):
    pass


def field(name):
    for f in FIELDS:
        if f[0] == name:
            return f
    raise KeyError(name)


def put(record, name, text):
    _, offset, width = field(name)
    record[offset : offset + width] = text.encode("cp1252").ljust(width, b" ")[:width]


# ---- expected library -------------------------------------------------------------------------------


def expected_library(demo):
    records = [bytearray(demo[i : i + RECORD]) for i in range(0, len(demo) - RECORD + 1, RECORD)]
    picked = [r for r in records if r[0:3].rstrip(b" \0") == PICKED.encode()]
    if len(picked) != 1:
        raise Failure("the demo library must hold %s exactly once" % PICKED)
    # The demo record is stored as the grid would store it (upper case, padded with blanks), so storing
    # the sheet back changes only the field that was edited.
    put(picked[0], "DimLetters", PICKED_EDIT[2])

    # A new bend type starts as an all-zero record with its code; its first edit stores every text field
    # of the sheet (blanks where empty) and bend directions of 0, and leaves Spare as it was.
    created = bytearray(RECORD)
    for name, offset, width in FIELDS:
        if name not in ("BendDirections", "Spare"):
            created[offset : offset + width] = b" " * width
    put(created, "TypeName", CREATED)
    put(created, "HeavyLight", CREATED_EDIT[2])
    records.append(created)
    return b"".join(records)


def describe_difference(expected, actual):
    if len(actual) != len(expected):
        return "the library is %d bytes long, %d expected (%d records)" % (
            len(actual),
            len(expected),
            len(expected) // RECORD,
        )
    for i in range(len(expected)):
        if expected[i] != actual[i]:
            index, at = divmod(i, RECORD)
            name, offset, width = next(f for f in FIELDS if f[1] <= at < f[1] + f[2])
            # A window of the field around the first difference; whole for the short fields.
            start = index * RECORD + max(offset, at - 10)
            end = index * RECORD + min(offset + width, at + 10)
            return "record %d (%r), field %s, byte %d of the file: %r, expected %r" % (
                index + 1,
                bytes(expected[index * RECORD : index * RECORD + 3]),
                name,
                i,
                bytes(actual[start:end]),
                bytes(expected[start:end]),
            )
    return None


def check(args):
    with open(args.demo, "rb") as f:
        demo = f.read()
    try:
        with open(args.library, "rb") as f:
            actual = f.read()
    except OSError as e:
        print("FAILED: the library was not saved: %s" % e, file=sys.stderr)
        return 1
    expected = expected_library(demo)
    difference = describe_difference(expected, actual)
    if difference:
        print("FAILED: %s" % difference, file=sys.stderr)
        return 1
    print("library: %d records, %d bytes, as expected" % (len(actual) // RECORD, len(actual)))
    return 0


# ---- the window system -----------------------------------------------------------------------------


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int),
        ("y", ctypes.c_int),
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("border_width", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong),
        ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


IS_VIEWABLE = 2


class XServer:
    """The few X calls a window manager would make for the user: is the window on the screen, and the
    close request that its close box sends. The X server runs without a window manager."""

    def __init__(self):
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [
            ctypes.c_void_p,
            ctypes.c_ulong,
            ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
            ctypes.POINTER(ctypes.c_uint),
        ]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_void_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
        x.XFlush.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise Failure("cannot open the X display")

    def viewable_windows(self, title):
        x, display = self.x, self.display
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(display, x.XDefaultRootWindow(display), root, parent, children, count):
            return []
        found = []
        for i in range(count.value):
            name = ctypes.c_void_p()
            if x.XFetchName(display, children[i], name) and name.value:
                shown = ctypes.string_at(name.value).decode("utf-8", "replace")
                x.XFree(name)
                attributes = XWindowAttributes()
                if (
                    shown.startswith(title)
                    and x.XGetWindowAttributes(display, children[i], attributes)
                    and attributes.map_state == IS_VIEWABLE
                ):
                    found.append(children[i])
        if children:
            x.XFree(children)
        return found

    def request_close(self, title):
        x, display = self.x, self.display
        windows = self.viewable_windows(title)
        if len(windows) != 1:
            raise Failure("%d windows on the screen are titled %r, one expected" % (len(windows), title))
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = windows[0]
        event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x.XSendEvent(display, windows[0], 0, 0, event):
            raise Failure("the close request could not be sent")
        x.XFlush(display)


# ---- driving through the accessibility tree ---------------------------------------------------------


class Driver:
    def __init__(self, pid, seconds):
        import pyatspi
        from gi.repository import Atspi, GLib

        self.at = pyatspi
        self.glib = GLib
        self.pid = pid
        self.seconds = seconds
        self.desktop = pyatspi.Registry.getDesktop(0)
        # Names and children change under us; ask the program every time instead of trusting a cache that
        # only its events would refresh.
        self.desktop.set_cache_mask(Atspi.Cache.NONE)
        self.app = None
        self.step = "start"
        self.xserver = XServer()

    # Polls `probe` until it gives something true; a probe may fail while windows come and go.
    def wait(self, what, probe):
        deadline = time.monotonic() + self.seconds
        last_error = None
        while True:
            try:
                found = probe()
                if found:
                    return found
            except Exception as e:  # noqa: BLE001 - any failure of a half-built tree means "not yet"
                last_error = e
            if time.monotonic() > deadline:
                reason = "timed out after %ds waiting for %s" % (self.seconds, what)
                if last_error is not None:
                    reason += " (last error: %s)" % last_error
                raise Failure(reason)
            context = self.glib.MainContext.default()
            while context.pending():
                context.iteration(False)
            time.sleep(0.05)

    def children(self, acc):
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]

    def find(self, root, role, name=None):
        at = self.at

        def match(a):
            return a is not None and a.getRole() == role and (name is None or a.name.strip() == name)

        return at.findDescendant(root, match)

    def windows(self):
        return self.children(self.app)

    def main_window(self):
        for w in self.windows():
            if w.name == WINDOW_TITLE:
                return w
        return None

    def box(self, role, title):
        for w in self.windows():
            if w.getRole() == role and w.name == title:
                return w
        return None

    def label_texts(self, root):
        at = self.at
        return [a.name for a in at.findAllDescendants(root, lambda a: a.getRole() == at.ROLE_LABEL)]

    def click(self, acc):
        e = acc.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        if e.width <= 0 or e.height <= 0:
            raise Failure("%r has no place on the screen to click" % acc.name)
        self.at.Registry.generateMouseEvent(e.x + e.width // 2, e.y + e.height // 2, self.at.MOUSE_B1C)

    def press(self, button):
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure("button %r offers no Press action (it offers %s)" % (button.name, names))
        action.doAction(names.index("Press"))

    def type(self, text, enter=False):
        for ch in text:
            self.at.Registry.generateKeyboardEvent(ord(ch), None, self.at.KEY_SYM)
        if enter:
            self.at.Registry.generateKeyboardEvent(0xFF0D, None, self.at.KEY_SYM)  # Return

    def dump(self, acc, depth=0, out=None):
        out = [] if out is None else out
        try:
            role = acc.getRoleName()
            out.append("%s%s %r" % ("  " * depth, role, acc.name))
            if role in ("table", "list") and acc.childCount > 12:
                out.append("%s  (%d children)" % ("  " * depth, acc.childCount))
                return out
            for c in self.children(acc):
                self.dump(c, depth + 1, out)
        except Exception as e:  # noqa: BLE001
            out.append("%s(unreadable: %s)" % ("  " * depth, e))
        return out

    # ---- the scenario's pieces

    def set_step(self, step):
        self.step = step
        print("step: %s" % step, flush=True)

    def find_app(self):
        for a in self.children(self.desktop):
            if a is not None and a.get_process_id() == self.pid:
                return a
        return None

    def grid(self):
        return self.find(self.main_window(), self.at.ROLE_TABLE, "Bend type setup")

    def cell(self, row, col):
        return self.grid().queryTable().getAccessibleAt(row - 1, col - 1)

    def current_label(self, code):
        text = "Currently Editing Custom Bend Type: " + code
        return lambda: text in self.label_texts(self.main_window())

    def list_codes(self):
        lst = self.find(self.main_window(), self.at.ROLE_LIST, "Bend types")
        return [c.name.strip() for c in self.children(lst)]

    def edit_cell(self, row, typed, shown):
        cell = self.wait("grid row %d, column 2" % row, lambda: self.cell(row, 2))
        self.click(cell)
        self.wait(
            "grid row %d, column 2 to become the current cell" % row,
            lambda: self.cell(row, 2).getState().contains(self.at.STATE_FOCUSED),
        )
        self.type(typed, enter=True)
        self.wait("grid row %d to show %r" % (row, shown), lambda: self.cell(row, 2).name.strip() == shown)

    def run(self):
        at = self.at
        self.set_step("the editor's window appears with the demo bend types")
        self.app = self.wait("the editor to join the accessibility bus", self.find_app)
        self.wait("the window %r" % WINDOW_TITLE, self.main_window)
        # Clicks land only once the window is on the screen.
        self.wait("the window to be on the screen", lambda: self.xserver.viewable_windows(WINDOW_TITLE))
        self.wait("the bend types %s in the list" % DEMO_CODES, lambda: self.list_codes() == DEMO_CODES)
        self.wait(
            "the label saying no bend type is edited",
            lambda: "Currently Editing Bend Type : None" in self.label_texts(self.main_window()),
        )

        self.set_step("pick %s in the list" % PICKED)
        lst = self.find(self.main_window(), at.ROLE_LIST, "Bend types")
        self.click(self.find(lst, at.ROLE_LIST_ITEM, PICKED))
        message = "Now you can Edit Bend Type File: " + PICKED
        box = self.wait(
            "the message %r" % message,
            lambda: (b := self.box(at.ROLE_ALERT, "Bend Type File")) and message in self.label_texts(b) and b,
        )
        self.press(self.find(box, at.ROLE_PUSH_BUTTON, "OK"))
        self.wait("the message to close", lambda: self.box(at.ROLE_ALERT, "Bend Type File") is None)
        self.wait("the label to name %s" % PICKED, self.current_label(PICKED))
        self.wait("grid row 2 to show the demo's BCDE", lambda: self.cell(2, 2).name.strip() == "BCDE")

        self.set_step("type %r into grid row %d" % (PICKED_EDIT[1], PICKED_EDIT[0]))
        self.edit_cell(*PICKED_EDIT)

        self.set_step("create the bend type %s" % CREATED)
        self.press(self.find(self.main_window(), at.ROLE_PUSH_BUTTON, "Create a New Bend Type"))
        prompt = "Enter the Bend Type, example: H51"
        dialog = self.wait(
            "the input box %r" % prompt,
            lambda: (d := self.box(at.ROLE_DIALOG, "Create New Bend Type")) and prompt in self.label_texts(d) and d,
        )
        entry = self.find(dialog, at.ROLE_TEXT)
        # Keys go to the window that has the keyboard, and there to the focused field.
        self.wait("the input box to be the active window", lambda: dialog.getState().contains(at.STATE_ACTIVE))
        self.wait("the input box's text field to have the focus", lambda: entry.getState().contains(at.STATE_FOCUSED))
        typed = CREATED.lower()
        self.type(typed)
        self.wait("the input box to hold %r" % typed, lambda: entry.queryText().getText(0, -1) == typed)
        self.press(self.find(dialog, at.ROLE_PUSH_BUTTON, "OK"))
        self.wait("the input box to close", lambda: self.box(at.ROLE_DIALOG, "Create New Bend Type") is None)
        self.wait("the label to name %s" % CREATED, self.current_label(CREATED))
        self.wait(
            "the list to hold %s" % CREATED, lambda: self.list_codes() == sorted(DEMO_CODES + [CREATED])
        )

        self.set_step("type %r into grid row %d of the new bend type" % (CREATED_EDIT[1], CREATED_EDIT[0]))
        self.edit_cell(*CREATED_EDIT)

        self.set_step("close the window")
        self.xserver.request_close(WINDOW_TITLE)
        self.wait("the window to close", lambda: self.find_app() is None or self.main_window() is None)


def drive(args):
    driver = Driver(args.pid, args.seconds)
    try:
        driver.run()
    except Failure as e:
        print("FAILED at step '%s': %s" % (driver.step, e), file=sys.stderr)
        if driver.app is not None:
            print("accessibility tree of the editor:\n" + "\n".join(driver.dump(driver.app)), file=sys.stderr)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    d = commands.add_parser("drive")
    d.add_argument("--pid", type=int, required=True)
    d.add_argument("--seconds", type=int, default=30)
    c = commands.add_parser("check")
    c.add_argument("--demo", required=True)
    c.add_argument("--library", required=True)
    args = parser.parse_args()
    try:
        return drive(args) if args.command == "drive" else check(args)
    except Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
