#!/usr/bin/env python3
"""Writes the table of the code points that the game writes as they are in a box or on the terminal.

A code point is printable text when it is assigned and is a letter, a mark, a number, a punctuation mark, a
symbol or a space separator. The rest are written as escapes: the controls, the format characters (the
direction overrides such as U+202E, which turn the rest of a terminal's line around, and the invisible
joiners and marks), the surrogates, private use, the line and paragraph separators and every code point not
assigned in the Unicode version of the Python that runs this.

Output: the version, then one line of {first, last} per run of printable code points, in order.
Run:  python3 tools/printable_table/make_printable_table.py > platform/printable_ranges.inc
"""
import unicodedata

NOT_TEXT = {'Cc', 'Cf', 'Cs', 'Co', 'Cn', 'Zl', 'Zp'}


def printable_runs():
    runs = []
    start = None
    for code in range(0x110000):
        printable = unicodedata.category(chr(code)) not in NOT_TEXT
        if printable and start is None:
            start = code
        elif not printable and start is not None:
            runs.append((start, code - 1))
            start = None
    if start is not None:
        runs.append((start, 0x10FFFF))
    return runs


def main():
    print('// Written by tools/printable_table/make_printable_table.py from Unicode %s: the runs of code points'
          % unicodedata.unidata_version)
    print('// that are printable text, first and last of each, in order.')
    for first, last in printable_runs():
        print('{0x%04X, 0x%04X},' % (first, last))


if __name__ == '__main__':
    main()
