#!/usr/bin/python3
"""Converts a fixture deck with the scribex command and checks the tagged PDF.

The deck is a folder of XML parts (tests/fixtures/decks/<name>); what the PDF
must hold is a JSON file beside this script. Exits non-zero with one line per
failed check.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tagged_content  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def name_of(obj):
    return str(obj)[1:] if isinstance(obj, pikepdf.Name) else None


def struct_kids(elem):
    k = elem.get("/K")
    if k is None:
        return []
    return list(k) if isinstance(k, pikepdf.Array) else [k]


def is_elem(obj):
    return isinstance(obj, pikepdf.Dictionary) and "/S" in obj


def walk_marked_references(elem, page_of, out, objrefs):
    """Every (page objgen, MCID) and annotation the element and its kids reach."""
    page = elem.get("/Pg", page_of)
    for kid in struct_kids(elem):
        if isinstance(kid, int):
            out.add((page.objgen if page is not None else None, int(kid)))
        elif isinstance(kid, pikepdf.Dictionary):
            t = kid.get("/Type")
            if t == "/MCR":
                pg = kid.get("/Pg", page)
                out.add((pg.objgen if pg is not None else None, int(kid.MCID)))
            elif t == "/OBJR":
                objrefs.append(kid.Obj)
            elif is_elem(kid):
                walk_marked_references(kid, page, out, objrefs)


def descendants(elem):
    for kid in struct_kids(elem):
        if is_elem(kid):
            yield kid
            yield from descendants(kid)


def attributes_of(elem):
    """The element's attribute entries, every owner merged."""
    out = {}
    a = elem.get("/A")
    for obj in (a if isinstance(a, pikepdf.Array) else ([a] if a is not None else [])):
        if isinstance(obj, pikepdf.Dictionary):
            for k, v in obj.items():
                if k != "/O":
                    out[k] = v
    return out


def marked_sequences(page):
    """(tag, properties) of each outermost marked-content sequence of the page."""
    seqs, depth = [], 0
    for operands, op in pikepdf.parse_content_stream(page):
        op = str(op)
        if op in ("BDC", "BMC"):
            if depth == 0:
                tag = name_of(operands[0])
                props = operands[1] if op == "BDC" else None
                if isinstance(props, pikepdf.Name):
                    props = page.Resources.get("/Properties", {}).get(str(props))
                seqs.append((tag, props))
            depth += 1
        elif op == "EMC":
            depth = max(0, depth - 1)
    return seqs


def struct_text_by_slide(pdf_path):
    """The text under each Slide element, from poppler's structure dump."""
    out = subprocess.run(["pdfinfo", "-struct-text", pdf_path], capture_output=True, text=True)
    # The dump shows the standard types the role map gives; the slides are
    # the kids of the one Document element, two spaces in.
    slides, current = [], None
    for line in out.stdout.splitlines():
        stripped = line.lstrip()
        depth = len(line) - len(stripped)
        if depth == 2 and re.match(r"^[A-Za-z]", stripped):
            current = []
            slides.append(current)
        elif current is not None and stripped.startswith('"'):
            current.append(stripped.strip('"'))
    return slides, out.stderr


# A click entrance on one shape (PowerPoint's Appear), as slide XML timing.
ENTRANCE = ('<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot">'
            '<p:childTnLst><p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq">'
            '<p:childTnLst><p:par><p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst>'
            '<p:childTnLst><p:par><p:cTn id="4" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst>'
            '<p:childTnLst><p:par><p:cTn id="5" presetID="1" presetClass="entr" presetSubtype="0" fill="hold" '
            'nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst><p:set><p:cBhvr>'
            '<p:cTn id="6" dur="1" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst></p:cTn><p:tgtEl>'
            '<p:spTgt spid="{spid}"/></p:tgtEl><p:attrNameLst><p:attrName>style.visibility</p:attrName>'
            '</p:attrNameLst></p:cBhvr><p:to><p:strVal val="visible"/></p:to></p:set></p:childTnLst></p:cTn></p:par>'
            '</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq>'
            '</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>')


def animate(deck_dir, work, slide, spid):
    """A copy of the deck in which the shape spid of the slide enters on a click."""
    copy = os.path.join(work, "deck")
    shutil.copytree(deck_dir, copy)
    path = os.path.join(copy, "ppt", "slides", f"slide{slide}.xml")
    with open(path, encoding="utf-8") as f:
        xml = f.read()
    if not check("<p:timing" not in xml and "</p:sld>" in xml, f"slide {slide} cannot take an animation"):
        return copy
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml.replace("</p:sld>", ENTRANCE.replace("{spid}", str(spid)) + "</p:sld>"))
    return copy


def painting_outside_groups(page):
    """Painting operators of the page's own content outside any /OC marked
    content, other than the background artifact and the title's H1."""
    count, stack = 0, []
    for operands, op in pikepdf.parse_content_stream(page):
        op = str(op)
        if op in ("BDC", "BMC"):
            kind = None
            if op == "BDC" and str(operands[0]) == "/Artifact" and isinstance(operands[1], pikepdf.Dictionary):
                kind = str(operands[1].get("/Type", ""))
            stack.append((str(operands[0]), kind))
        elif op == "EMC":
            if stack:
                stack.pop()
        elif op in tagged_content.PAINTING or op == "Do":
            tags = [t for t, _ in stack]
            if "/OC" in tags or "/H1" in tags or any(k == "/Background" for _, k in stack):
                continue
            count += 1
    return count


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True, help="folder of the deck's XML parts")
    ap.add_argument("--expect", required=True)
    ap.add_argument("--route", choices=["print", "emf"], default="print")
    ap.add_argument("--set", action="append", default=[])
    ap.add_argument("--beside", action="append", default=[], help="a file the deck links to, put beside it")
    ap.add_argument("--pdfa-part", type=int, default=0, help="the PDF/A part the XMP must name")
    ap.add_argument("--permissions-password", help="asks for security, which PDF/A output must not get")
    ap.add_argument("--animate", metavar="SLIDE:SPID",
                    help="the shape enters on a click: all the slide paints but its background and title "
                         "lies in optional content")
    ap.add_argument("--ppt-version", type=int, help="the PowerPoint version the conversion plays")
    ap.add_argument("--pdfua", action="store_true", help="converts with PDF/UA identification and checks its entries")
    args = ap.parse_args()
    expect = json.load(open(args.expect))

    work = tempfile.mkdtemp(prefix="scribex-e2e-")
    deck = os.path.join(work, "deck.pptx")
    pdf_path = os.path.join(work, "deck.pdf")
    animated = tuple(int(v) for v in args.animate.split(":")) if args.animate else None
    pack(animate(args.deck, work, *animated) if animated else args.deck, deck)
    for extra in args.beside:
        shutil.copy(extra, os.path.join(work, os.path.basename(extra)))
    env = dict(os.environ, SCRIBEX_REGISTRY=os.path.join(work, "registry.reg"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work)
    cmd = [args.scribex, "convert", deck, "-o", pdf_path, "--silent", "--route", args.route]
    if args.ppt_version:
        cmd += ["--ppt-version", str(args.ppt_version)]
    for s in ["convertMultimedia=false", "convertAnimations=" + ("true" if animated else "false")] + args.set + ["pdfUaIdentification=true"] * args.pdfua:
        cmd += ["--set", s]
    if args.permissions_password:
        secret = os.path.join(work, "permissions.txt")
        with open(secret, "w") as f:
            f.write(args.permissions_password + "\n")
        cmd += ["--permissions-password-file", secret]
    run = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    if not check(run.returncode == 0 and os.path.exists(pdf_path),
                 f"scribex convert failed ({run.returncode}): {run.stdout.strip()} {run.stderr.strip()}"):
        return report()

    q = subprocess.run(["qpdf", "--check", pdf_path], capture_output=True, text=True)
    check(q.returncode == 0, "qpdf --check: " + (q.stdout + q.stderr).strip()[-500:])
    s = subprocess.run(["pdfinfo", "-struct", pdf_path], capture_output=True, text=True)
    check(s.returncode == 0 and not s.stderr.strip(), "pdfinfo -struct warns: " + s.stderr.strip()[:500])

    pdf = pikepdf.open(pdf_path)
    pages = list(pdf.pages)
    # Every painting operator tagged or an artifact, each MCID reached once
    # and mapped back by the parent tree.
    for fault in tagged_content.check(pdf)[0]:
        check(False, fault)
    check(len(pages) == expect["pages"], f"{len(pages)} pages, expected {expect['pages']}")
    root = pdf.Root
    check("/MarkInfo" in root and bool(root.MarkInfo.get("/Marked")), "no /MarkInfo /Marked true")
    # Language tags compare without case (BCP 47).
    check(str(root.get("/Lang", "")).lower() == expect["lang"].lower(),
          f"/Lang is {root.get('/Lang')}, expected {expect['lang']}")

    # The structure: one Document, one Slide per page in page order.
    tree = root.get("/StructTreeRoot")
    if check(tree is not None, "no structure tree"):
        role_map = tree.get("/RoleMap", {})

        def std(elem):
            s = str(elem.S)
            return str(role_map.get(s, s))

        top = [k for k in struct_kids(tree) if is_elem(k)]
        check(len(top) == 1 and std(top[0]) == "/Document", f"top of the tree: {[str(k.S) for k in top]}")
        if top:
            slides = [k for k in struct_kids(top[0]) if is_elem(k)]
            check([str(k.S) for k in slides] == ["/Slide"] * len(pages),
                  f"the Document's kids are {[str(k.S) for k in slides]}")
            page_number = {p.obj.objgen: n for n, p in enumerate(pages)}
            for i, sl in enumerate(slides[: len(pages)]):
                marks, _ = set(), []
                walk_marked_references(sl, None, marks, _)
                on = sorted({page_number.get(pg, -1) for pg, _mcid in marks})
                check(on == [i], f"Slide {i + 1} reaches content on pages {[n + 1 for n in on]}")

            reached, objrefs = set(), []
            walk_marked_references(tree, None, reached, objrefs)
            for n, page in enumerate(pages, 1):
                kinds = set()
                for tag, props in marked_sequences(page):
                    if tag == "Artifact":
                        kinds.add(str(props.get("/Type")) if isinstance(props, pikepdf.Dictionary) else "")
                        continue
                    mcid = props.get("/MCID") if isinstance(props, pikepdf.Dictionary) else None
                    check(mcid is not None and (page.obj.objgen, int(mcid)) in reached,
                          f"page {n}: marked content {tag} {mcid} is neither tagged nor an artifact")
                check("/Background" in kinds, f"page {n}: no Background artifact (master content)")
                if n in expect.get("pagination_pages", []):
                    check("/Pagination" in kinds, f"page {n}: no Pagination artifact (footer, date, number)")

            # Elements each slide must hold: a type, its alternate text, and
            # attribute values (any owner).
            for want in expect.get("elements", []):
                i = want["slide"] - 1
                found = False
                for e in descendants(slides[i]) if i < len(slides) else []:
                    if str(e.S) != want["type"]:
                        continue
                    if "alt" in want and str(e.get("/Alt", "")) != want["alt"]:
                        continue
                    attrs = attributes_of(e)
                    if all(str(attrs.get(k)) == str(v) for k, v in want.get("attrs", {}).items()):
                        found = True
                        break
                check(found, f"slide {want['slide']}: no element {want}")

            # Element text, in reading order, as poppler reads it.
            texts, warnings = struct_text_by_slide(pdf_path)
            for i, want in enumerate(expect["slide_texts"]):
                got = " ".join(texts[i]) if i < len(texts) else ""
                pos = 0
                for piece in want:
                    at = got.find(piece, pos)
                    if not check(at >= 0, f"slide {i + 1}: text {piece!r} missing or out of order in {got!r}"):
                        break
                    pos = at + len(piece)

            # Every link annotation has its Link element.
            linked = {o.objgen for o in objrefs}
            uris, gotos = set(), set()
            for n, page in enumerate(pages, 1):
                for a in page.get("/Annots", []):
                    if a.get("/Subtype") != "/Link":
                        continue
                    check(a.objgen in linked, f"page {n}: a link annotation without its Link element")
                    check("/StructParent" in a, f"page {n}: a link annotation without /StructParent")
                    act = a.get("/A")
                    if act is not None and act.get("/S") == "/URI":
                        uris.add(str(act.URI))
                    dest = a.get("/Dest") or (act.get("/D") if act is not None else None)
                    if isinstance(dest, pikepdf.Array) and len(dest):
                        for m, p in enumerate(pages, 1):
                            if p.obj.objgen == dest[0].objgen:
                                gotos.add((n, m))
            check(set(expect["uris"]) <= uris, f"URIs {sorted(uris)}, expected {expect['uris']}")
            want_gotos = {tuple(g) for g in expect.get("gotos_" + args.route, expect["gotos"])}
            check(gotos == want_gotos, f"slide jumps {sorted(gotos)}, expected {sorted(want_gotos)}")

    # Players: RichMedia annotations with their assets and MIME types, and
    # Screen annotations with a Rendition action.
    rich, screens = [], []
    for page in pages:
        for a in page.get("/Annots", []):
            if a.get("/Subtype") == "/RichMedia":
                rich.append(a)
            elif a.get("/Subtype") == "/Screen":
                screens.append(a)
    check(len(rich) >= expect.get("rich_media", 0), f"{len(rich)} RichMedia annotations")
    mimes = set()
    for a in rich:
        assets = a.get("/RichMediaContent", {}).get("/Assets", {}).get("/Names", [])
        for i in range(1, len(assets), 2):
            ef = assets[i].get("/EF", {}).get("/F")
            if ef is not None:
                mimes.add(str(ef.get("/Subtype", "")))
    check(set(expect.get("asset_types", [])) <= mimes, f"asset types {sorted(mimes)}")
    check(len(screens) >= expect.get("screens", 0), f"{len(screens)} Screen annotations")
    for a in screens:
        act = a.get("/A")
        check(act is not None and act.get("/S") == "/Rendition", "a Screen annotation without a Rendition action")

    if animated and check(animated[0] <= len(pages), f"no page {animated[0]}"):
        outside = painting_outside_groups(pages[animated[0] - 1])
        check(outside == 0, f"page {animated[0]}: {outside} painting operators show before the click")

    # Animation steps: optional-content groups named "Anim..." registered in
    # /OCProperties, and the page's PresSteps chain walked forward and back.
    if "animated_pages" in expect:
        ocprops = root.get("/OCProperties")
        groups = [g for g in (ocprops.get("/OCGs", []) if ocprops is not None else []) if str(g.get("/Name", "")).startswith("Anim")]
        check(len(groups) >= expect.get("animation_groups", 1), f"{len(groups)} animation groups in /OCProperties")
        for n in expect["animated_pages"]:
            page = pages[n - 1].obj
            node = page.get("/PresSteps")
            if not check(node is not None, f"page {n}: no /PresSteps"):
                continue
            chain, seen = [], set()
            while node is not None and node.objgen not in seen:
                seen.add(node.objgen)
                chain.append(node)
                node = node.get("/Next")
            check(len(chain) >= expect.get("steps", 1), f"page {n}: {len(chain)} navigation nodes")
            # ISO 32000-1 12.4.4.2: /NA and /PA are the actions forward and
            # back; /Prev, when there, names the node before.
            for a, b in zip(chain, chain[1:]):
                back = b.get("/Prev")
                check(back is None or back.objgen == a.objgen, f"page {n}: /Prev does not name the step before")
            transitions = 0
            for node in chain:
                forward = node.get("/NA")
                following = forward.get("/Next") if isinstance(forward, pikepdf.Dictionary) else None
                if isinstance(following, pikepdf.Dictionary) and following.get("/S") == "/Trans":
                    transitions += 1
            check(transitions >= expect.get("steps", 1), f"page {n}: {transitions} steps with a transition")
            for node in chain:
                check("/NA" in node or "/Next" in node, f"page {n}: a step with no way forward")
                check("/PA" in node or "/Prev" in node, f"page {n}: a step with no way back")

    masked = sum(1 for page in pages for _, im in page.images.items() if "/SMask" in im)
    check(masked >= expect.get("soft_masks", 0), f"{masked} images with soft masks, expected {expect.get('soft_masks', 0)}")
    files = [a for page in pages for a in page.get("/Annots", []) if a.get("/Subtype") == "/FileAttachment"]
    check(len(files) >= expect.get("file_attachments", 0), f"{len(files)} file attachment annotations")
    for a in files:
        check("/EF" in a.FS, "a file attachment annotation without its embedded file")

    # Bookmarks: one per slide, with the slide's title.
    with pdf.open_outline() as outline:
        titles = [item.title for item in outline.root]
    check(titles == expect["titles"], f"bookmarks {titles}, expected {expect['titles']}")

    info = pdf.docinfo
    for key, value in expect["info"].items():
        check(str(info.get("/" + key, "")) == value, f"/{key} is {info.get('/' + key)!r}, expected {value!r}")

    if args.pdfa_part:
        xmp = pdf.open_metadata()
        check(xmp.get("pdfaid:part") == str(args.pdfa_part), f"pdfaid:part is {xmp.get('pdfaid:part')}")
        check(not pdf.is_encrypted, "a PDF/A file is encrypted")
        check_xmp_agrees_with_info(pdf)
    if args.pdfua:
        check_pdfua(pdf)
    return report()


def read_xmp(pdf):
    # Read only: leaving pikepdf's "with" block would copy the XMP into the
    # document information and hide a disagreement.
    return pdf.open_metadata(set_pikepdf_as_editor=False, update_docinfo=False)


def check_xmp_agrees_with_info(pdf):
    """ISO 19005-1 6.7.3: the XMP repeats the document information."""
    info = pdf.docinfo
    xmp = read_xmp(pdf)
    pairs = [("/Title", "dc:title"), ("/Subject", "dc:description"), ("/Keywords", "pdf:Keywords"),
             ("/Creator", "xmp:CreatorTool"), ("/Producer", "pdf:Producer")]
    for key, prop in pairs:
        if key in info:
            check(str(xmp.get(prop, "")) == str(info[key]), f"XMP {prop} {xmp.get(prop)!r} is not {key} {str(info[key])!r}")
    if "/Author" in info:
        check(list(xmp.get("dc:creator", [])) == [str(info.Author)], f"XMP dc:creator {xmp.get('dc:creator')!r}")
    if "/CreationDate" in info:
        check(bool(xmp.get("xmp:CreateDate")), "no xmp:CreateDate for /CreationDate")


def check_pdfua(pdf):
    """What ISO 14289-1 asks of the document and its annotations."""
    root = pdf.Root
    xmp = read_xmp(pdf)
    part = xmp.get("{http://www.aiim.org/pdfua/ns/id/}part")
    check(part == "1", f"pdfuaid:part is {part!r}")
    title = str(xmp.get("dc:title", "") or "")
    check(title != "" and title == str(pdf.docinfo.get("/Title", "")),
          f"XMP dc:title {title!r}, /Info /Title {pdf.docinfo.get('/Title')!r}")
    check(root.get("/ViewerPreferences", {}).get("/DisplayDocTitle") is True, "no /ViewerPreferences /DisplayDocTitle true")
    ocprops = root.get("/OCProperties")
    if ocprops is not None:
        for config in [ocprops.get("/D")] + list(ocprops.get("/Configs", [])):
            if config is not None:
                check(str(config.get("/Name", "")) != "", "an optional content configuration without /Name")
    # Which element references each annotation.
    owner = {}
    todo = list(struct_kids(root.StructTreeRoot)) if "/StructTreeRoot" in root else []
    while todo:
        e = todo.pop()
        if not is_elem(e):
            continue
        for k in struct_kids(e):
            if isinstance(k, pikepdf.Dictionary) and k.get("/Type") == "/OBJR":
                owner[k.Obj.objgen] = str(e.S)
            elif is_elem(k):
                todo.append(k)
    annotated = 0
    for n, page in enumerate(pdf.pages, 1):
        annots = [a for a in page.get("/Annots", []) if a.get("/Subtype") not in ("/Popup", "/PrinterMark")]
        if not annots:
            continue
        check(page.get("/Tabs") == "/S", f"page {n}: annotations without /Tabs /S")
        for a in annots:
            annotated += 1
            kind = str(a.get("/Subtype"))
            want = "/Link" if kind == "/Link" else "/Annot"
            check(owner.get(a.objgen) == want, f"page {n}: {kind} annotation under {owner.get(a.objgen)}, not {want}")
            check("/StructParent" in a, f"page {n}: {kind} annotation without /StructParent")
            check(str(a.get("/Contents", "")).strip() != "", f"page {n}: {kind} annotation without /Contents")
    check(annotated > 0, "no annotation to check")


def report():
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
