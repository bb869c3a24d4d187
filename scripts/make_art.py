#!/usr/bin/env python3
"""Writes the door's screen files (assets/*.ans): CP437 art with ANSI colour.

Every file positions the cursor with CUP (ESC[row;colH) instead of line
feeds, so a screen file never trips the kit's page pause, and nothing is
written in column 80, so terminals that wrap late and terminals that wrap at
once show the same screen. The profile screen leaves the name bar (row 1,
columns 27-51) and the line bars (rows 2-17, columns 23-70) to the program.

Run: python3 scripts/make_art.py [output-dir]   (default: assets/)
     python3 scripts/make_art.py --from-capture pane.txt out.ans
       (a `tmux capture-pane -e -p` dump as ANSI for ansilove, for docs)
"""

import os
import random
import sys

ROWS = 24
COLS = 79  # column 80 is never written

# PC colour index -> ANSI SGR colour number (ECMA-48 8.3.117: 30-37, 40-47).
PC_TO_SGR = [0, 4, 2, 6, 1, 5, 3, 7]

BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARK, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)

FULL, TOP, BOTTOM = "\u2588", "\u2580", "\u2584"
SHADE1, SHADE2, SHADE3 = "\u2591", "\u2592", "\u2593"


def cp437(code):
    return bytes([code]).decode("cp437")


DOT, BULLET, SQUARE = cp437(0xFA), cp437(0xF9), cp437(0xFE)
LAQUO, RAQUO, WAVES = cp437(0xAE), cp437(0xAF), cp437(0xF7)

FONT = {
    "A": [".###.", "#...#", "#####", "#...#", "#...#"],
    "B": ["####.", "#...#", "####.", "#...#", "####."],
    "E": ["#####", "#....", "####.", "#....", "#####"],
    "F": ["#####", "#....", "####.", "#....", "#...."],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "L": ["#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "####.", "#....", "#...."],
    "R": ["####.", "#...#", "####.", "#..#.", "#...#"],
    "S": [".####", "#....", ".###.", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "Y": ["#...#", ".#.#.", "..#..", "..#..", "..#.."],
    "Z": ["#####", "...#.", "..#..", ".#...", "#####"],
    " ": ["..", "..", "..", "..", ".."],
}


class Canvas:
    """Cells of one screen file; a cell never set is left as it was."""

    def __init__(self):
        self.cells = {}

    def put(self, row, col, ch, fg, bg=BLACK):
        assert 1 <= row <= ROWS and 1 <= col <= COLS, (row, col, ch)
        assert 0 <= fg <= 15 and 0 <= bg <= 7
        self.cells[(row, col)] = (ch, fg, bg)

    def text(self, row, col, s, fg, bg=BLACK):
        for k, ch in enumerate(s):
            self.put(row, col + k, ch, fg, bg)
        return col + len(s)

    def center(self, row, s, fg, bg=BLACK, left=1, right=COLS):
        col = left + (right - left + 1 - len(s)) // 2
        return self.text(row, col, s, fg, bg)

    def fill(self, top, left, bottom, right, ch, fg, bg=BLACK):
        for row in range(top, bottom + 1):
            for col in range(left, right + 1):
                self.put(row, col, ch, fg, bg)

    def box(self, top, left, bottom, right, fg, bg=BLACK, double=False):
        h, v, corners = ("\u2550", "\u2551", "\u2554\u2557\u255a\u255d") \
            if double else ("\u2500", "\u2502", "\u250c\u2510\u2514\u2518")
        for col in range(left + 1, right):
            self.put(top, col, h, fg, bg)
            self.put(bottom, col, h, fg, bg)
        for row in range(top + 1, bottom):
            self.put(row, left, v, fg, bg)
            self.put(row, right, v, fg, bg)
        self.put(top, left, corners[0], fg, bg)
        self.put(top, right, corners[1], fg, bg)
        self.put(bottom, left, corners[2], fg, bg)
        self.put(bottom, right, corners[3], fg, bg)

    def free(self, row, col):
        return (row, col) not in self.cells

    def stars(self, seed, count, top, left, bottom, right, avoid=()):
        rnd = random.Random(seed)
        glyphs = [(".", DARK), (".", GREY), (DOT, GREY), (DOT, WHITE),
                  (BULLET, LCYAN), (".", WHITE), ("+", DARK), (BULLET, GREY), ("*", WHITE)]
        placed = 0
        for _ in range(count * 200):  # a crowded area just gets fewer
            if placed == count:
                break
            row = rnd.randint(top, bottom)
            col = rnd.randint(left, right)
            if any(not self.free(r, k) for r in (row - 1, row, row + 1)
                   for k in (col - 1, col, col + 1)
                   if 1 <= r <= ROWS and 1 <= k <= COLS):
                continue
            if any(t <= row <= b and l <= col <= r for t, l, b, r in avoid):
                continue
            ch, fg = rnd.choice(glyphs)
            self.put(row, col, ch, fg)
            placed += 1

    def big_text(self, row, col, word, colors, shadow=None):
        """5-row block letters; colors[k] colours pixel row k."""
        for letter in word:
            glyph = FONT[letter]
            for dy, line in enumerate(glyph):
                for dx, bit in enumerate(line):
                    if bit != "#":
                        continue
                    if shadow is not None and self.free(row + dy + 1,
                                                        col + dx + 1):
                        self.put(row + dy + 1, col + dx + 1, SHADE1, shadow)
                    self.put(row + dy, col + dx, FULL, colors[dy])
            # a shadow cell under a later letter's pixel is overwritten above
            col += len(glyph[0]) + 1
        return col

    def half_text(self, row, col, word, fg, bg=BLACK):
        """5-pixel letters in three rows of half blocks."""
        for letter in word:
            glyph = FONT[letter] + ["." * len(FONT[letter][0])]
            for dy in range(3):
                for dx in range(len(glyph[0])):
                    up = glyph[2 * dy][dx] == "#"
                    down = glyph[2 * dy + 1][dx] == "#"
                    ch = FULL if up and down else TOP if up else \
                        BOTTOM if down else None
                    if ch:
                        self.put(row + dy, col + dx, ch, fg, bg)
                    elif bg != BLACK:
                        self.put(row + dy, col + dx, " ", fg, bg)
            if bg != BLACK:
                for dy in range(3):
                    self.put(row + dy, col + len(glyph[0]), " ", fg, bg)
            col += len(glyph[0]) + 1
        return col

    def encode(self, clear):
        """The ANSI bytes: CUP per row, SGR only where the colour changes.

        clear: start with a reset and ED 2 (ECMA-48 8.3.39) and leave out
        cells that are blank on black; otherwise every set cell is sent.
        """
        out = bytearray(b"\x1b[0m")
        attr = (GREY, BLACK)
        if clear:
            out += b"\x1b[2J"
        cursor = None
        for row in range(1, ROWS + 1):
            cols = sorted(c for (r, c) in self.cells if r == row)
            for col in cols:
                ch, fg, bg = self.cells[(row, col)]
                if clear and ch == " " and bg == BLACK:
                    continue
                if cursor != (row, col):
                    gap = col - cursor[1] if cursor and cursor[0] == row else 0
                    if 0 < gap <= 4 and attr[1] == BLACK:
                        out += b" " * gap  # cheaper than a cursor move
                    elif gap > 0:
                        out += b"\x1b[%dC" % gap  # CUF, ECMA-48 8.3.20
                    else:
                        out += b"\x1b[%d;%dH" % (row, col)  # CUP, 8.3.21
                out += sgr(attr, (fg, bg))
                attr = (fg, bg)
                out += ch.encode("cp437")
                cursor = (row, col + 1)
        out += b"\x1b[0m"
        assert b"\n" not in out and b"\x1a" not in out
        return bytes(out)


def sgr(old, new):
    """SGR (ECMA-48 8.3.117) from attribute `old` to `new`: the fewest
    parameters, with a reset only when bold must go off."""
    if old == new:
        return b""
    (ofg, obg), (nfg, nbg) = old, new
    params = []
    if ofg >= 8 and nfg < 8:
        params.append("0")
        ofg, obg = GREY, BLACK
    if nfg >= 8 and ofg < 8:
        params.append("1")
    if nfg % 8 != ofg % 8:
        params.append(str(30 + PC_TO_SGR[nfg % 8]))
    if nbg != obg:
        params.append(str(40 + PC_TO_SGR[nbg]))
    return b"\x1b[" + ";".join(params).encode() + b"m" if params else b""


# Shading steps from the lit limb to the night side: (glyph, fg, bg).
PLANET_SHADES = {
    "ice": [(FULL, LCYAN, BLACK), (SHADE3, LCYAN, CYAN), (SHADE1, LCYAN, CYAN),
            (FULL, CYAN, BLACK), (SHADE2, CYAN, BLUE), (FULL, BLUE, BLACK),
            (SHADE2, BLUE, BLACK), (SHADE1, BLUE, BLACK)],
    "rock": [(FULL, WHITE, BLACK), (SHADE3, WHITE, GREY), (FULL, GREY, BLACK),
             (SHADE2, GREY, BLACK), (SHADE1, GREY, BLACK),
             (SHADE1, DARK, BLACK)],
    "ember": [(FULL, YELLOW, BLACK), (SHADE2, YELLOW, RED), (FULL, RED, BLACK),
              (SHADE2, RED, BLACK), (SHADE1, RED, BLACK)],
}


def planet(c, cy2, cx, radius, shades, ring=None):
    """A disc lit from the upper left. The centre is given in half rows
    (cy2) so the limb can be drawn with half blocks; cells are about twice
    as tall as wide, so the radius in columns is twice that in half rows."""
    steps = PLANET_SHADES[shades]

    def inside(col, half_row):
        dx = (col + 0.5 - cx) / radius
        dy = (half_row + 0.5 - cy2) / radius
        return dx * dx + dy * dy <= 1.0

    def shade(col, half_row):
        dx = (col + 0.5 - cx) / radius
        dy = (half_row + 0.5 - cy2) / radius
        dz = max(0.0, 1.0 - dx * dx - dy * dy) ** 0.5
        lit = -0.7 * dx - 0.45 * dy + 0.55 * dz
        k = int((1.0 - max(-1.0, min(1.0, lit))) / 2.0 * len(steps) * 1.45)
        return steps[max(0, min(len(steps) - 1, k))]

    for row in range(1, ROWS + 1):
        for col in range(1, COLS + 1):
            top = inside(col, 2 * (row - 1))
            bottom = inside(col, 2 * (row - 1) + 1)
            if top and bottom:
                c.put(row, col, *shade(col, 2 * (row - 1)))
            elif top or bottom:
                half = 2 * (row - 1) + (0 if top else 1)
                _, fg, _ = shade(col, half)
                c.put(row, col, TOP if top else BOTTOM, fg)
    if ring:
        fg, back_fg, spread, lean = ring
        for col in range(int(cx - spread), int(cx + spread) + 1):
            t = (col + 0.5 - cx) / spread
            if abs(t) > 1.0 or not 1 <= col <= COLS:
                continue
            off = 0.22 * spread * (1 - t * t) ** 0.5
            for half, front in ((cy2 + lean * t * spread * 0.12 + off, True),
                                (cy2 + lean * t * spread * 0.12 - off, False)):
                h = int(half)
                row = h // 2 + 1
                if not 1 <= row <= ROWS:
                    continue
                if not front and inside(col, h):
                    continue  # the far side of the ring is behind the disc
                glyph = TOP if h % 2 == 0 else BOTTOM
                # Over the disc, the ring's other half shows the disc.
                under = c.cells.get((row, col))
                bg = under[1] % 8 if under and inside(col, h ^ 1) else BLACK
                c.put(row, col, glyph, fg if front else back_fg, bg)


def ship(c, row, col):
    """A small fighter flying right, three rows tall, exhaust on the left."""
    c.text(row, col + 3, BOTTOM + TOP * 3 + BOTTOM, GREY)
    c.text(row + 1, col, WAVES + WAVES, YELLOW)
    c.text(row + 1, col + 2, "\u2590" + FULL * 6, WHITE)
    c.text(row + 1, col + 6, TOP, LCYAN, GREY)
    c.text(row + 1, col + 9, TOP * 2 + BOTTOM, GREY)
    c.text(row + 2, col + 3, TOP + BOTTOM * 3 + TOP, GREY)


def horizon(c, seed, top):
    """A cratered moon surface from row `top` down to row 23."""
    rnd = random.Random(seed)
    height, run = 1, 0
    for col in range(1, COLS + 1):
        if run == 0:
            height = max(0, min(2, height + rnd.choice([-1, 1])))
            run = rnd.randint(3, 9)
        run -= 1
        first = top + 2 - height
        c.put(first, col, BOTTOM, DARK)
        for row in range(first + 1, 24):
            c.put(row, col, SHADE1 if row < 23 else SHADE2, DARK)


def title_screen():
    c = Canvas()
    planet(c, 13, 67.5, 9, "ice", ring=(LMAGENTA, MAGENTA, 15, -1))
    planet(c, 33, 9.5, 3, "ember")
    c.big_text(3, 3, "ZEMBRAYL", [WHITE, YELLOW, YELLOW, BROWN, BROWN],
               shadow=DARK)
    c.half_text(9, 5, "PROFILE", LMAGENTA)
    # The door's name, framed.
    name = "Zembrayl 32 bit IGM - Profile"
    c.text(13, 5, "\u2500\u2500\u2524 ", BLUE)
    end = c.text(13, 9, name, WHITE)
    c.text(13, end, " \u251c\u2500\u2500", BLUE)
    c.text(14, 9, "an in-game module for the pilots of Zembrayl", CYAN)
    ship(c, 16, 52)
    c.text(17, 34, DOT + " " + DOT + " " + BULLET + " " + BULLET + "  "
           + "\u2500" * 4, DARK)
    c.text(17, 48, "\u2500\u2500", BLUE)
    horizon(c, 11, 20)
    c.text(19, 19, "Read the pilots' profiles " + DOT + " write your own",
           LCYAN)
    c.text(23, 28, " press any key to enter ", YELLOW, BLUE)
    c.stars(5, 55, 1, 1, 20, COLS,
            avoid=[(2, 2, 8, 52), (9, 4, 11, 46), (13, 4, 14, 56),
                   (16, 33, 18, 64), (19, 18, 19, 63)])
    return c.encode(clear=True)


def key(c, row, col, label, text):
    col = c.text(row, col, label, YELLOW)
    return c.text(row, col + 1, text, GREY)


def profile_screen():
    c = Canvas()
    # Row 1: heading left of the name bar, tag right of it. Columns 52-57
    # stay black: a long name runs on into them.
    c.text(1, 1, SHADE1 + SHADE2 + SHADE3, BLUE)
    c.text(1, 5, "ZEMBRAYL", LCYAN)
    c.text(1, 14, "pilot", CYAN)
    c.text(1, 20, "name", DARK)
    c.text(1, 25, "\u2590", MAGENTA)
    c.text(1, 59, "profile registry", CYAN)
    c.text(1, 76, SHADE3 + SHADE2 + SHADE1, BLUE)
    # The bars start out blank in their own colours, so a new profile in the
    # editor shows where its lines go.
    c.fill(1, 27, 1, 51, " ", YELLOW, MAGENTA)
    for row in range(2, 18):
        c.fill(row, 23, row, 70, " ", WHITE, CYAN if row % 2 == 0 else GREY)
        c.text(row, 19, "%2d" % (row - 1), DARK if row % 2 else CYAN)
    # Left panel: a small world and its moon.
    c.box(2, 1, 17, 17, BLUE)
    planet(c, 13, 8.5, 5, "ice")
    c.text(12, 3, "\u2500" * 13, BLUE)
    c.center(13, "browse the", CYAN, left=2, right=16)
    c.center(14, "pilots of", CYAN, left=2, right=16)
    c.center(15, "the sector", CYAN, left=2, right=16)
    c.stars(3, 8, 3, 2, 11, 16, avoid=[(4, 3, 10, 14), (2, 12, 5, 16)])
    # Right panel: a column of stars and a distant comet.
    c.box(2, 72, 17, 78, BLUE)
    c.text(4, 76, DOT, GREY)
    c.text(5, 74, "*", WHITE)
    c.text(6, 73, DOT, DARK)
    c.text(7, 75, BULLET, LCYAN)
    c.text(9, 73, DOT + DOT + BULLET, CYAN)
    c.put(9, 76, SQUARE, WHITE)
    c.text(12, 74, "+", DARK)
    c.text(14, 76, DOT, GREY)
    c.text(15, 73, BULLET, WHITE)
    # Row 18: the editor's prompt line; a quiet divider until then.
    c.text(18, 1, "\u2500" * 17, BLUE)
    c.text(18, 23, DOT * 3, DARK)
    c.text(18, 68, DOT * 3, DARK)
    c.text(18, 72, "\u2500" * 7, BLUE)
    # Key help.
    c.box(19, 1, 23, 78, BLUE)
    c.text(19, 4, " keys ", CYAN)
    key(c, 20, 6, LAQUO + " " + RAQUO, "arrows or Ctrl-S / Ctrl-D")
    c.text(20, 47, "browse the pilots' profiles", CYAN)
    key(c, 21, 8, "C", "write or rewrite your own profile")
    key(c, 21, 47, "?", "help")
    key(c, 21, 57, "Q", "quit to the game")
    c.text(22, 6, "any other key shows this start page again", DARK)
    return c.encode(clear=True)


def help_screen():
    c = Canvas()
    c.box(1, 1, 23, 78, BLUE, double=True)
    c.text(1, 4, " " + RAQUO + " help: what every key does ", LCYAN)
    sections = [
        (3, "ON THE PROFILE SCREEN", [
            ("Right arrow, Ctrl-D", "the next pilot's profile"),
            ("Left arrow, Ctrl-S", "the profile before"),
            ("?", "this help"),
            ("C", "write or rewrite your profile"),
            ("Q", "back to the game"),
            ("any other key", "the start page and the sample"),
        ]),
        (11, "IN THE EDITOR", [
            ("Left / Right arrow", "move the marker a line up or down"),
            ("any other key", "clears the marked line for typing"),
            ("", "(that key itself is not typed in)"),
            ("Enter", "stores the line and moves on"),
            ("Backspace", "takes back the last character"),
            ("Q", "saves your profile and leaves"),
        ]),
    ]
    for top, title, rows in sections:
        c.text(top, 4, title, YELLOW)
        for n, (k, what) in enumerate(rows):
            c.text(top + 1 + n, 6, k, WHITE)
            c.text(top + 1 + n, 27, what, GREY)
    c.text(18, 6, "A line holds up to 47 characters. There is no undo: what",
           CYAN)
    c.text(19, 6, "you type is kept, and saved when you press Q.", CYAN)
    end = c.text(20, 4, "COLOURS", YELLOW)
    c.text(20, end + 2, "colour words between two backquotes colour what "
           "follows:", GREY)
    end = c.text(21, 6, "`bright red`", WHITE)
    end = c.text(21, end, " gives ", GREY)
    end = c.text(21, end, "this", LRED)
    end = c.text(21, end, ",  ", GREY)
    end = c.text(21, end, "`yellow on blue`", WHITE)
    end = c.text(21, end, " gives ", GREY)
    c.text(21, end, "this", BROWN, BLUE)
    c.text(22, 6, "black blue green cyan red magenta yellow white, "
           "bright, flashing", DARK)
    c.text(23, 60, " press any key ", YELLOW)
    planet(c, 11, 70.5, 5, "ice", ring=(LMAGENTA, MAGENTA, 8, -1))
    ship(c, 13, 63)
    for row, col, ch, fg in [(2, 63, DOT, GREY), (3, 76, "*", WHITE),
                             (10, 62, BULLET, LCYAN), (10, 76, DOT, DARK),
                             (16, 74, DOT, GREY), (17, 66, "+", DARK)]:
        if c.free(row, col):
            c.put(row, col, ch, fg)
    return c.encode(clear=True)


def registry_card():
    """Stands in for the sample profile: covers the name bar and all line
    bars, so nothing of the profile shown before is left behind."""
    c = Canvas()
    c.fill(1, 27, 1, 51, " ", YELLOW, MAGENTA)
    c.center(1, LAQUO + " the pilot registry " + RAQUO, YELLOW, MAGENTA, 27, 51)
    c.fill(2, 23, 17, 70, " ", GREY, BLUE)
    c.box(2, 23, 17, 70, CYAN, BLUE)
    c.half_text(4, 30, "PILOTS", YELLOW, BLUE)
    c.center(8, "of the Zembrayl sector", LCYAN, BLUE, 24, 69)
    c.center(10, "Every pilot may leave a profile here.", WHITE, BLUE, 24, 69)
    c.center(12, LAQUO + " " + RAQUO + "  arrows   browse the profiles", GREY, BLUE,
             24, 69)
    c.center(13, "C  write your own       ?  help", GREY, BLUE, 24, 69)
    c.center(14, "Q  back to the game", GREY, BLUE, 24, 69)
    rnd = random.Random(4)
    for _ in range(14):
        row, col = rnd.choice([3, 7, 9, 11, 15, 16]), rnd.randint(24, 69)
        if all(c.cells[(row, k)][0] == " " for k in (col - 1, col, col + 1)):
            c.put(row, col, rnd.choice("." + DOT + BULLET),
                  rnd.choice([LCYAN, GREY, WHITE]), BLUE)
    return c.encode(clear=False)


def prompt_line(label, label_bg, parts):
    c = Canvas()
    col = c.text(18, 1, " %s " % label, BLACK, label_bg)
    col = c.text(18, col, "\u258c", label_bg)
    col += 1
    for text, fg in parts:
        col = c.text(18, col, text, fg)
    c.fill(18, col, 18, COLS, " ", GREY)
    return c.encode(clear=False)


def edit_prompt():
    return prompt_line("EDIT", CYAN, [
        (LAQUO + " " + RAQUO, YELLOW), (" pick a line  ", GREY),
        ("any key", YELLOW), (" retypes it  ", GREY),
        ("Enter", YELLOW), (" stores  ", GREY),
        ("Q", YELLOW), (" saves & leaves", GREY)])


def saved_prompt():
    return prompt_line("SAVED", GREEN, [
        ("Your profile is stored.  ", LGREEN),
        (LAQUO + " " + RAQUO, YELLOW), (" browse  ", GREY),
        ("C", YELLOW), (" edit again  ", GREY),
        ("?", YELLOW), (" help  ", GREY),
        ("Q", YELLOW), (" quit", GREY)])


def from_capture(text):
    """A `tmux capture-pane -e` dump (UTF-8, xterm SGR) as ANSI-BBS bytes in
    CP437, one CUP per row, so ansilove can render what the console showed."""
    out = bytearray(b"\x1b[0m\x1b[2J")
    fg, bg = GREY, BLACK
    attr = None
    for row, line in enumerate(text.split("\n")[:25], start=1):
        out += b"\x1b[%d;1H" % row
        k = 0
        while k < len(line):
            if line.startswith("\x1b[", k):
                end = line.index("m", k)
                codes = [int(p) if p else 0 for p in line[k + 2:end].split(";")]
                j = 0
                while j < len(codes):
                    n = codes[j]
                    if n == 0:
                        fg, bg = GREY, BLACK
                    elif n in (38, 48):  # 256-colour forms: index < 16 only
                        index = codes[j + 2] if codes[j + 1] == 5 else 7
                        j += 2
                        pc = PC_TO_SGR[index % 8] + (8 if index >= 8 else 0)
                        if n == 38:
                            fg = pc
                        else:
                            bg = pc % 8
                    elif 30 <= n <= 37:
                        fg = PC_TO_SGR[n - 30] + (fg & 8)
                    elif 90 <= n <= 97:
                        fg = PC_TO_SGR[n - 90] + 8
                    elif 40 <= n <= 47:
                        bg = PC_TO_SGR[n - 40]
                    elif 100 <= n <= 107:
                        bg = PC_TO_SGR[n - 100]
                    elif n == 1:
                        fg |= 8
                    elif n == 22:
                        fg &= 7
                    elif n == 39:
                        fg = GREY
                    elif n == 49:
                        bg = BLACK
                    j += 1
                k = end + 1
                continue
            if attr != (fg, bg):
                out += sgr(attr or (-1, -1), (fg, bg)) if attr else \
                    b"\x1b[0;%s%d;%dm" % (b"1;" if fg >= 8 else b"",
                                          30 + PC_TO_SGR[fg % 8],
                                          40 + PC_TO_SGR[bg])
                attr = (fg, bg)
            out += line[k].encode("cp437", errors="replace")
            k += 1
    out += b"\x1b[0m"
    return bytes(out)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--from-capture":
        with open(sys.argv[2], encoding="utf-8") as f:
            data = from_capture(f.read())
        with open(sys.argv[3], "wb") as f:
            f.write(data)
        return
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets")
    files = {
        "propen.ans": title_screen(),
        "profile.ans": profile_screen(),
        "prhelp.ans": help_screen(),
        "pr.ans": registry_card(),
        "prline.ans": edit_prompt(),
        "prline2.ans": saved_prompt(),
    }
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("%-12s %5d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
