#!/usr/bin/python3
"""Converts a deck with text in many scripts and checks the PDF's text.

Every glyph must come from an embedded font that has it (no glyph is drawn
as .notdef, code 0 of cairo's subsets), and pdftotext must give each line
as it was typed. Exits non-zero with one line per failed check.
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


def shown_codes(content, resources, out):
    """(font name, code) of every glyph the content shows, forms included."""
    fonts = resources.get("/Font", {}) if resources is not None else {}
    font = None
    for operands, op in pikepdf.parse_content_stream(content):
        op = str(op)
        if op == "Tf":
            font = fonts.get(str(operands[0]))
        elif op in ("Tj", "'", '"', "TJ") and font is not None:
            strings = operands[0] if op == "TJ" else [operands[-1]]
            width = 2 if font.get("/Subtype") == "/Type0" else 1
            for s in strings:
                if isinstance(s, pikepdf.String):
                    b = bytes(s)
                    for i in range(0, len(b) - width + 1, width):
                        out.append((str(font.get("/BaseFont")), int.from_bytes(b[i:i + width], "big")))
        elif op == "Do" and resources is not None:
            xobj = resources.get("/XObject", {}).get(str(operands[0]))
            if xobj is not None and xobj.get("/Subtype") == "/Form":
                shown_codes(xobj, xobj.get("/Resources", resources), out)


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
    for n, page in enumerate(pdf.pages, 1):
        codes = []
        shown_codes(page, page.get("/Resources"), codes)
        notdef = sorted({f for f, c in codes if c == 0})
        if notdef:
            failures.append(f"page {n}: .notdef drawn from {notdef}")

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
