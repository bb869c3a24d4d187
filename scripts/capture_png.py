#!/usr/bin/env python3
"""Turns a tmux pane into a PNG screenshot.

Usage: capture_png.py <tmux-target> <out.png>

The pane is captured with its colours (capture-pane -e), its UTF-8 glyphs
are turned back into CP437 and its colours into the SGR codes ansilove
reads, and ansilove draws it as a DOS screen would look.
"""
import re
import subprocess
import sys

LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def to_cp437(ch):
    if ch in LOW[1:]:
        return bytes([LOW.index(ch)])
    if ch == "⌂":
        return b"\x7f"
    try:
        return ch.encode("cp437")
    except UnicodeEncodeError:
        return b"?"


def sgr(params):
    out = []
    nums = [int(p) if p else 0 for p in params.split(";")]
    i = 0
    while i < len(nums):
        n = nums[i]
        if n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
            idx = nums[i + 2]
            base = 30 if n == 38 else 40
            if idx < 8:
                out.append(str(base + idx))
            elif idx < 16:
                out += ["1", str(base + idx - 8)] if n == 38 else [str(base + idx - 8)]
            i += 3
            continue
        if 90 <= n <= 97:
            out += ["1", str(n - 60)]
        elif 100 <= n <= 107:
            out.append(str(n - 60))
        elif n in (0, 1, 5, 7) or 30 <= n <= 37 or 40 <= n <= 47:
            out.append(str(n))
        elif n in (39, 49):
            out.append("37" if n == 39 else "40")
        elif n == 22:
            out += ["0"]
        i += 1
    return b"\x1b[" + ";".join(out).encode() + b"m" if out else b""


def main():
    target, png = sys.argv[1], sys.argv[2]
    text = subprocess.run(["tmux", "capture-pane", "-p", "-e", "-t", target],
                          check=True, capture_output=True, text=True).stdout
    data = bytearray()
    for row, line in enumerate(text.split("\n")[:25]):
        data += b"\x1b[%d;1H" % (row + 1)
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                data += sgr(part[2:-1])
            else:
                for ch in part:
                    data += to_cp437(ch)
    ans = png + ".ans"
    with open(ans, "wb") as f:
        f.write(bytes(data))
    subprocess.run(["ansilove", "-q", "-c", "80", "-o", png, ans], check=True)


if __name__ == "__main__":
    main()
