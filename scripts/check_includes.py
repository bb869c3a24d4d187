#!/usr/bin/env python3
"""Checks every quoted #include of the door's sources against layers.txt.

A file belongs to the longest folder of layers.txt that holds it; it may
include headers of its own folder, of kit/include (by bare name) and of the
folders its row lists. Tests may include anything in the tree. Includes are
written from the top of the tree ("kit/screen/cp437.h") or, for kit/include,
by bare name; a path with "." or ".." is refused, as is one naming a file
that is not there.

It also checks docs/code-map.md: every file git knows (tracked, or new and
not ignored) must be named in the section of its folder ("## kit/screen/",
"## top level"). Under tests/, test, fuzz and bench sources and the fixture
data are covered by the line of their folder in the "## tests/" section;
helpers and build files there need a line of their own, and every line
must name files that exist.

It also checks that the code has no circle: taking a header and its source
as one unit, no unit may reach itself through #include lines, except the
written browser <-> editor mutual call (ALLOWED_CIRCLES). And that the
README's layout block lists the folders of layers.txt in its order.

Exits 1 and lists every offending line, circle and missing file.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = ('.h', '.cc')


def read_layers(path):
    layers = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            head, _, allowed = line.partition(':')
            parts = head.split()
            if len(parts) != 2:
                sys.exit(f'layers.txt:{number}: want "<folder> <target>: ..."')
            layers[parts[0]] = set(allowed.split())
    for folder, allowed in layers.items():
        for other in allowed:
            if other not in layers:
                sys.exit(f'layers.txt: {folder} lists unknown folder {other}')
    return layers


def folder_of(relpath, layers):
    best = None
    for folder in layers:
        if relpath.startswith(folder + '/') and (
                best is None or len(folder) > len(best)):
            best = folder
    return best


MAP_ENTRY = re.compile(r'^- (`[^`]+`(?:, `[^`]+`)*) — ')
# Under tests/: files covered by their top folder's line in "## tests/".
TEST_BULK = re.compile(
    r'^tests/[^/]+/(?:.*_(?:test|fuzz|bench)\.cc|dropfiles/.*|'
    r'(?:corpus|dict|regressions)/.*)$')


def read_code_map(path):
    """The names each section of the map lists, by section folder."""
    sections = {}
    section = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('## '):
                title = line[3:].strip()
                section = '' if title == 'top level' else title.rstrip('/')
                sections.setdefault(section, set())
                continue
            m = MAP_ENTRY.match(line)
            if m and section is not None:
                sections[section].update(re.findall(r'`([^`]+)`', m.group(1)))
    return sections


def known_files():
    out = subprocess.run(
        ['git', 'ls-files', '--cached', '--others', '--exclude-standard'],
        cwd=ROOT, capture_output=True, text=True, check=True).stdout
    return sorted(f for f in out.splitlines()
                  if os.path.isfile(os.path.join(ROOT, f)))


def missing_from_map():
    sections = read_code_map(os.path.join(ROOT, 'docs/code-map.md'))
    missing = []
    # An entry may name a file below its section's folder ("package/x.sh").
    listed = {os.path.join(folder, name)
              for folder, names in sections.items() for name in names}
    for rel in known_files():
        if rel in listed:
            continue
        if TEST_BULK.match(rel):
            top = rel.split('/')[1] + '/'
            if top in sections.get('tests', ()):
                continue
        missing.append(f'{rel}: not in docs/code-map.md')
    for path in sorted(listed):
        if not os.path.exists(os.path.join(ROOT, path)):
            missing.append(f'docs/code-map.md: {path} does not exist')
    return missing


# Circles the written behaviour asks for: display_and_change (browser) runs
# the editor's input_and_move, which calls display_and_change back to view
# the profile as left, one level deep.
ALLOWED_CIRCLES = [{'screens/browser', 'screens/editor'}]


def include_circles(layers):
    """Each circle of units (a header and its source), as a sorted list."""
    tops = {folder.split('/')[0] for folder in layers}
    units = {}
    for path in known_files():
        if path.split('/')[0] in tops and path.endswith(SOURCES):
            units.setdefault(os.path.splitext(path)[0], []).append(path)
    edges = {}
    for unit, paths in units.items():
        edges[unit] = set()
        for path in paths:
            with open(os.path.join(ROOT, path), encoding='utf-8',
                      errors='replace') as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if '/' not in target:
                        target = 'kit/include/' + target
                    other = os.path.splitext(target)[0]
                    if other != unit and other in units:
                        edges[unit].add(other)
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, circles = {}, {}, set(), [], []
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            unit, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                elif child in on_stack:
                    low[unit] = min(low[unit], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[unit])
            if low[unit] == index[unit]:
                circle = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    circle.append(member)
                    if member == unit:
                        break
                if len(circle) > 1:
                    circles.append(sorted(circle))
    return circles


def readme_layout_errors(layers):
    """The README's layout block against layers.txt's order."""
    with open(os.path.join(ROOT, 'README.md'), encoding='utf-8') as f:
        text = f.read()
    head = '## How the code is laid out\n\n```\n'
    start = text.find(head)
    if start < 0:
        return ['README.md: no "How the code is laid out" block']
    block = text[start + len(head):text.find('```', start + len(head))]
    listed = []
    for line in block.split('\n'):
        if not line.strip():
            break  # the code's folders end at the first empty line
        if not line.startswith(' '):
            listed.append(line.split()[0].rstrip('/'))
    want = [folder for folder in layers]
    if listed != want:
        return ['README.md: the layout block lists ' + ' '.join(listed) +
                '; layers.txt has ' + ' '.join(want)]
    return []


def main():
    layers = read_layers(os.path.join(ROOT, 'layers.txt'))
    tops = {folder.split('/')[0] for folder in layers} | {'tests'}
    errors = []
    for top in sorted(tops):
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, ROOT)
                is_test = rel.startswith('tests/')
                here = None if is_test else folder_of(rel, layers)
                if not is_test and here is None:
                    errors.append(f'{rel}: in no folder of layers.txt')
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        where = f'{rel}:{number}: "{target}"'
                        if any(p in ('.', '..') for p in target.split('/')):
                            errors.append(f'{where}: relative path')
                            continue
                        if '/' not in target:
                            if os.path.isfile(os.path.join(ROOT, 'kit/include',
                                                           target)):
                                continue  # the kit's public headers
                            if is_test or here != 'kit/include':
                                # Not ours (gtest and the like), unless the
                                # tree has a file of that name nearby.
                                if not os.path.isfile(os.path.join(dirpath,
                                                                   target)):
                                    continue
                            errors.append(f'{where}: write the path from the '
                                          'top of the tree')
                            continue
                        if target.split('/')[0] not in tops:
                            continue  # a library's header, e.g. gtest/gtest.h
                        if not os.path.isfile(os.path.join(ROOT, target)):
                            errors.append(f'{where}: no such file')
                            continue
                        if is_test:
                            continue
                        there = folder_of(target, layers)
                        if there == here or there in layers[here]:
                            continue
                        errors.append(f'{where}: {here} may not include '
                                      f'{there or "that folder"}')
    missing = missing_from_map()
    for circle in include_circles(layers):
        if set(circle) not in ALLOWED_CIRCLES:
            errors.append('include circle among: ' + ', '.join(circle))
    errors += readme_layout_errors(layers)
    for e in errors + missing:
        print(e)
    if errors:
        print(f'check_includes: {len(errors)} include(s) break layers.txt, '
              'close a circle or leave the README out of step',
              file=sys.stderr)
    if missing:
        print(f'check_includes: docs/code-map.md is {len(missing)} line(s) '
              'out of step with the tree', file=sys.stderr)
    return 1 if errors or missing else 0


if __name__ == '__main__':
    sys.exit(main())
