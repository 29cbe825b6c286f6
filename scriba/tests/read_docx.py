#!/usr/bin/python3
"""Reads a .docx the way a user's tools do, for the tests and the benchmark.

Usage: read_docx.py [--structure] FILE.docx
Checks every zip entry's CRC and that every XML part is well-formed, then opens the document with
python-docx. Prints "pictures=N" followed by each body paragraph's text, each record ended by the
byte 0x1E. With --structure each paragraph's record is "style 0x1F list 0x1F text": its style's
name as python-docx reports it, and for a list item "FORMAT/LEVEL" read through the numbering part
(empty otherwise). Exits non-zero with a message on stderr when any of that fails.
"""
import sys
import xml.dom.minidom
import zipfile

import docx


W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def list_of(document, paragraph):
    """"FORMAT/LEVEL" of a list item, looked up as a word processor does: numId -> num ->
    abstractNum -> lvl -> numFmt."""
    ppr = paragraph._p.pPr
    if ppr is None or ppr.numPr is None or ppr.numPr.numId is None:
        return ""
    num_id = ppr.numPr.numId.val
    level = ppr.numPr.ilvl.val if ppr.numPr.ilvl is not None else 0
    numbering = document.part.numbering_part.element
    for num in numbering.findall(W + "num"):
        if int(num.get(W + "numId")) != num_id:
            continue
        abstract_id = num.find(W + "abstractNumId").get(W + "val")
        for abstract in numbering.findall(W + "abstractNum"):
            if abstract.get(W + "abstractNumId") != abstract_id:
                continue
            for lvl in abstract.findall(W + "lvl"):
                if int(lvl.get(W + "ilvl")) == level:
                    return "%s/%d" % (lvl.find(W + "numFmt").get(W + "val"), level)
    return "missing/%d" % level


def main(path, structure=False):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            sys.exit("CRC mismatch in " + bad)
        for name in z.namelist():
            if name.endswith(".xml") or name.endswith(".rels"):
                xml.dom.minidom.parseString(z.read(name))
    document = docx.Document(path)
    out = sys.stdout.buffer
    out.write(b"pictures=%d\x1e" % len(document.inline_shapes))
    for paragraph in document.paragraphs:
        record = paragraph.text
        if structure:
            record = paragraph.style.name + "\x1f" + list_of(document, paragraph) + "\x1f" + record
        out.write(record.encode("utf-8") + b"\x1e")


if __name__ == "__main__":
    if sys.argv[1] == "--structure":
        main(sys.argv[2], structure=True)
    else:
        main(sys.argv[1])
