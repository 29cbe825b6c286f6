#!/usr/bin/python3
"""Reads a .docx's sections as python-docx opens them, for the tests.

Usage: read_sections.py FILE.docx
Prints one JSON list, a record per section in order: "start" (python-docx's start type name),
"text_width" (the page width less both margins, twips), "columns" (the w:col widths and the space
after each, twips; empty for one column) and "text": the text of the section's paragraphs, joined
by "/", with "|" where a column break stands in them. Tables count as the text "[table]".
"""
import json
import sys

import docx
from docx.oxml.ns import qn

TWIPS_PER_EMU = 1 / 635


def paragraph_text(p):
    out = ""
    for node in p.iter():
        if node.tag == qn("w:t"):
            out += node.text or ""
        elif node.tag == qn("w:br") and node.get(qn("w:type")) == "column":
            out += "|"
    return out


def main(path):
    document = docx.Document(path)
    texts = [[]]
    for child in document.element.body.iterchildren():
        if child.tag == qn("w:p"):
            texts[-1].append(paragraph_text(child))
            ppr = child.find(qn("w:pPr"))
            if ppr is not None and ppr.find(qn("w:sectPr")) is not None:
                texts.append([])
        elif child.tag == qn("w:tbl"):
            texts[-1].append("[table]")
    sections = []
    for i, section in enumerate(document.sections):
        cols = section._sectPr.find(qn("w:cols"))
        columns = []
        if cols is not None:
            for col in cols.findall(qn("w:col")):
                columns.append([int(col.get(qn("w:w"))), int(col.get(qn("w:space"), "0"))])
        width = section.page_width - section.left_margin - section.right_margin
        sections.append({
            # str() is "CONTINUOUS (0)" in every python-docx version
            "start": str(section.start_type).split(" ")[0],
            "text_width": round(width * TWIPS_PER_EMU),
            "columns": columns,
            "text": "/".join(t for t in texts[i] if t) if i < len(texts) else "",
        })
    print(json.dumps(sections))


if __name__ == "__main__":
    main(sys.argv[1])
