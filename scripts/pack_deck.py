#!/usr/bin/python3
"""Packs a folder of a deck's XML parts into a .pptx: pack_deck.py FOLDER OUT.pptx

[Content_Types].xml goes first, as PowerPoint writes it; the archive is
written beside its target and renamed over it once complete.
"""
import os
import sys
import zipfile


def pack(src, out):
    names = sorted(os.path.relpath(os.path.join(r, f), src) for r, _, fs in os.walk(src) for f in fs)
    names.sort(key=lambda n: n != "[Content_Types].xml")
    with zipfile.ZipFile(out + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for n in names:
            z.write(os.path.join(src, n), n)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    pack(sys.argv[1], sys.argv[2])
