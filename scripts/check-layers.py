#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer its library does not link.

Every folder of src/ is one layer. Which layers a folder may use is read from the build itself:
the zorvane_<folder> libraries named in its CMakeLists.txt's target_link_libraries, and theirs in
turn. Every library's include folder is src/, so a header-only use of a layer that is not linked
would compile; this check is what makes such an arrow fail.

It also fails on any use of QMessageBox outside framework/Services.cpp: the one message box there shows
its text as plain text, so a file's name is never taken for markup, and a box made anywhere else
would not be.

Usage: check-layers.py SRC_DIR
"""
import pathlib
import re
import sys

LINK = re.compile(r"target_link_libraries\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.M)
MESSAGE_BOX = re.compile(r"\bQMessageBox\b")
MESSAGE_BOX_HOME = pathlib.PurePosixPath("framework/Services.cpp")


def main(src: pathlib.Path) -> int:
    layers = sorted(p.name for p in src.iterdir() if (p / "CMakeLists.txt").is_file())
    links = {}
    for layer in layers:
        text = (src / layer / "CMakeLists.txt").read_text()
        named = set()
        for body in LINK.findall(text):
            named.update(re.findall(r"\bzorvane_([a-z]+)\b", body))
        links[layer] = {name for name in named if name in layers and name != layer}

    def reach(layer, seen=None):
        seen = set() if seen is None else seen
        for below in links[layer]:
            if below not in seen:
                seen.add(below)
                reach(below, seen)
        return seen

    wrong = []
    for layer in layers:
        allowed = reach(layer) | {layer}
        for path in sorted((src / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            text = path.read_text(errors="replace")
            if MESSAGE_BOX.search(text) and path.relative_to(src).as_posix() != str(MESSAGE_BOX_HOME):
                wrong.append(f"{path.relative_to(src)}: uses QMessageBox; messages go through ZMessageBox")
            for used in INCLUDE.findall(text):
                # "zorvane/" is the generated version header, not a layer.
                if used in layers and used not in allowed:
                    wrong.append(f"{path.relative_to(src)}: includes {used}/, which {layer} does not link")
    for line in wrong:
        print(line, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(pathlib.Path(sys.argv[1])))
