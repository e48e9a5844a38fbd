#!/usr/bin/env python3
"""Writes a small ZIP whose one big entry starts like a ZIP ("PK\\3\\4") and
then holds MEGABYTES of zeros, which deflate to almost nothing: Apache Tika
copies such an entry whole into its temporary folder to look inside it. A
text entry follows it.

Usage: make_nested_zip.py MEGABYTES OUTPUT

Standard library only.
"""

import sys
import zipfile


def main():
    megabytes, output = int(sys.argv[1]), sys.argv[2]
    zeros = bytes(1 << 20)
    # The fastest level: zeros shrink some 200 times even so.
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
        with archive.open("inner.zip", "w", force_zip64=True) as entry:
            entry.write(b"PK\x03\x04")
            for _ in range(megabytes):
                entry.write(zeros)
        archive.writestr("note.txt", "Quarvel outer note\n")


if __name__ == "__main__":
    main()
