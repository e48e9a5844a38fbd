#!/usr/bin/env python3
"""Writes a long plain text of running words, for the text view's long-text
cases: CHARACTERS characters (ASCII, one byte each) shaped as SHAPE.

Usage: make_long_text.py SHAPE CHARACTERS OUTPUT
  one-line    no line break at all
  long-lines  lines of 9,999 characters
  lines       ordinary lines of at most 79 characters

The last words are "the end of the text", so that a reader can tell that the
end is shown. Standard library only.
"""

import random
import sys

WIDTHS = {"one-line": None, "long-lines": 9999, "lines": 79}
ENDING = "the end of the text"


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in WIDTHS:
        sys.exit(__doc__)
    width = WIDTHS[sys.argv[1]]
    total = int(sys.argv[2]) - len(ENDING)
    rng = random.Random(1)
    letters = "abcdefghijklmnopqrstuvwxyz"
    words = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 9))) for _ in range(5000)]
    parts = []
    written = 0
    column = 0
    while written < total:
        word = words[rng.randrange(len(words))][: total - written]
        if width is not None and column + len(word) + 1 > width:
            parts.append("\n")
            written += 1
            column = 0
            continue
        parts.append(word + " ")
        written += len(word) + 1
        column += len(word) + 1
    with open(sys.argv[3], "w", encoding="ascii") as out:
        out.write("".join(parts)[: total - 1] + " " + ENDING)


if __name__ == "__main__":
    main()
