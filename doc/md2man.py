#!/usr/bin/env python3
"""Makes a man page from a page written in the README's plain Markdown.

    md2man.py NAME SECTION VERSION SOURCE[#HEADING] OUTPUT

SOURCE#HEADING takes the part of SOURCE under the level-2 heading HEADING (up to the next one), so
the README's section on a program is the one text both the README and its man page show. The page
starts at its **NAME** line. Understood: **HEADING** lines (sections), paragraphs, "- " lists
(continued by indented lines), ``` blocks, `code` and **bold**.
"""
import re
import sys


def take_part(path):
    source, _, heading = path.partition("#")
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if heading:
        try:
            start = lines.index("## " + heading) + 1
        except ValueError:
            sys.exit(f"md2man: no section '## {heading}' in {source}")
        end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
        lines = lines[start:end]
    try:
        lines = lines[lines.index("**NAME**"):]
    except ValueError:
        sys.exit(f"md2man: {path} has no **NAME** line")
    return lines


def escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def inline(text):
    out = []
    for i, piece in enumerate(re.split(r"(`[^`]*`)", text)):
        if i % 2:
            out.append("\\fB" + escape(piece[1:-1]) + "\\fR")
        else:
            piece = escape(piece)
            piece = re.sub(r"\*\*(.+?)\*\*", r"\\fB\1\\fR", piece)
            out.append(piece)
    line = "".join(out)
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def convert(lines, name, section, version):
    out = [f'.TH {name.upper()} {section} "" "Zorvane {version}" "User Commands"']
    in_code = False
    paragraph = []
    in_item = False

    def flush():
        nonlocal paragraph
        if paragraph:
            out.append(inline(" ".join(s.strip() for s in paragraph)))
            paragraph = []

    for line in lines:
        if line.startswith("```"):
            flush()
            if in_code:
                out.append(".fi")
                out.append(".RE")
                in_code = False
            else:
                out.append(".RS 4")
                out.append(".nf")
                in_code = True
            continue
        if in_code:
            out.append("\\&" + escape(line))
            continue
        heading = re.fullmatch(r"\*\*([A-Z][A-Z ]*)\*\*", line.strip())
        if heading:
            flush()
            in_item = False
            out.append(".SH " + heading.group(1))
            continue
        if not line.strip():
            flush()
            continue
        if line.startswith("- "):
            flush()
            out.append(".IP \\(bu 2")
            in_item = True
            paragraph.append(line[2:])
            continue
        if in_item and line.startswith("  "):
            paragraph.append(line)
            continue
        if in_item or (not paragraph and out[-1] not in (".PP",) and not out[-1].startswith(".SH")):
            out.append(".PP")
            in_item = False
        paragraph.append(line)
    flush()
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    name, section, version, source, output = sys.argv[1:]
    page = convert(take_part(source), name, section, version)
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
