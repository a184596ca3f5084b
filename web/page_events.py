#!/usr/bin/env python3
"""Writes the kinds of page event, listed once in src/host/web/page_events.h,
as page_events.js for page.js, and fails the build when page.js names a kind
the list lacks (it would hand the host an event of no kind).

  page_events.py PAGE_EVENTS.h PAGE.js OUT.js
"""
import re
import sys

ENUM = re.compile(r'enum class PageEvent : int \{(.*?)\};', re.DOTALL)
ENTRY = re.compile(r'^\s*([A-Z][A-Za-z]*) = (\d+),')
USED = re.compile(r'\bPAGE_EVENT\.([A-Za-z_]\w*)')


def kinds(header_path):
    with open(header_path, encoding='utf-8') as header:
        m = ENUM.search(header.read())
    if not m:
        sys.exit('page_events: no "enum class PageEvent : int" in ' + header_path)
    found = {}
    for line in m.group(1).splitlines():
        entry = ENTRY.match(line)
        if entry:
            name, number = entry.group(1), int(entry.group(2))
            if name in found or number in found.values():
                sys.exit('page_events: %s = %d is listed twice in %s' % (name, number, header_path))
            found[name] = number
        elif line.strip() and not line.strip().startswith('//'):
            sys.exit('page_events: not "Name = number," in %s: %s' % (header_path, line.strip()))
    if 'None' not in found or found['None'] != 0:
        sys.exit('page_events: %s lacks "None = 0,", which ends the events' % header_path)
    return found


def main(header_path, page_path, out_path):
    found = kinds(header_path)
    with open(page_path, encoding='utf-8') as page:
        unknown = sorted(set(USED.findall(page.read())) - set(found))
    if unknown:
        sys.exit('page_events: %s names page events that %s does not list: %s' %
                 (page_path, header_path, ', '.join(unknown)))
    entries = ', '.join('%s: %d' % (name, number) for name, number in found.items() if name != 'None')
    with open(out_path, 'w', encoding='utf-8') as out:
        out.write('// Written by the page build from src/host/web/page_events.h.\n'
                  '"use strict";\nconst PAGE_EVENT = Object.freeze({ %s });\n' % entries)


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
