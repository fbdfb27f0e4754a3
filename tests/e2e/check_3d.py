#!/usr/bin/python3
"""Inserts a U3D model into a fixture deck with `scribex insert-3d`, converts
the deck and checks the 3D annotation of the PDF; then checks that the
insertion refuses what it cannot insert without touching the deck, and that
a deck whose 3D control is not registered converts without one.

Exits non-zero with one line per failed check.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def u3d_file(tail):
    """A U3D file header block (ECMA-363 9.4.1) and the bytes after it."""
    header = struct.pack("<III", 0x00443355, 24, 0) + struct.pack("<hhIIQI", 0, 0, 0, 0, 36 + len(tail), 106)
    return header + tail


def kids(elem):
    k = elem.get("/K")
    if k is None:
        return []
    return list(k) if isinstance(k, pikepdf.Array) else [k]


def annot_elements(elem, parent, out):
    """(parent element, Annot element) pairs of the structure tree."""
    for kid in kids(elem):
        if isinstance(kid, pikepdf.Dictionary) and "/S" in kid:
            if str(kid.S) == "/Annot":
                out.append((parent, kid))
            annot_elements(kid, kid, out)
    return out


def run(scribex, env, *args):
    return subprocess.run([scribex, *args], capture_output=True, text=True, env=env, timeout=300)


def registry_with(default_reg, path, change):
    """The install's registry with each section passed through change (None drops it)."""
    sections = re.split(r"\n(?=\[)", open(default_reg, encoding="utf-8").read())
    kept = [t for t in (change(s) for s in sections) if t is not None]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(kept))


L3D_CLSID = "8E0B6A3C-2F41-4C7D-9A15-6B3E0D2C7F51"
PLAYER_CLSID = "6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61"


def check_refusals(scribex, env, work, deck, default_reg):
    original = open(deck, "rb").read()
    text = os.path.join(work, "notes.u3d")
    with open(text, "w") as f:
        f.write("not a model\n")
    for what, args in [("no file", []), ("a file that is not U3D", ["--file", text])]:
        r = run(scribex, env, "insert-3d", deck, *args)
        lines = [line for line in r.stderr.splitlines() if line.strip()]
        check(r.returncode != 0 and len(lines) == 1, f"insert-3d with {what}: exit {r.returncode}, {lines}")
        check(open(deck, "rb").read() == original, f"insert-3d with {what} changed the deck")
    # A control behind the 3D ProgID that cannot choose a file (the player
    # has no such method): the inserted object goes again.
    odd = os.path.join(work, "odd")
    os.makedirs(odd)
    registry_with(default_reg, os.path.join(odd, "registry.reg"),
                  lambda s: s.replace(L3D_CLSID, PLAYER_CLSID) if s.startswith("[HKEY_CLASSES_ROOT\\L3DOFC.") else s)
    r = run(scribex, dict(env, SCRIBEX_REGISTRY=os.path.join(odd, "registry.reg")), "insert-3d", deck, "--file",
            os.path.join(work, "model.u3d"))
    check(r.returncode != 0 and open(deck, "rb").read() == original,
          f"insert-3d with a control that fails its file choice: exit {r.returncode}, deck changed: "
          f"{open(deck, 'rb').read() != original}")

    # A name so long that no file can be made beside it: the save cannot
    # write its new package, whoever runs the test.
    target = os.path.join(work, "d" * 245 + ".pptx")
    shutil.copy(deck, target)
    r = run(scribex, env, "insert-3d", target, "--file", os.path.join(work, "model.u3d"))
    lines = [line for line in r.stderr.splitlines() if line.strip()]
    check(r.returncode != 0 and len(lines) == 1, f"insert-3d into a deck it cannot write: exit {r.returncode}, {lines}")
    check(open(target, "rb").read() == original, "insert-3d into a deck it cannot write changed it")
    os.remove(target)


def check_annotation(pdf_path, model):
    pdf = pikepdf.open(pdf_path)
    found = [(i, a) for i, p in enumerate(pdf.pages) for a in p.get("/Annots", []) if a.get("/Subtype") == "/3D"]
    if not check(len(found) == 1, f"{len(found)} 3D annotations, expected 1"):
        return
    page, a = found[0]
    d = a["/3DD"]
    check(d.get("/Subtype") == "/U3D" and bytes(d.read_bytes()) == model, "the 3D stream is not the model's bytes")
    check(len(d.get("/VA", [])) == 2 and "/3DV" in a and a["/3DV"].get("/Type") == "/3DView", "views missing")
    check(a.get("/3DA", {}).get("/DIS") == "/I", "no activation /DIS /I")
    check("/OnInstantiate" in d, "no start-up script")
    check(bool(str(a.get("/Contents", ""))), "no /Contents")
    poster = a.get("/AP", {}).get("/N")
    images = [v for _, v in poster.Resources.XObject.items()] if poster is not None else []
    check(len(images) == 1 and int(images[0].Width) > 1, "the poster does not draw the control's bitmap")
    check(b"Do" in poster.read_bytes() if poster is not None else False, "the poster draws nothing")
    tree = pdf.Root.StructTreeRoot
    pairs = annot_elements(tree, None, [])
    hits = [(p, e) for p, e in pairs for k in kids(e)
            if isinstance(k, pikepdf.Dictionary) and k.get("/Type") == "/OBJR" and k.Obj.objgen == a.objgen]
    if check(len(hits) == 1, "no Annot element refers to the 3D annotation"):
        parent, _ = hits[0]
        check(parent is not None and str(parent.S) != "/Annot", "the Annot element has no shape element above it")
    # The poster stands in for what the control printed: nothing of it is
    # left on the page untagged.
    check(all(reached(pdf, pg, m) for pg, m in frame_mcids(pdf)), "the control's printed frame is left untagged")
    check("/StructParent" in a, "the 3D annotation has no /StructParent")
    if "/StructParent" in a:
        nums = list(tree.ParentTree.Nums)
        owners = {int(nums[i]): nums[i + 1] for i in range(0, len(nums), 2)}
        owner = owners.get(int(a.StructParent))
        check(owner is not None and any(owner.objgen == e.objgen for _, e in hits),
              "the parent tree does not lead the annotation back to its Annot element")


def frame_mcids(pdf):
    """(page, MCID) of the marked content that paints the blank control frame."""
    found = []
    for page in pdf.pages:
        stack = []
        for operands, op in pikepdf.parse_content_stream(page):
            op = str(op)
            if op in ("BDC", "BMC"):
                props = operands[1] if op == "BDC" and len(operands) > 1 else None
                stack.append(int(props.MCID) if isinstance(props, pikepdf.Dictionary) and "/MCID" in props else None)
            elif op == "EMC" and stack:
                stack.pop()
            elif op == "rg" and [round(float(v), 3) for v in operands] == [0.949] * 3:
                found.append((page, next((m for m in reversed(stack) if m is not None), None)))
    return found


def reached(pdf, page, mcid):
    nums = list(pdf.Root.StructTreeRoot.ParentTree.Nums)
    entry = {int(nums[i]): nums[i + 1] for i in range(0, len(nums), 2)}.get(int(page.get("/StructParents", -1)))
    return entry is not None and mcid is not None and mcid < len(entry) and isinstance(entry[mcid], pikepdf.Dictionary)


def check_without_3d(args, env, deck, pdf_path, what):
    r = run(args.scribex, env, "convert", deck, "-o", pdf_path, "--silent", "--route", args.route)
    if not check(r.returncode == 0, f"convert {what} failed ({r.returncode}): {r.stderr.strip()}"):
        return
    pdf = pikepdf.open(pdf_path)
    n = sum(1 for p in pdf.pages for a in p.get("/Annots", []) if a.get("/Subtype") == "/3D")
    check(n == 0, f"{n} 3D annotations {what}")
    frames = frame_mcids(pdf)
    check(len(frames) == 1 and reached(pdf, *frames[0]),
          f"{what}, the control's printed frame is not tagged content the structure tree reaches: {frames}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True, help="folder of the deck's XML parts")
    ap.add_argument("--default-reg", required=True, help="the install tree's default.reg")
    ap.add_argument("--route", choices=["print", "emf"], default="print")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="scribex-3d-")
    env = dict(os.environ, SCRIBEX_REGISTRY=os.path.join(work, "registry.reg"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work,
               XDG_STATE_HOME=os.path.join(work, "state"))
    deck = os.path.join(work, "deck.pptx")
    pack(args.deck, deck)
    model = u3d_file(b"model" * 400)
    with open(os.path.join(work, "model.u3d"), "wb") as f:
        f.write(model)

    check_refusals(args.scribex, env, work, deck, args.default_reg)

    # Without the version-independent ProgID (and so without its CurVer)
    # the first version is inserted.
    first = os.path.join(work, "first")
    os.makedirs(first)
    registry_with(args.default_reg, os.path.join(first, "registry.reg"),
                  lambda s: None if re.match(r"\[HKEY_CLASSES_ROOT\\L3DOFC\.L3DOfcCtrl[\]\\]", s) else s)
    shutil.copy(deck, os.path.join(first, "deck.pptx"))
    r = run(args.scribex, dict(env, SCRIBEX_REGISTRY=os.path.join(first, "registry.reg")), "insert-3d",
            os.path.join(first, "deck.pptx"), "--file", os.path.join(work, "model.u3d"))
    check(r.returncode == 0, f"insert-3d without the control's CurVer failed ({r.returncode}): {r.stderr.strip()}")

    r = run(args.scribex, env, "insert-3d", deck, "--file", os.path.join(work, "model.u3d"))
    if not check(r.returncode == 0, f"insert-3d failed ({r.returncode}): {r.stderr.strip()}"):
        return report()
    pdf_path = os.path.join(work, "deck.pdf")
    r = run(args.scribex, env, "convert", deck, "-o", pdf_path, "--silent", "--route", args.route)
    if check(r.returncode == 0, f"convert failed ({r.returncode}): {r.stderr.strip()}"):
        q = subprocess.run(["qpdf", "--check", pdf_path], capture_output=True, text=True)
        check(q.returncode == 0, "qpdf --check: " + (q.stdout + q.stderr).strip()[-300:])
        check_annotation(pdf_path, model)

    # Without the control's registration, or with a control that keeps no
    # model, the deck converts without 3D, the control's frame tagged.
    bare = os.path.join(work, "bare")
    os.makedirs(bare)
    registry_with(args.default_reg, os.path.join(bare, "registry.reg"),
                  lambda s: None if "L3DOFC" in s or L3D_CLSID in s else s)
    check_without_3d(args, dict(env, SCRIBEX_REGISTRY=os.path.join(bare, "registry.reg")), deck,
                     os.path.join(bare, "deck.pdf"), "without the control")
    empty = os.path.join(work, "empty.pptx")
    with zipfile.ZipFile(deck) as source, zipfile.ZipFile(empty, "w", zipfile.ZIP_DEFLATED) as target:
        for item in source.infolist():
            data = source.read(item.filename)
            target.writestr(item, b"" if re.fullmatch(r"ppt/activeX/activeX\d+\.bin", item.filename) else data)
    check_without_3d(args, env, empty, os.path.join(work, "empty.pdf"), "with a control that has no model")
    return report(work)


def report(work=None):
    for f in failures:
        print("FAIL:", f)
    if not failures and work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
