#!/usr/bin/env python3
"""Writes the man pages zbx(1) and zbx-profiles(1) and the README's option,
key and command tables from one source: docs/man/*.options, *.keys,
*.commands and the page templates docs/man/*.1.in.

  gen_man.py --out DIR [--version V]   write DIR/zbx.1(.gz), zbx-profiles.1(.gz)
  gen_man.py --check-readme README.md  exit 1 when the README's tables differ
  gen_man.py --update-readme README.md rewrite the README's tables
"""
import argparse
import difflib
import gzip
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAN = os.path.join(ROOT, "docs", "man")


def rows(name):
    """The `left | right` rows of a data file, comments and blanks left out."""
    out = []
    with open(os.path.join(MAN, name), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if " | " not in line:
                sys.exit(f"{name}:{number}: expected 'left | right'")
            left, right = line.split(" | ", 1)
            out.append((left.strip(), right.strip()))
    return out


def roff_text(text):
    """Plain text with `code` for roff: escapes first, then bold code."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def roff_form(form):
    """-C x: the option bold, its value italic."""
    parts = form.split(" ")
    out = "\\fB" + roff_text(parts[0]) + "\\fR"
    for value in parts[1:]:
        out += " \\fI" + roff_text(value) + "\\fR"
    return out


def roff_list(items, split_forms):
    out = []
    for left, right in items:
        forms = left.split(", ") if split_forms else [left]
        out.append(".TP")
        out.append(", ".join(roff_form(f) for f in forms))
        out.append(roff_text(right))
    return "\n".join(out)


def md_cell(left):
    return ", ".join(f"`{f}`" for f in left.split(", "))


def md_table(head, items, split_forms=True):
    lines = [f"| {head[0]} | {head[1]} |", "|---|---|"]
    for left, right in items:
        lines.append(f"| {md_cell(left) if split_forms else '`' + left + '`'} "
                     f"| {right} |")
    return "\n".join(lines)


def readme_blocks():
    return {
        "options": md_table(("Option", "Meaning"), rows("zbx.options")),
        "keys": md_table(("Key", "Action"), rows("zbx.keys")),
        "profiles": md_table(("Command", "What it does"),
                             rows("zbx-profiles.commands"), split_forms=False),
    }


def page(template, version):
    with open(os.path.join(MAN, template), encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@VERSION@", version)
    text = text.replace("@OPTIONS@", roff_list(rows("zbx.options"), True))
    text = text.replace("@KEYS@", roff_list(rows("zbx.keys"), True))
    text = text.replace("@COMMANDS@",
                        roff_list(rows("zbx-profiles.commands"), False))
    return text


BLOCK = re.compile(r"(<!-- generated: (\w+) \(scripts/gen_man\.py\) -->\n)"
                   r"(.*?)(<!-- end generated -->)", re.S)


def rewrite_readme(text):
    blocks = readme_blocks()
    seen = set()

    def fill(match):
        seen.add(match.group(2))
        return match.group(1) + blocks[match.group(2)] + "\n" + match.group(4)

    out = BLOCK.sub(fill, text)
    missing = set(blocks) - seen
    if missing:
        sys.exit("README.md has no generated block for: " + ", ".join(sorted(missing)))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out")
    parser.add_argument("--version", default="1.32")
    parser.add_argument("--check-readme")
    parser.add_argument("--update-readme")
    args = parser.parse_args()
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        for name in ("zbx.1", "zbx-profiles.1"):
            text = page(name + ".in", args.version).encode("utf-8")
            with open(os.path.join(args.out, name), "wb") as f:
                f.write(text)
            # -n: no name or time in the header, so builds are reproducible.
            with open(os.path.join(args.out, name + ".gz"), "wb") as raw:
                with gzip.GzipFile(filename="", mode="wb", fileobj=raw,
                                   mtime=0, compresslevel=9) as gz:
                    gz.write(text)
    for path, update in ((args.check_readme, False), (args.update_readme, True)):
        if not path:
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        wanted = rewrite_readme(text)
        if update:
            with open(path, "w", encoding="utf-8") as f:
                f.write(wanted)
        elif wanted != text:
            sys.stdout.writelines(difflib.unified_diff(
                text.splitlines(True), wanted.splitlines(True),
                path, "generated from docs/man"))
            print(f"{path}: tables differ from docs/man; run "
                  f"scripts/gen_man.py --update-readme {path}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
