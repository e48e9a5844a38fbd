#!/usr/bin/env python3
"""Write one small document of each of several formats into a folder.

Each says "Quarvel <format> sample" and a few words more, so that a shorter
text than a fresh engine's shows. Containers (zip, tar.gz, gz) hold text and
HTML members, so that their inner parsers run as well. Only the Python
standard library is used.

usage: make_formats.py OUT_DIR
"""

import gzip
import io
import os
import sys
import tarfile
import zipfile

DATE = (1980, 1, 1, 0, 0, 0)


def text(name):
    return "Quarvel %s sample: the quick brown fox jumps over the lazy dog.\n" % name


def html(name):
    return ("<!DOCTYPE html><html><head><title>%s</title></head><body>"
            "<h1>Quarvel %s heading</h1><p>%s</p></body></html>\n"
            % (name, name, text(name)))


def main(out):
    os.makedirs(out, exist_ok=True)

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    write("sample.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<doc><title>Quarvel xml</title>'
          "<p>%s</p></doc>\n" % text("xml"))
    write("sample.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0 %s\\par}\n"
          % text("rtf").strip())
    write("sample.eml", "From: a@example.org\r\nTo: b@example.org\r\nSubject: Quarvel mail\r\n"
          "Date: Mon, 1 Jan 2024 00:00:00 +0000\r\nMIME-Version: 1.0\r\n"
          "Content-Type: text/plain; charset=UTF-8\r\n\r\n%s" % text("eml"))
    write("sample.csv", "name,words\r\nQuarvel csv,%s" % text("csv"))

    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zf:
        for name, data in (("a.txt", text("zip txt")), ("b.html", html("zip html"))):
            info = zipfile.ZipInfo(name, date_time=DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(info, data)
    write("sample.zip", buffer.getvalue())

    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w") as tf:
        for name, data in (("a.txt", text("tar txt")), ("b.html", html("tar html"))):
            raw = data.encode("utf-8")
            info = tarfile.TarInfo(name)
            info.size = len(raw)
            info.mtime = 0
            tf.addfile(info, io.BytesIO(raw))
    write("sample.tar.gz", gzip.compress(buffer.getvalue(), mtime=0))
    write("sample.txt.gz", gzip.compress(text("gz").encode("utf-8"), mtime=0))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
