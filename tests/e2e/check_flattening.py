#!/usr/bin/python3
"""Converts a fixture deck on the engine route twice, once with a setting that
asks for flattened transparency and once with no PDF standard at
compatibility level 7, and checks the flattened PDF:

- no soft mask, no constant alpha below 1, no blend mode other than Normal or
  Compatible, no transparency group on a page or a form it draws;
- qpdf --check is clean;
- every page renders like the unflattened one (pdftoppm at --dpi, compared
  here): the mean difference of the samples stays under --mean and at most
  --spread of the pixels differ by more than --far;
- the same MCIDs are marked on each page, each reached by the structure tree,
  and every marked-content sequence that painted transparently now draws an
  image inside that same sequence.

With --keeps the setting must not flatten: the PDF still uses transparency.
Exits non-zero with one line per failed check.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def convert(scribex, deck, pdf_path, work, settings):
    env = dict(os.environ, SCRIBEX_REGISTRY=os.path.join(work, "registry.reg"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work,
               XDG_STATE_HOME=os.path.join(work, "state"))
    cmd = [scribex, "convert", deck, "-o", pdf_path, "--silent", "--route", "emf"]
    for s in ["convertMultimedia=false", "convertAnimations=false"] + settings:
        cmd += ["--set", s]
    run = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    return check(run.returncode == 0 and os.path.exists(pdf_path),
                 f"scribex convert {settings} failed ({run.returncode}): {run.stdout.strip()} {run.stderr.strip()}")


def is_transparency_group(group):
    return isinstance(group, pikepdf.Dictionary) and group.get("/S") == "/Transparency"


def transparency_in(pdf):
    """What of transparency the file still uses, as readable findings."""
    found, seen = [], set()

    def ext_gstate(name, gs):
        if not isinstance(gs, pikepdf.Dictionary):
            return
        for key in ("/ca", "/CA"):
            if key in gs and float(gs[key]) < 1.0:
                found.append(f"{name}: {key} {float(gs[key])}")
        mask = gs.get("/SMask")
        if isinstance(mask, pikepdf.Dictionary):
            found.append(f"{name}: a soft mask")
        bm = gs.get("/BM")
        if isinstance(bm, pikepdf.Array) and len(bm):
            bm = bm[0]
        if bm is not None and str(bm) not in ("/Normal", "/Compatible"):
            found.append(f"{name}: blend mode {bm}")

    def resources(where, res, depth=0):
        if not isinstance(res, pikepdf.Dictionary) or depth > 32:
            return
        for n, gs in res.get("/ExtGState", {}).items():
            ext_gstate(f"{where} ExtGState {n}", gs)
        for n, x in res.get("/XObject", {}).items():
            if not isinstance(x, pikepdf.Stream) or x.objgen in seen:
                continue
            seen.add(x.objgen)
            if x.get("/Subtype") == "/Image":
                if "/SMask" in x or int(x.get("/SMaskInData", 0)) != 0:
                    found.append(f"{where} image {n}: a soft mask")
            elif x.get("/Subtype") == "/Form":
                if is_transparency_group(x.get("/Group")):
                    found.append(f"{where} form {n}: a transparency group")
                resources(f"{where} form {n}", x.get("/Resources"), depth + 1)
        for n, p in res.get("/Pattern", {}).items():
            if isinstance(p, pikepdf.Stream) and p.objgen not in seen:
                seen.add(p.objgen)
                resources(f"{where} pattern {n}", p.get("/Resources"), depth + 1)

    for i, page in enumerate(pdf.pages, 1):
        if is_transparency_group(page.obj.get("/Group")):
            found.append(f"page {i}: a transparency group")
        resources(f"page {i}", page.obj.get("/Resources"))
    return found


def marked_content(pdf):
    """Per page: {MCID: [operators painted inside]}, the artifact count and
    {MCID: [pixels per inch of each image drawn]};
    forms are followed into, so what they paint counts for the sequence
    that draws them."""
    out = []
    for page in pdf.pages:
        seqs, artifacts, last_cm = {}, [0], [None]

        def walk(obj, res, stack, depth=0):
            for operands, op in pikepdf.parse_content_stream(obj):
                op = str(op)
                if op in ("BDC", "BMC"):
                    props = operands[1] if op == "BDC" else None
                    if isinstance(props, pikepdf.Name) and isinstance(res, pikepdf.Dictionary):
                        props = res.get("/Properties", {}).get(str(props))
                    mcid = props.get("/MCID") if isinstance(props, pikepdf.Dictionary) else None
                    if str(operands[0]) == "/Artifact":
                        artifacts[0] += 1
                    stack.append(int(mcid) if mcid is not None else None)
                    if mcid is not None:
                        seqs.setdefault(int(mcid), [])
                elif op == "EMC":
                    if stack:
                        stack.pop()
                else:
                    mcid = next((m for m in reversed(stack) if m is not None), None)
                    entry = op
                    if op == "gs" and isinstance(res, pikepdf.Dictionary):
                        gs = res.get("/ExtGState", {}).get(str(operands[0]))
                        alpha = min(float(gs.get("/ca", 1)), float(gs.get("/CA", 1))) if gs is not None else 1
                        masked = gs is not None and isinstance(gs.get("/SMask"), pikepdf.Dictionary)
                        entry = "gs-transparent" if alpha < 1 or masked else "gs"
                    elif op == "cm":
                        last_cm[0] = [float(v) for v in operands]
                    elif op == "Do" and isinstance(res, pikepdf.Dictionary):
                        x = res.get("/XObject", {}).get(str(operands[0]))
                        if x is not None and x.get("/Subtype") == "/Image":
                            entry = "image-masked" if "/SMask" in x else "image"
                            if mcid is not None and last_cm[0] and last_cm[0][0] > 0:
                                images.setdefault(mcid, []).append(int(x.Width) * 72 / last_cm[0][0])
                        elif x is not None and x.get("/Subtype") == "/Form" and depth < 16:
                            walk(x, x.get("/Resources", res), stack, depth + 1)
                            entry = "form"
                    if mcid is not None:
                        seqs[mcid].append(entry)

        images = {}
        walk(page, page.obj.get("/Resources"), [])
        out.append((seqs, artifacts[0], images))
    return out


def reached_mcids(pdf):
    """(page number, MCID) pairs the structure tree reaches."""
    pages = {p.obj.objgen: n for n, p in enumerate(pdf.pages)}
    out = set()

    def walk(elem, page, depth=0):
        if depth > 256:
            return
        page = elem.get("/Pg", page) if isinstance(elem, pikepdf.Dictionary) else page
        kids = elem.get("/K") if isinstance(elem, pikepdf.Dictionary) else None
        for kid in (kids if isinstance(kids, pikepdf.Array) else [kids] if kids is not None else []):
            if isinstance(kid, int):
                out.add((pages.get(page.objgen) if page is not None else None, int(kid)))
            elif isinstance(kid, pikepdf.Dictionary):
                if kid.get("/Type") == "/MCR":
                    pg = kid.get("/Pg", page)
                    out.add((pages.get(pg.objgen) if pg is not None else None, int(kid.MCID)))
                elif "/S" in kid:
                    walk(kid, page, depth + 1)

    tree = pdf.Root.get("/StructTreeRoot")
    if tree is not None:
        walk(tree, None)
    return out


def render(pdf_path, dpi, work, stem):
    prefix = os.path.join(work, stem)
    subprocess.run(["pdftoppm", "-r", str(dpi), pdf_path, prefix], check=True, capture_output=True)
    files = sorted(f for f in os.listdir(work) if f.startswith(stem + "-") and f.endswith(".ppm"))
    return [read_ppm(os.path.join(work, f)) for f in files]


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def compare(base, flat, args):
    for n, (a, b) in enumerate(zip(base, flat), 1):
        if not check(a[:2] == b[:2], f"page {n}: rendered {b[0]}x{b[1]}, unflattened {a[0]}x{a[1]}"):
            continue
        pa, pb = a[2], b[2]
        total = len(pa)
        diff = sum(abs(x - y) for x, y in zip(pa, pb))
        far = sum(1 for i in range(0, total, 3) if max(abs(pa[i + k] - pb[i + k]) for k in range(3)) > args.far)
        mean, spread = diff / total, far / (total / 3)
        check(mean <= args.mean, f"page {n}: mean sample difference {mean:.2f} over {args.mean}")
        check(spread <= args.spread,
              f"page {n}: {spread:.2%} of the pixels differ by more than {args.far}, over {args.spread:.2%}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True)
    ap.add_argument("--set", action="append", default=[], help="the setting that asks for flattening")
    ap.add_argument("--keeps", action="store_true", help="the setting keeps transparency")
    ap.add_argument("--dpi", type=int, default=72)
    ap.add_argument("--ppi", type=int, default=0, help="the resolution the product's settings give the images")
    ap.add_argument("--mean", type=float, default=2.0, help="largest mean difference of the samples (0-255)")
    ap.add_argument("--far", type=int, default=64, help="a sample difference that counts as a differing pixel")
    ap.add_argument("--spread", type=float, default=0.01, help="largest share of differing pixels")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="scribex-flatten-")
    deck = os.path.join(work, "deck.pptx")
    pack(args.deck, deck)
    base_path, flat_path = os.path.join(work, "base.pdf"), os.path.join(work, "flat.pdf")
    if not convert(args.scribex, deck, base_path, work, ["pdfStandard=0", "compatibilityLevel=7"]):
        return report()
    if not convert(args.scribex, deck, flat_path, work, args.set):
        return report()
    base, flat = pikepdf.open(base_path), pikepdf.open(flat_path)
    check(transparency_in(base), "the unflattened PDF uses no transparency: the deck tests nothing")

    q = subprocess.run(["qpdf", "--check", flat_path], capture_output=True, text=True)
    check(q.returncode == 0, "qpdf --check: " + (q.stdout + q.stderr).strip()[-500:])
    if args.keeps:
        check(transparency_in(flat), f"{args.set} lost its transparency")
        return report()
    for finding in transparency_in(flat):
        check(False, finding)

    check(len(flat.pages) == len(base.pages), f"{len(flat.pages)} pages, unflattened {len(base.pages)}")
    reached = reached_mcids(flat)
    for n, ((bseq, bart, _), (fseq, fart, fimages)) in enumerate(zip(marked_content(base), marked_content(flat)), 1):
        check(sorted(fseq) == sorted(bseq), f"page {n}: MCIDs {sorted(fseq)}, unflattened {sorted(bseq)}")
        check(fart >= bart, f"page {n}: {fart} artifacts, unflattened {bart}")
        for mcid in fseq:
            check((n - 1, mcid) in reached, f"page {n}: MCID {mcid} is not reached by the structure tree")
        for mcid, ops in bseq.items():
            if "gs-transparent" in ops or "image-masked" in ops:
                check("image" in fseq.get(mcid, []),
                      f"page {n}: MCID {mcid} painted transparently and holds no image now: {fseq.get(mcid)}")
                # The product's image settings reach the pass: an image of
                # r pixels per inch is drawn at (r - 1) / 72 pixels a point.
                for ppi in fimages.get(mcid, []) if args.ppi else []:
                    check(abs(ppi - (args.ppi - 1)) < 1.5,
                          f"page {n}: MCID {mcid} has an image of {ppi:.1f} pixels per inch, not {args.ppi}")

    compare(render(base_path, args.dpi, work, "base"), render(flat_path, args.dpi, work, "flat"), args)
    return report()


def report():
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
