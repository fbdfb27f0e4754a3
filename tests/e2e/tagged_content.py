#!/usr/bin/python3
"""Checks that everything a tagged PDF paints is tagged or an artifact.

ISO 14289-1 7.1 and ISO 32000-1 14.8.2.2: every painting operator of a page,
and of every form XObject the page draws, lies in marked content that the
structure tree reaches through an MCID, or in an Artifact. A form inherits the
marked content around its Do; MCIDs inside a form belong to the form's own
stream (a marked-content reference with /Stm, ISO 32000-1 14.7.4.3). Each
MCID is reached once, and the parent tree (14.7.4.4) maps it back to the
element that holds it.

Run as a program on PDF files, it prints per file the number of painting
operators outside tagged or artifact content and each fault it found, and
exits non-zero when there was one.
"""
import sys
from collections import Counter, defaultdict

import pikepdf

# Text showing, path painting other than n, shadings and inline images; Do
# of an image is painting too, Do of a form is followed into the form.
PAINTING = {"Tj", "TJ", "'", '"', "S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "sh", "INLINE IMAGE", "BI"}
ARTIFACT = "artifact"


def _id(obj):
    return obj.objgen if obj.is_indirect else ("direct", id(obj))


def _kids(elem):
    k = elem.get("/K")
    if k is None:
        return []
    return list(k) if isinstance(k, pikepdf.Array) else [k]


def structure_references(pdf):
    """Every MCID the structure tree reaches: {(page, stream, mcid): [element ids]}.

    stream is None for the page's own content, else the form XObject's objgen.
    """
    refs = defaultdict(list)
    tree = pdf.Root.get("/StructTreeRoot")
    if tree is None:
        return refs
    seen = set()

    def walk(elem, page):
        if _id(elem) in seen:
            return
        seen.add(_id(elem))
        page = elem.get("/Pg", page)
        for kid in _kids(elem):
            if isinstance(kid, int):
                refs[(page.objgen if page is not None else None, None, int(kid))].append(_id(elem))
            elif isinstance(kid, pikepdf.Dictionary):
                if kid.get("/Type") == "/MCR":
                    pg = kid.get("/Pg", page)
                    stm = kid.get("/Stm")
                    key = (pg.objgen if pg is not None else None, stm.objgen if stm is not None else None, int(kid.MCID))
                    refs[key].append(_id(elem))
                elif kid.get("/Type") == "/OBJR":
                    continue
                elif "/S" in kid:
                    walk(kid, page)

    for top in _kids(tree):
        if isinstance(top, pikepdf.Dictionary):
            walk(top, None)
    return refs


def parent_tree(pdf):
    """The parent tree's number tree flattened: {key: value}."""
    out = {}
    tree = pdf.Root.get("/StructTreeRoot")
    node = tree.get("/ParentTree") if tree is not None else None

    def walk(n, depth):
        if not isinstance(n, pikepdf.Dictionary) or depth > 32:
            return
        nums = n.get("/Nums", [])
        for i in range(0, len(nums) - 1, 2):
            out[int(nums[i])] = nums[i + 1]
        for kid in n.get("/Kids", []):
            walk(kid, depth + 1)

    walk(node, 0)
    return out


def _inherited_resources(page):
    """The page's resources, or those it inherits from the page tree."""
    node, depth = page, 0
    while isinstance(node, pikepdf.Dictionary) and depth < 64:
        if "/Resources" in node:
            return node.Resources
        node, depth = node.get("/Parent"), depth + 1
    return None


class _Scan:
    """Walks the content of the pages and of the forms they draw."""

    def __init__(self, reached):
        self.reached = reached
        self.untagged = Counter()  # page number -> painting operators outside
        self.first = {}  # page number -> the first such operator, for the message
        self.mcids = defaultdict(list)  # (page objgen, stream objgen or None) -> MCIDs met
        self.streams = {}  # stream key -> the stream object (page or form)

    def page(self, number, page):
        self.streams[(page.objgen, None)] = page.obj
        self._content(number, page.obj, page.obj, _inherited_resources(page.obj), None, [], 0)

    def _content(self, number, page, owner, resources, form, stack, depth):
        key = (page.objgen, form.objgen if form is not None else None)
        stack = list(stack)
        try:
            instructions = pikepdf.parse_content_stream(owner)
        except pikepdf.PdfError:
            return
        for operands, op in instructions:
            op = str(op)
            if op in ("BDC", "BMC"):
                stack.append(self._mark(operands, op, resources, key))
            elif op == "EMC":
                if stack:
                    stack.pop()
            elif op in PAINTING:
                self._paint(number, op, stack)
            elif op == "Do" and operands:
                xobj = self._xobject(resources, operands[0])
                if xobj is None:
                    continue
                if xobj.get("/Subtype") == "/Form" and depth < 16:
                    self.streams[(page.objgen, xobj.objgen)] = xobj
                    self._content(number, page, xobj, xobj.get("/Resources", resources), xobj, stack, depth + 1)
                elif xobj.get("/Subtype") == "/Image":
                    self._paint(number, "Do " + str(operands[0]), stack)

    def _mark(self, operands, op, resources, key):
        tag = str(operands[0]) if operands else ""
        if tag == "/Artifact":
            return ARTIFACT
        if op != "BDC" or len(operands) < 2:
            return None
        props = operands[1]
        if isinstance(props, pikepdf.Name) and resources is not None:
            props = resources.get("/Properties", {}).get(str(props))
        mcid = props.get("/MCID") if isinstance(props, pikepdf.Dictionary) else None
        if mcid is None:
            return None
        self.mcids[key].append(int(mcid))
        return (key[0], key[1], int(mcid))

    def _paint(self, number, op, stack):
        for mark in stack:
            if mark == ARTIFACT or (mark is not None and mark in self.reached):
                return
        self.untagged[number] += 1
        self.first.setdefault(number, op)

    @staticmethod
    def _xobject(resources, name):
        if resources is None:
            return None
        xobj = resources.get("/XObject", {}).get(str(name))
        return xobj if isinstance(xobj, pikepdf.Stream) else None


def check(pdf):
    """(faults, untagged painting operators per page number) of an open PDF."""
    faults = []
    pages = list(pdf.pages)
    number_of = {p.objgen: n for n, p in enumerate(pages, 1)}
    refs = structure_references(pdf)
    scan = _Scan(set(refs))
    for n, page in enumerate(pages, 1):
        scan.page(n, page)
    for n in sorted(scan.untagged):
        faults.append(f"page {n}: {scan.untagged[n]} painting operators outside tagged or artifact content"
                      f" (the first: {scan.first[n]})")

    def owner(page, stream):
        inside = f" (form {stream[0]} {stream[1]})" if stream is not None else ""
        return f"page {number_of.get(page, '?')}{inside}"

    def where(key):
        return f"MCID {key[2]} of {owner(key[0], key[1])}"

    for key, holders in refs.items():
        if len(holders) > 1:
            faults.append(f"{where(key)} is reached {len(holders)} times from the structure tree")

    parents = parent_tree(pdf)
    for (page, stream), mcids in scan.mcids.items():
        stream_obj = scan.streams[(page, stream)]
        label = owner(page, stream)
        for mcid, count in Counter(mcids).items():
            if count > 1:
                faults.append(f"{where((page, stream, mcid))} opens {count} marked-content sequences")
        if "/StructParents" not in stream_obj:
            faults.append(f"{label} has marked content but no StructParents")
            continue
        entry = parents.get(int(stream_obj.StructParents))
        if not isinstance(entry, pikepdf.Array):
            faults.append(f"{label}: the parent tree has no array for StructParents {int(stream_obj.StructParents)}")
            continue
        for mcid in sorted(set(mcids)):
            holders = refs.get((page, stream, mcid), [])
            mapped = entry[mcid] if mcid < len(entry) else None
            mapped_id = _id(mapped) if isinstance(mapped, pikepdf.Dictionary) else None
            if holders and mapped_id not in holders:
                faults.append(f"{where((page, stream, mcid))}: the parent tree does not map it to its element")
    return faults, scan.untagged


def main(paths):
    status = 0
    for path in paths:
        with pikepdf.open(path) as pdf:
            faults, untagged = check(pdf)
        print(f"{path}: {sum(untagged.values())} painting operators outside tagged or artifact content")
        for f in faults:
            print("  " + f)
        status |= 1 if faults else 0
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
