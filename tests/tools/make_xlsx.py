#!/usr/bin/env python3
"""Writes a large XLSX workbook, for what the engine's heap must hold.

Usage: make_xlsx.py KIND COUNT OUTPUT
  strings  a sheet of COUNT cells, ten to a row, each with a shared string
           of its own ("cell N" and a few words): a large real spreadsheet
  bomb     COUNT copies of one shared string and a sheet of one cell: the
           compressed file is small, but a reader that keeps every shared
           string holds them all (some 2.4 MB for 200,000,000)

Standard library only.
"""

import random
import sys
import zipfile

NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'
TYPES = (
    HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    "</Types>"
)
RELS = (
    HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>'
)
WORKBOOK = (
    HEAD + f'<workbook xmlns="{NS}" xmlns:r="{REL}">'
    '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'
)
WORKBOOK_RELS = (
    HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
    f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/></Relationships>'
)
WORDS = "quarvel plain text sheet value total amount north south east west".split()


def column(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def write_parts(z, strings, cells):
    """`strings` and `cells` yield the XML of the shared strings and rows."""
    for name, text in (("[Content_Types].xml", TYPES), ("_rels/.rels", RELS),
                       ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)):
        z.writestr(name, text)
    with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
        part.write((HEAD + f'<sst xmlns="{NS}">').encode())
        for chunk in strings:
            part.write(chunk)
        part.write(b"</sst>")
    with z.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as part:
        part.write((HEAD + f'<worksheet xmlns="{NS}"><sheetData>').encode())
        for chunk in cells:
            part.write(chunk)
        part.write(b"</sheetData></worksheet>")


def real_strings(count):
    rng = random.Random(1)
    batch = []
    for n in range(count):
        words = " ".join(rng.choice(WORDS) for _ in range(3))
        batch.append(f"<si><t>cell {n} {words}</t></si>")
        if len(batch) == 10000:
            yield "".join(batch).encode()
            batch = []
    yield "".join(batch).encode()


def real_rows(count):
    batch = []
    for row in range((count + 9) // 10):
        cells = "".join(
            f'<c r="{column(c)}{row + 1}" t="s"><v>{row * 10 + c}</v></c>'
            for c in range(min(10, count - row * 10)))
        batch.append(f'<row r="{row + 1}">{cells}</row>')
        if len(batch) == 1000:
            yield "".join(batch).encode()
            batch = []
    yield "".join(batch).encode()


def bomb_strings(count):
    one = b"<si><t>a</t></si>"
    block = one * 65536
    for _ in range(count // 65536):
        yield block
    yield one * (count % 65536)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("strings", "bomb"):
        sys.exit(__doc__)
    kind, count, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        if kind == "strings":
            write_parts(z, real_strings(count), real_rows(count))
        else:
            write_parts(z, bomb_strings(count), [b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>'])


if __name__ == "__main__":
    main()
