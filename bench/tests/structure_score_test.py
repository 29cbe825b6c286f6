#!/usr/bin/python3
"""Checks bench/structure_score.py on small documents made here with python-docx: a source with
headings, a broken line, list items, links and a table, against outputs that keep or lose each of
them the way converters do (a heading as plain text, a bullet typed into the text, a line break
dropped, a link with a trailing slash, a table with a cell changed or a row lost)."""
import os
import subprocess
import sys
import tempfile
import unittest

import docx
from docx.opc.constants import RELATIONSHIP_TYPE as RT
from docx.oxml import OxmlElement
from docx.oxml.ns import qn

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import structure_score  # noqa: E402


def hyperlink(paragraph, text, url=None, anchor=None):
    link = OxmlElement("w:hyperlink")
    if url:
        link.set(qn("r:id"), paragraph.part.relate_to(url, RT.HYPERLINK, is_external=True))
    else:
        link.set(qn("w:anchor"), anchor)
    run = OxmlElement("w:r")
    t = OxmlElement("w:t")
    t.text = text
    run.append(t)
    link.append(run)
    paragraph._p.append(link)


def bookmark(paragraph, name):
    start = OxmlElement("w:bookmarkStart")
    start.set(qn("w:id"), "7")
    start.set(qn("w:name"), name)
    paragraph._p.insert(0, start)


def table(d, rows):
    t = d.add_table(rows=len(rows), cols=len(rows[0]))
    for r, values in enumerate(rows):
        for c, v in enumerate(values):
            t.cell(r, c).text = v
    return t


CELLS = [["Kiln", "Peak", "Hours"], ["Large", "1300", "8"]]


def source(path):
    d = docx.Document()
    bookmark(d.add_heading("Getting Started", 1), "getting-started")
    p = d.add_paragraph("Alpha beta gamma")
    p.add_run().add_break()
    p.add_run("delta epsilon")
    d.add_heading("Installing", 2)
    d.add_paragraph("Download the installer", style="List Bullet")
    d.add_paragraph("Run the installer", style="List Bullet")
    p = d.add_paragraph("Read ")
    hyperlink(p, "the site", url="https://example.org/x")
    p.add_run(" and ")
    hyperlink(p, "the start", anchor="getting-started")
    table(d, CELLS)
    d.save(path)


def output(path, cells=CELLS, keep_bookmark=True, second_item="Run the installer"):
    """A converter's output: the first heading as plain text, the line break lost, the first list
    item typed with a bullet, the rest kept."""
    d = docx.Document()
    p = d.add_paragraph("Getting Started")
    if keep_bookmark:
        bookmark(p, "_Ref1")
    d.add_paragraph("Alpha beta gamma delta epsilon")
    d.add_heading("Installing", 2)
    d.add_paragraph("• Download the installer")
    d.add_paragraph(second_item, style="List Bullet")
    p = d.add_paragraph("Read ")
    hyperlink(p, "the site", url="https://example.org/x/")
    p.add_run(" and ")
    hyperlink(p, "the start", anchor="_Ref1")
    table(d, cells)
    d.save(path)


class ScoreTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, "src.docx")
        source(self.src)

    def tearDown(self):
        self.tmp.cleanup()

    def figures(self, detail=None, **kw):
        out = os.path.join(self.tmp.name, "out.docx")
        output(out, **kw)
        return structure_score.score(structure_score.read(self.src), structure_score.read(out),
                                     detail)

    def test_source_against_itself_scores_one(self):
        doc = structure_score.read(self.src)
        f = structure_score.score(doc, doc)
        for key in ("content", "start_p", "start_r", "head_alone", "head_styled", "list_alone",
                    "list_numbered", "links_kept", "tables_found"):
            self.assertEqual(f[key], 1.0, key)
        self.assertEqual((f["headings"], f["list_items"], f["links"], f["tables"]), (2, 2, 2, 1))

    def test_what_a_converter_keeps_and_loses(self):
        f = self.figures()
        self.assertEqual(f["content"], 1.0)  # the typed bullet is a label, not a word
        # Starts: 7 in the text and 6 table cells; only "delta" lost its line.
        self.assertEqual(f["start_p"], 1.0)
        self.assertAlmostEqual(f["start_r"], 12 / 13)
        self.assertEqual((f["head_alone"], f["head_styled"]), (1.0, 0.5))
        self.assertEqual((f["list_alone"], f["list_numbered"]), (1.0, 0.5))
        self.assertEqual(f["links_kept"], 1.0)
        self.assertEqual(f["tables_found"], 1.0)

    def test_detail_names_what_is_lost(self):
        detail = []
        self.figures(detail, cells=[["Kiln", "Peak", "Hours"]], keep_bookmark=False)
        self.assertEqual(sorted(detail), [
            "heading without its heading style: Getting Started",
            "link lost: int getting-started (the start)",
            "list item without its Word numbering: Download the installer",
            "output tables: 1x3",
            "table not found: 2x3, first row Kiln | Peak | Hours",
        ])

    def test_tables_need_the_shape_and_most_cells(self):
        one_changed = [["Kiln", "Peak", "Hours"], ["Large", "1300", "9"]]    # 5 of 6 equal
        two_changed = [["Kiln", "Peak", "Hours"], ["Large", "1280", "9"]]    # 4 of 6
        row_lost = [["Kiln", "Peak", "Hours"]]
        for cells, found in ((one_changed, 1.0), (two_changed, 0.0), (row_lost, 0.0)):
            self.assertEqual(self.figures(cells=cells)["tables_found"], found, cells)

    def test_list_item_with_its_label_typed_in_is_no_word_list_item(self):
        f = self.figures(second_item="• Run the installer")
        self.assertEqual((f["list_alone"], f["list_numbered"]), (1.0, 0.0))

    def test_internal_link_needs_its_bookmark(self):
        self.assertEqual(self.figures(keep_bookmark=False)["links_kept"], 0.5)

    def test_missing_output_scores_nothing_but_counts_the_source(self):
        run = subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE),
                                                           "structure_score.py"),
                              "score", self.src, "-"], capture_output=True, text=True, check=True)
        fields = dict(zip(structure_score.FIELDS, run.stdout.split()))
        self.assertEqual(fields["content"], "NA")
        self.assertEqual((fields["headings"], fields["tables"]), ("2", "1"))


if __name__ == "__main__":
    unittest.main()
