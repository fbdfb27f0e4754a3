#!/usr/bin/python3
"""Edits a picture of a fixture deck in the companion editor with the scribex command.

The edited picture must stand where the old one stood (place, size, stacking
position, alternate text) and the old one must be gone; a selection that is
not one picture must be refused in one line, leaving the deck byte for byte
as it was. Exits non-zero with one line per failed check.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

failures = []
NS = {"p": "http://schemas.openxmlformats.org/presentationml/2006/main",
      "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def shapes(deck, slide):
    """(name, descr, kind, xfrm, image bytes) of the slide's top-level shapes, in stacking order."""
    import xml.etree.ElementTree as ET
    with zipfile.ZipFile(deck) as z:
        root = ET.fromstring(z.read(f"ppt/slides/slide{slide}.xml"))
        rels = ET.fromstring(z.read(f"ppt/slides/_rels/slide{slide}.xml.rels"))
        targets = {r.get("Id"): r.get("Target") for r in rels}
        out = []
        for child in root.find("p:cSld/p:spTree", NS):
            kind = child.tag.split("}")[1]
            c_nv = child.find(".//p:cNvPr", NS)
            if c_nv is None:
                continue
            off = child.find(".//a:xfrm/a:off", NS)
            ext = child.find(".//a:xfrm/a:ext", NS)
            xfrm = (off.get("x"), off.get("y"), ext.get("cx"), ext.get("cy")) if off is not None and ext is not None else None
            image = None
            blip = child.find(".//a:blip", NS)
            if blip is not None:
                target = targets[blip.get(f"{{{NS['r']}}}embed")]
                image = z.read(os.path.normpath(os.path.join("ppt/slides", target)))
            out.append((c_nv.get("name"), c_nv.get("descr"), kind, xfrm, image))
        return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="scribex-edit-")
    deck = os.path.join(work, "deck.pptx")
    pack(args.deck, deck)
    original = open(deck, "rb").read()
    env = dict(os.environ, SCRIBEX_REGISTRY=os.path.join(work, "registry.reg"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work,
               XDG_STATE_HOME=os.path.join(work, "state"), TMPDIR=work)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)

    def edit(*extra):
        return subprocess.run([args.scribex, "edit-image", deck, "--action", "0", *extra], capture_output=True,
                              text=True, env=env, timeout=120)

    for extra, says in [((), "nothing is selected"), (("--slide", "1", "--shape", "Title 1"), "is not a picture"),
                        (("--slide", "1", "--shape", "Group 5"), "is not a picture"),
                        (("--slide", "9", "--shape", "Picture 3"), "no slide 9")]:
        run = edit(*extra)
        lines = run.stderr.strip().splitlines()
        check(run.returncode != 0, f"{extra}: exit status 0")
        check(len(lines) == 1 and says in lines[0], f"{extra}: said {run.stderr!r}")
        check(open(deck, "rb").read() == original, f"{extra}: the deck changed")

    before = shapes(deck, 1)
    run = edit("--slide", "1", "--shape", "Picture 3")
    if not check(run.returncode == 0, f"edit failed ({run.returncode}): {run.stdout.strip()} {run.stderr.strip()}"):
        return report(work)
    after = shapes(deck, 1)
    names = [s[0] for s in after]
    check("Picture 3" not in names, f"the old picture is still there: {names}")
    check(len(after) == len(before), f"{len(before)} shapes became {len(after)}")
    old_at = [s[0] for s in before].index("Picture 3")
    if check(old_at < len(after), "the slide lost shapes"):
        new = after[old_at]
        old = before[old_at]
        check(new[2] == "pic", f"at the old place in the stacking order stands a {new[2]} ({new[0]})")
        check(new[3] == old[3], f"place and size {new[3]}, expected {old[3]}")
        check(new[1] == old[1], f"alternate text {new[1]!r}, expected {old[1]!r}")
        check(new[4] is not None and new[4][:8] == b"\x89PNG\r\n\x1a\n" and new[4] != old[4],
              "the picture is not the editor's PNG")
        check([s[0] for i, s in enumerate(after) if i != old_at] == [s[0] for i, s in enumerate(before) if i != old_at],
              f"the other shapes moved: {names}")
    return report(work)


def report(work):
    for f in failures:
        print(f)
    if not failures:
        subprocess.run(["rm", "-rf", work])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
