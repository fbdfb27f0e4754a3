#!/usr/bin/python3
"""Converts a deck with text in many scripts and checks the PDF's text.

Every glyph must come from an embedded font whose installed face has the
character the glyph stands for (fontconfig says which faces have which
characters), no glyph may need an ActualText span to say what it is (the
sign of a glyph drawn for characters it does not stand for, such as
.notdef), and pdftotext must give each line as it was typed. Exits non-zero
with one line per failed check.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

# Bidirectional controls pdftotext puts around right-to-left lines.
BIDI_CONTROLS = dict.fromkeys([0x200E, 0x200F, *range(0x202A, 0x202F), *range(0x2066, 0x206A)])


def to_unicode(font):
    """code -> text of the font's ToUnicode CMap (bfchar and bfrange)."""
    out = {}
    stream = font.get("/ToUnicode")
    if stream is None:
        return out
    section = None
    for line in stream.read_bytes().decode("latin-1").splitlines():
        words = line.split()
        if line.endswith("beginbfchar"):
            section = "char"
        elif line.endswith("beginbfrange"):
            section = "range"
        elif line.startswith("end"):
            section = None
        elif section and all(w.startswith("<") for w in words):
            hexes = [bytes.fromhex(w.strip("<>")) for w in words]
            if section == "char" and len(hexes) == 2:
                out[int.from_bytes(hexes[0], "big")] = hexes[1].decode("utf-16-be", "replace")
            elif section == "range" and len(hexes) == 3:
                lo, hi, first = int.from_bytes(hexes[0], "big"), int.from_bytes(hexes[1], "big"), hexes[2]
                base = int.from_bytes(first, "big")
                for code in range(lo, hi + 1):
                    out[code] = (base + code - lo).to_bytes(len(first), "big").decode("utf-16-be", "replace")
    return out


def shown_glyphs(content, resources, out, spans):
    """(font, code) of every glyph the content shows, forms included; the
    ActualText spans met go to `spans`."""
    fonts = resources.get("/Font", {}) if resources is not None else {}
    font = None
    for operands, op in pikepdf.parse_content_stream(content):
        op = str(op)
        if op == "Tf":
            font = fonts.get(str(operands[0]))
        elif op == "BDC" and isinstance(operands[1], pikepdf.Dictionary) and "/ActualText" in operands[1]:
            spans.append(str(operands[1].ActualText))
        elif op in ("Tj", "'", '"', "TJ") and font is not None:
            strings = operands[0] if op == "TJ" else [operands[-1]]
            width = 2 if font.get("/Subtype") == "/Type0" else 1
            for s in strings:
                if isinstance(s, pikepdf.String):
                    b = bytes(s)
                    for i in range(0, len(b) - width + 1, width):
                        out.append((font, int.from_bytes(b[i:i + width], "big")))
        elif op == "Do" and resources is not None:
            xobj = resources.get("/XObject", {}).get(str(operands[0]))
            if xobj is not None and xobj.get("/Subtype") == "/Form":
                shown_glyphs(xobj, xobj.get("/Resources", resources), out, spans)


_has = {}


def face_has(postscript_name, char):
    """Whether an installed face of that PostScript name has the character."""
    key = (postscript_name, char)
    if key not in _has:
        found = subprocess.run(["fc-list", f":postscriptname={postscript_name}:charset={ord(char):x}", "file"],
                               capture_output=True, text=True).stdout.strip()
        _has[key] = bool(found)
    return _has[key]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True, help="folder of the deck's XML parts")
    ap.add_argument("--expect", required=True, help='JSON: {"lines": [...]} as pdftotext must give them')
    ap.add_argument("--route", choices=["print", "emf"], default="print")
    args = ap.parse_args()
    expect = json.load(open(args.expect))
    failures = []

    work = tempfile.mkdtemp(prefix="scribex-scripts-")
    deck, pdf_path = os.path.join(work, "deck.pptx"), os.path.join(work, "deck.pdf")
    pack(args.deck, deck)
    env = dict(os.environ, SCRIBEX_REGISTRY=os.path.join(work, "registry.reg"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work)
    run = subprocess.run([args.scribex, "convert", deck, "-o", pdf_path, "--silent", "--route", args.route],
                         capture_output=True, text=True, env=env, timeout=300)
    if run.returncode != 0 or not os.path.exists(pdf_path):
        print(f"scribex convert failed ({run.returncode}): {run.stdout.strip()} {run.stderr.strip()}")
        return 1

    fonts = subprocess.run(["pdffonts", pdf_path], capture_output=True, text=True).stdout.splitlines()[2:]
    for line in fonts:
        cols = line.split()
        if len(cols) >= 5 and cols[-5] != "yes":
            failures.append(f"font not embedded: {line}")

    pdf = pikepdf.open(pdf_path)
    maps = {}
    for n, page in enumerate(pdf.pages, 1):
        glyphs, spans = [], []
        shown_glyphs(page, page.get("/Resources"), glyphs, spans)
        if spans:
            failures.append(f"page {n}: glyphs that need ActualText to say what they are: {spans}")
        lacking = set()
        for font, code in glyphs:
            base = str(font.get("/BaseFont", ""))[1:]
            name = base.split("+", 1)[-1]
            if base not in maps:
                maps[base] = to_unicode(font)
            for ch in maps[base].get(code, ""):
                if not ch.isspace() and not face_has(name, ch):
                    lacking.add(f"{ch} (U+{ord(ch):04X}) from {name}")
        if lacking:
            failures.append(f"page {n}: glyphs from faces without their characters: {sorted(lacking)}")

    text = subprocess.run(["pdftotext", pdf_path, "-"], capture_output=True, text=True).stdout
    lines = {line.translate(BIDI_CONTROLS).strip() for line in text.splitlines()}
    for want in expect["lines"]:
        if want not in lines:
            failures.append(f"pdftotext has no line {want!r}")

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
