#!/usr/bin/python3
"""How far a .docx reads in the order of another: difflib's ratio of their word sequences, the
words of body paragraphs and of table cells in document order (each CJK character a word).
For a card converted to Word beside the card's own source .docx, which reads each table row by
row: 1.0 when every command stands before its description and the tables come in their order.

Usage: docx_row_order.py SOURCE.docx CONVERTED.docx   (prints the ratio, 4 decimals)
Needs /usr/bin/python3 with python-docx.
"""
import difflib
import re
import sys

import docx
from docx.oxml.ns import qn

WORD = re.compile(r"[\u3400-\u9fff]|[^\s\u3400-\u9fff]+")


def words(path):
    out = []
    for paragraph in docx.Document(path).element.body.iter(qn("w:p")):
        text = "".join(t.text or "" for t in paragraph.iter(qn("w:t")))
        out.extend(WORD.findall(text))
    return out


def main(source, converted):
    a, b = words(source), words(converted)
    print("%.4f" % difflib.SequenceMatcher(None, a, b, autojunk=False).ratio())


if __name__ == "__main__":
    main(*sys.argv[1:3])
