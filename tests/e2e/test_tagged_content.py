#!/usr/bin/python3
"""The tagged-content check against tiny PDFs, one fault each."""
import os
import sys
import unittest

import pikepdf
from pikepdf import Array, Dictionary, Name

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tagged_content  # noqa: E402

TAGGED_TEXT = b"/P <</MCID 0>> BDC BT /F1 12 Tf 10 10 Td (a) Tj ET EMC\n"


def build(content, form=None, kids=lambda page, p: [0], struct_parents=True, parent=None):
    """A one-page PDF: a Document holding one P element whose kids `kids` gives.

    form, when given, is the content of a form XObject /Fm1 the page may draw.
    parent, when given, makes the parent-tree entry of MCID 0 from (pdf, p, doc).
    """
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(100, 100))
    page = pdf.pages[0].obj
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1, BaseFont=Name.Helvetica))
    resources = Dictionary(Font=Dictionary(F1=font))
    fm = None
    if form is not None:
        fm = pdf.make_stream(form, Type=Name.XObject, Subtype=Name.Form, BBox=Array([0, 0, 100, 100]),
                             Resources=Dictionary(Font=Dictionary(F1=font)))
        resources.XObject = Dictionary(Fm1=fm)
    page.Resources = resources
    page.Contents = pdf.make_stream(content)
    tree = pdf.make_indirect(Dictionary(Type=Name.StructTreeRoot))
    doc = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.Document, P=tree))
    p = pdf.make_indirect(Dictionary(Type=Name.StructElem, S=Name.P, P=doc, Pg=page))
    p.K = Array(kids(page, fm))
    doc.K = Array([p])
    tree.K = doc
    entry = parent(pdf, p, doc) if parent else p
    tree.ParentTree = pdf.make_indirect(Dictionary(Nums=Array([0, Array([entry])])))
    if struct_parents:
        page.StructParents = 0
    pdf.Root.StructTreeRoot = tree
    return pdf


def second_mcr(page, fm):
    return [0, Dictionary(Type=Name.MCR, MCID=0, Pg=page)]


def form_mcr(page, fm):
    return [Dictionary(Type=Name.MCR, MCID=0, Pg=page, Stm=fm)]


def form_with_parents(pdf):
    pdf.pages[0].obj.Resources.XObject.Fm1.StructParents = 1
    tree = pdf.Root.StructTreeRoot
    tree.ParentTree.Nums = Array([0, Array([]), 1, Array([tree.K.K[0]])])
    return pdf


def inherited_resources(pdf):
    page = pdf.pages[0].obj
    pdf.Root.Pages.Resources = page.Resources
    del page["/Resources"]
    return pdf


def no_parent_array(pdf):
    tree = pdf.Root.StructTreeRoot
    tree.ParentTree.Nums = Array([0, tree.K])
    return pdf


class TaggedContentCheck(unittest.TestCase):
    def faults(self, pdf):
        return tagged_content.check(pdf)[0]

    def test_sound_content_passes(self):
        cases = {
            "tagged text": build(TAGGED_TEXT),
            "an artifact and a clipping path": build(TAGGED_TEXT + b"/Artifact <</Type /Layout>> BDC 0 0 5 5 re f EMC "
                                                     b"0 0 9 9 re W n\n"),
            "a form drawn inside tagged content": build(b"/P <</MCID 0>> BDC /Fm1 Do EMC\n",
                                                        form=b"0 0 5 5 re f BT /F1 9 Tf (x) Tj ET"),
            "a form drawn inside an artifact": build(TAGGED_TEXT + b"/Artifact BMC q /Fm1 Do Q EMC\n",
                                                     form=b"0 0 5 5 re S"),
        }
        for name, pdf in cases.items():
            with self.subTest(name):
                self.assertEqual(self.faults(pdf), [])
        pdf = form_with_parents(build(b"/Fm1 Do\n", form=b"/P <</MCID 0>> BDC 0 0 5 5 re f EMC", kids=form_mcr))
        self.assertEqual(self.faults(pdf), [], "an MCID of a form, reached through its stream")

    def test_paint_outside_tagged_or_artifact_content_fails(self):
        inline = b"BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI\n"
        cases = {
            "a path": (build(TAGGED_TEXT + b"0 0 5 5 re f\n"), "(the first: f)"),
            "a stroke after the tagged text": (build(TAGGED_TEXT + b"0 0 m 5 5 l S\n"), "(the first: S)"),
            "text in untagged marked content": (build(TAGGED_TEXT + b"/Span BMC BT /F1 9 Tf (b) ' ET EMC\n"), "(the first: ')"),
            "text in an MCID nothing reaches": (build(TAGGED_TEXT + b"/P <</MCID 1>> BDC BT (b) Tj ET EMC\n"), "Tj"),
            "a form drawn outside marked content": (build(TAGGED_TEXT + b"/Fm1 Do\n", form=b"0 0 5 5 re b*"), "b*"),
            "a form of resources the page inherits": (
                inherited_resources(build(TAGGED_TEXT + b"/Fm1 Do\n", form=b"0 0 5 5 re B")), "(the first: B)"),
            "an inline image": (build(TAGGED_TEXT + inline), "INLINE IMAGE"),
            "a shading": (build(TAGGED_TEXT + b"/Sh1 sh\n"), "sh"),
        }
        for name, (pdf, first) in cases.items():
            with self.subTest(name):
                faults = self.faults(pdf)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn("1 painting operators outside tagged or artifact content", faults[0])
                self.assertIn(first, faults[0])

    def test_untagged_paint_is_counted_per_page(self):
        pdf = build(TAGGED_TEXT + b"0 0 5 5 re f 0 0 m 1 1 l S /Fm1 Do\n", form=b"0 0 1 1 re f BT (q) Tj ET")
        self.assertEqual(dict(tagged_content.check(pdf)[1]), {1: 4})

    def test_structure_faults(self):
        cases = {
            "an MCID reached twice": (build(TAGGED_TEXT, kids=second_mcr), "reached 2 times"),
            "a page with marked content and no StructParents": (build(TAGGED_TEXT, struct_parents=False),
                                                                 "no StructParents"),
            "a parent tree that names another element": (build(TAGGED_TEXT, parent=lambda pdf, p, doc: doc),
                                                         "does not map it to its element"),
            "a parent tree without the page's array": (no_parent_array(build(TAGGED_TEXT)),
                                                       "no array for StructParents 0"),
            "a form's MCID without the form's StructParents": (
                build(b"/Fm1 Do\n", form=b"/P <</MCID 0>> BDC 0 0 5 5 re f EMC", kids=form_mcr),
                "(form"),
            "an MCID opened twice in one stream": (build(TAGGED_TEXT + TAGGED_TEXT), "opens 2"),
        }
        for name, (pdf, message) in cases.items():
            with self.subTest(name):
                faults = self.faults(pdf)
                self.assertTrue(any(message in f for f in faults), faults)


if __name__ == "__main__":
    unittest.main()
