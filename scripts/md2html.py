#!/usr/bin/env python3
"""Makes a page of the guide from a section of the README, so the README, the man page and the guide
show one text.

    md2html.py SOURCE#HEADING TITLE OUTPUT [--keywords [SECTION=]WORDS]...

Takes the part of SOURCE under the level-2 heading HEADING (up to the next one). Understood: **HEADING**
lines (sections), paragraphs, "- " lists (continued by indented lines), ``` blocks, `code` and **bold**.
Each --keywords declares the guide's index words (comma-separated) for the page, or for the section
whose anchor is SECTION (its heading in lower case, spaces as hyphens: "exit-status").
"""
import argparse
import html
import re
import sys


def take_part(path):
    source, _, heading = path.partition("#")
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        start = lines.index("## " + heading) + 1
    except ValueError:
        sys.exit(f"md2html: no section '## {heading}' in {source}")
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def inline(text):
    out = []
    for i, piece in enumerate(re.split(r"(`[^`]*`)", text)):
        if i % 2:
            out.append("<code>" + html.escape(piece[1:-1]) + "</code>")
        else:
            out.append(re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", html.escape(piece, quote=False)))
    return "".join(out)


def keyword_tags(declared):
    tags = []
    for declaration in declared:
        section, _, words = declaration.rpartition("=")
        where = f' data-section="{html.escape(section)}"' if section else ""
        tags.append(f'<meta name="keywords" content="{html.escape(words.strip())}"{where}>')
    return "".join(tags)


def convert(lines, title, keywords):
    out = [
        "<!DOCTYPE html>",
        '<html lang="en">',
        f'<head><meta charset="utf-8"><title>{html.escape(title)}</title>{keyword_tags(keywords)}</head>',
        "<body>",
        f"<h1>{html.escape(title)}</h1>",
    ]
    paragraph, items, i = [], [], 0

    def flush():
        if paragraph:
            out.append("<p>" + inline(" ".join(paragraph)) + "</p>")
            paragraph.clear()
        if items:
            out.append("<ul>")
            out.extend("<li>" + inline(item) + "</li>" for item in items)
            out.append("</ul>")
            items.clear()

    while i < len(lines):
        line = lines[i]
        heading = re.fullmatch(r"\*\*([A-Z][A-Z ]*)\*\*", line.strip())
        if heading:
            flush()
            name = heading.group(1)
            anchor = name.lower().replace(" ", "-")
            out.append(f'<h2><a name="{anchor}">{html.escape(name.capitalize())}</a></h2>')
        elif line.startswith("```"):
            flush()
            block = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                block.append(html.escape(lines[i]))
                i += 1
            out.append("<pre>" + "\n".join(block) + "</pre>")
        elif line.startswith("- "):
            if paragraph:
                flush()
            items.append(line[2:].strip())
        elif line.startswith("  ") and items and line.strip():
            items[-1] += " " + line.strip()
        elif not line.strip():
            flush()
        else:
            if items:
                flush()
            paragraph.append(line.strip())
        i += 1
    flush()
    out += ["</body>", "</html>", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source")
    parser.add_argument("title")
    parser.add_argument("output")
    parser.add_argument("--keywords", action="append", default=[])
    args = parser.parse_args()
    page = convert(take_part(args.source), args.title, args.keywords)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(page)


main()
