#!/usr/bin/env python3
"""Writes a long document of running text, of a kind that takes Tika seconds
to minutes of CPU time: for the engine's budget and the long-document
benchmark.

Usage: make_long_docs.py KIND SIZE OUTPUT
  pptx  a presentation of SIZE slides, each a title ("Slide N of SIZE") and
        a body of three paragraphs of words (about 240 characters of text
        and 0.9 kB of the file a slide)
  html  about SIZE MB of markup: a table of rows of words in nested cells,
        with attributes, the kind of markup a generated report carries

Standard library only.
"""

import random
import sys
import zipfile

from make_pdf import WORDS

HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
PML = "http://schemas.openxmlformats.org/presentationml/2006/main"
DML = "http://schemas.openxmlformats.org/drawingml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT_BASE = "application/vnd.openxmlformats-officedocument.presentationml."
NAMESPACES = f'xmlns:a="{DML}" xmlns:r="{REL}" xmlns:p="{PML}"'


def words(rng, count):
    return " ".join(rng.choice(WORDS) for _ in range(count))


def rels(*targets):
    items = "".join(f'<Relationship Id="rId{i}" Type="{REL}/{kind}" Target="{target}"/>'
                    for i, (kind, target) in enumerate(targets, 1))
    return HEAD + f'<Relationships xmlns="{PKG_REL}">{items}</Relationships>'


def shape(shape_id, name, placeholder, paragraphs):
    body = "".join(f"<a:p><a:r><a:rPr lang=\"en-GB\"/><a:t>{p}</a:t></a:r></a:p>"
                   for p in paragraphs) or "<a:p/>"
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}"/><p:cNvSpPr/>'
            f'<p:nvPr><p:ph type="{placeholder}"/></p:nvPr></p:nvSpPr><p:spPr/>'
            f"<p:txBody><a:bodyPr/><a:lstStyle/>{body}</p:txBody></p:sp>")


def tree(*shapes):
    return ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>'
            '</p:nvGrpSpPr><p:grpSpPr/>' + "".join(shapes) + "</p:spTree></p:cSld>")


THEME = (HEAD + f'<a:theme xmlns:a="{DML}" name="Plain"><a:themeElements>'
         '<a:clrScheme name="Plain"><a:dk1><a:srgbClr val="000000"/></a:dk1>'
         '<a:lt1><a:srgbClr val="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/></a:dk2>'
         '<a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>'
         '<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3>'
         '<a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5>'
         '<a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>'
         '<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme>'
         '<a:fontScheme name="Plain"><a:majorFont><a:latin typeface="Calibri"/><a:ea typeface=""/>'
         '<a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/>'
         '<a:cs typeface=""/></a:minorFont></a:fontScheme>'
         '<a:fmtScheme name="Plain"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
         '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/>'
         '</a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
         '<a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>'
         '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>'
         '</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>'
         '<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill>'
         '<a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
         '</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>')


def write_pptx(slides, output, seed=1):
    rng = random.Random(seed)
    types = ('<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             f'<Override PartName="/ppt/presentation.xml" ContentType="{CT_BASE}presentation.main+xml"/>'
             f'<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="{CT_BASE}slideMaster+xml"/>'
             f'<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="{CT_BASE}slideLayout+xml"/>'
             '<Override PartName="/ppt/theme/theme1.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>')
    types += "".join(f'<Override PartName="/ppt/slides/slide{n}.xml" ContentType="{CT_BASE}slide+xml"/>'
                     for n in range(1, slides + 1))
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", HEAD + '<Types xmlns="http://schemas.openxmlformats.org/'
                   f'package/2006/content-types">{types}</Types>')
        z.writestr("_rels/.rels", rels(("officeDocument", "ppt/presentation.xml")))
        slide_ids = "".join(f'<p:sldId id="{255 + n}" r:id="rId{n + 2}"/>' for n in range(1, slides + 1))
        z.writestr("ppt/presentation.xml", HEAD + f"<p:presentation {NAMESPACES}>"
                   '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
                   f"<p:sldIdLst>{slide_ids}</p:sldIdLst>"
                   '<p:sldSz cx="9144000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/>'
                   "</p:presentation>")
        z.writestr("ppt/_rels/presentation.xml.rels",
                   rels(("slideMaster", "slideMasters/slideMaster1.xml"), ("theme", "theme/theme1.xml"),
                        *(("slide", f"slides/slide{n}.xml") for n in range(1, slides + 1))))
        z.writestr("ppt/theme/theme1.xml", THEME)
        z.writestr("ppt/slideMasters/slideMaster1.xml", HEAD + f"<p:sldMaster {NAMESPACES}>"
                   + tree(shape(2, "Title", "title", []), shape(3, "Body", "body", []))
                   + '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" '
                   'accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" '
                   'accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
                   '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst>'
                   "</p:sldMaster>")
        z.writestr("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                   rels(("slideLayout", "../slideLayouts/slideLayout1.xml"), ("theme", "../theme/theme1.xml")))
        z.writestr("ppt/slideLayouts/slideLayout1.xml", HEAD + f'<p:sldLayout {NAMESPACES} type="obj">'
                   + tree(shape(2, "Title", "title", []), shape(3, "Body", "body", []))
                   + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>")
        z.writestr("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                   rels(("slideMaster", "../slideMasters/slideMaster1.xml")))
        layout = rels(("slideLayout", "../slideLayouts/slideLayout1.xml"))
        for n in range(1, slides + 1):
            body = [words(rng, rng.randint(10, 16)) for _ in range(3)]
            z.writestr(f"ppt/slides/slide{n}.xml", HEAD + f"<p:sld {NAMESPACES}>"
                       + tree(shape(2, "Title", "title", [f"Slide {n} of {slides}"]),
                              shape(3, "Body", "body", body))
                       + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>")
            z.writestr(f"ppt/slides/_rels/slide{n}.xml.rels", layout)


def write_html(megabytes, output, seed=1):
    rng = random.Random(seed)
    with open(output, "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Long report</title>"
                "</head><body><h1>Long report</h1><table class=\"report\">\n")
        row = 0
        while f.tell() < megabytes * 1_000_000:
            row += 1
            cells = "".join(f'<td class="c{c}" style="padding:2px"><span title="{c}">'
                            f"<b>{words(rng, 2)}</b> {words(rng, rng.randint(3, 8))}</span></td>"
                            for c in range(6))
            f.write(f'<tr id="r{row}" class="row">{cells}</tr>\n')
        f.write("</table></body></html>\n")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("pptx", "html"):
        sys.exit(__doc__)
    kind, size, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    (write_pptx if kind == "pptx" else write_html)(size, output)


if __name__ == "__main__":
    main()
