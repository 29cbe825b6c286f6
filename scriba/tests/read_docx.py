#!/usr/bin/python3
"""Reads a .docx the way a user's tools do, for the tests and the benchmark.

Usage: read_docx.py FILE.docx
Checks every zip entry's CRC and that every XML part is well-formed, then opens the document with
python-docx. Prints "pictures=N" followed by each body paragraph's text, each record ended by the
byte 0x1E. Exits non-zero with a message on stderr when any of that fails.
"""
import sys
import xml.dom.minidom
import zipfile

import docx


def main(path):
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
        out.write(paragraph.text.encode("utf-8") + b"\x1e")


if __name__ == "__main__":
    main(sys.argv[1])
