#!/usr/bin/env python3
"""Writes a .pptx of N slides of text and shapes, built on a fixture deck's
master, layout and theme: make_deck.py TEMPLATE_DIR N OUT.pptx"""
import os
import re
import sys
import zipfile

NS = ('xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
SLIDE_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml"
PRESETS = ["rect", "roundRect", "ellipse", "triangle", "rightArrow", "chevron"]


def shape(i, n, prst, x, y, text):
    return ('<p:sp><p:nvSpPr><p:cNvPr id="%d" name="Shape %d"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>'
            '<p:spPr><a:xfrm><a:off x="%d" y="%d"/><a:ext cx="1800000" cy="900000"/></a:xfrm>'
            '<a:prstGeom prst="%s"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val="accent%d"/></a:solidFill>'
            '<a:ln w="12700"><a:solidFill><a:srgbClr val="1F3864"/></a:solidFill></a:ln></p:spPr>'
            '<p:txBody><a:bodyPr anchor="ctr"/><a:lstStyle/><a:p><a:pPr algn="ctr"/><a:r><a:rPr lang="en-US" sz="1400"/>'
            '<a:t>%s</a:t></a:r></a:p></p:txBody></p:sp>') % (i, n, x, y, prst, n % 6 + 1, text)


def slide(k):
    body = "".join('<a:p><a:pPr lvl="%d"/><a:r><a:rPr lang="en-US"/><a:t>Point %d of slide %d, with some words to wrap</a:t></a:r></a:p>'
                   % (j % 2, j + 1, k) for j in range(5))
    shapes = ['<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title 1"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>'
              '<p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>Slide %d</a:t></a:r></a:p></p:txBody></p:sp>' % k,
              '<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body 2"/><p:cNvSpPr/><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr>'
              '<p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>%s</p:txBody></p:sp>' % body]
    for n in range(6):
        shapes.append(shape(10 + n, n, PRESETS[n], 6500000 + (n % 2) * 2000000, 1500000 + (n // 2) * 1100000, "Box %d" % (n + 1)))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld %s><p:cSld><p:spTree>'
            '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>%s'
            '</p:spTree></p:cSld></p:sld>') % (NS, "".join(shapes))


def main():
    template, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    parts = {}
    for root, _, files in os.walk(template):
        for f in files:
            path = os.path.join(root, f)
            name = os.path.relpath(path, template).replace(os.sep, "/")
            if name.startswith("ppt/slides/") or name.startswith("ppt/notesSlides/") or name.startswith("ppt/comments/"):
                continue
            with open(path, "rb") as fh:
                parts[name] = fh.read().decode("utf-8") if name.endswith((".xml", ".rels")) else fh.read()
    rels = ['<Relationship Id="rId1" Type="%sslideMaster" Target="slideMasters/slideMaster1.xml"/>' % REL,
            '<Relationship Id="rId2" Type="%stheme" Target="theme/theme1.xml"/>' % REL]
    ids = []
    overrides = ""
    for k in range(1, count + 1):
        parts["ppt/slides/slide%d.xml" % k] = slide(k)
        parts["ppt/slides/_rels/slide%d.xml.rels" % k] = (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="%sslideLayout" Target="../slideLayouts/slideLayout1.xml"/></Relationships>' % REL)
        rels.append('<Relationship Id="rId%d" Type="%sslide" Target="slides/slide%d.xml"/>' % (k + 10, REL, k))
        ids.append('<p:sldId id="%d" r:id="rId%d"/>' % (255 + k, k + 10))
        overrides += '<Override PartName="/ppt/slides/slide%d.xml" ContentType="%s"/>' % (k, SLIDE_TYPE)
    parts["ppt/_rels/presentation.xml.rels"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + "".join(rels) + "</Relationships>")
    pres = parts["ppt/presentation.xml"]
    start, end = pres.index("<p:sldIdLst>"), pres.index("</p:sldIdLst>") + len("</p:sldIdLst>")
    pres = pres[:start] + "<p:sldIdLst>" + "".join(ids) + "</p:sldIdLst>" + pres[end:]
    # The template's notes master is dropped with its relationship.
    for tag in ("<p:notesMasterIdLst>", ):
        if tag in pres:
            s = pres.index(tag)
            e = pres.index("</p:notesMasterIdLst>") + len("</p:notesMasterIdLst>")
            pres = pres[:s] + pres[e:]
    parts["ppt/presentation.xml"] = pres
    for name in [n for n in parts if n.startswith("ppt/notesMasters/") or n == "ppt/commentAuthors.xml"]:
        del parts[name]
    # Content types: the template's, less the parts left out, plus the slides.
    dropped = ("/ppt/slides/", "/ppt/notesSlides/", "/ppt/comments/", "/ppt/notesMasters/", "/ppt/commentAuthors.xml")
    types = re.sub(r'<Override PartName="([^"]*)"[^>]*/>',
                   lambda m: "" if m.group(1).startswith(dropped) else m.group(0), parts["[Content_Types].xml"])
    parts["[Content_Types].xml"] = types.replace("</Types>", overrides + "</Types>")
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(parts):
            data = parts[name]
            z.writestr(name, data.encode("utf-8") if isinstance(data, str) else data)


if __name__ == "__main__":
    main()
