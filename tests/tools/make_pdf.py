#!/usr/bin/env python3
"""Writes a long PDF of running text, the kind of document that takes Tika a
while: PAGES pages of 45 lines each, in Flate-compressed content streams like
those of real producers, with an exact cross-reference table.

Usage: make_pdf.py PAGES OUTPUT

Page N's first line is "Page N of PAGES", so a reader can tell that every
page arrived. Standard library only.
"""

import random
import sys
import zlib

WORDS = (
    "the of and to in is that for it as was with be by on not he this are or "
    "his from at which but have an they you were her she there one all we "
    "their been has would when who will more if no out so said what up its "
    "about into than them can only other new some could time these two may "
    "then do first any my now such like our over man me even most made after "
    "also did many before must through back years where much your way well "
    "down should because each just those people how too little state good "
    "very make world still own see men work long get here between both life "
    "being under never day same another know while last might us great old "
    "year off come since against go came right used take three document "
    "extraction quarvel plain text archive runtime window paragraph"
).split()

LINES_PER_PAGE = 45


def _line(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(9, 13))]
    words[0] = words[0].capitalize()
    return " ".join(words) + "."


def _content(page, pages, rng):
    ops = ["BT", "/F1 11 Tf", "14 TL", "56 760 Td"]
    lines = ["Page %d of %d" % (page, pages)]
    lines += [_line(rng) for _ in range(LINES_PER_PAGE - 1)]
    for text in lines:
        ops.append("(%s) Tj T*" % text)
    ops.append("ET")
    return zlib.compress("\n".join(ops).encode("latin-1"))


def make_pdf(pages, seed=1):
    rng = random.Random(seed)
    # Objects: 1 catalog, 2 page tree, 3 font, then a page and its content
    # stream for each page.
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        None,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
        b" /Encoding /WinAnsiEncoding >>",
    ]
    kids = []
    for page in range(1, pages + 1):
        page_num = len(objects) + 1
        kids.append(b"%d 0 R" % page_num)
        data = _content(page, pages, rng)
        objects.append(
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]"
            b" /Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>"
            % (page_num + 1))
        objects.append(b"<< /Length %d /Filter /FlateDecode >>\nstream\n"
                       % len(data) + data + b"\nendstream")
    objects[1] = (b"<< /Type /Pages /Kids [" + b" ".join(kids) +
                  b"] /Count %d >>" % pages)

    return pdf_file(objects)


def pdf_file(objects, trailer=b""):
    """The bytes of a PDF 1.4 file holding `objects` (bodies of objects 1, 2,
    ...; object 1 the catalog), with an exact cross-reference table.
    `trailer` adds entries to the trailer dictionary."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for num, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % num + body + b"\nendobj\n"
    xref_at = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R%s >>\n" % (len(objects) + 1,
                                                          trailer)
    out += b"startxref\n%d\n%%%%EOF\n" % xref_at
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "wb") as f:
        f.write(make_pdf(int(sys.argv[1])))


if __name__ == "__main__":
    main()
