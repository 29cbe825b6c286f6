#!/usr/bin/python3
"""Reads the tables and floating pictures of a .docx with python-docx, for the tests.

Usage: read_tables.py FILE.docx
Prints one line per table, "table ROWS COLUMNS HEADER_ROWS", followed by one line per grid
position, "cell ROW COLUMN TEXT" (a merged cell repeats its text over every position it covers,
as python-docx reports it), then "anchored N": the floating pictures of the body.
"""
import sys

import docx
from docx.oxml.ns import qn


def main(path):
    document = docx.Document(path)
    out = []
    for table in document.tables:
        rows = table.rows
        header = sum(1 for r in rows if r._tr.trPr is not None and r._tr.trPr.find(qn("w:tblHeader")) is not None)
        out.append("table %d %d %d" % (len(rows), len(table.columns), header))
        for r in range(len(rows)):
            for c in range(len(table.columns)):
                text = table.cell(r, c).text.replace("\n", "|")
                out.append("cell %d %d %s" % (r, c, text))
    anchors = document.element.body.findall(".//" + qn("wp:anchor"))
    out.append("anchored %d" % len(anchors))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
