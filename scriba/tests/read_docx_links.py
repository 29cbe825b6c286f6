#!/usr/bin/python3
"""Reads what a .docx keeps beyond its paragraphs' text, as python-docx opens it: its links,
bookmarks, header and footer. For the tests.

Usage: read_docx_links.py FILE.docx
Prints one JSON object: "links" (each {"text", "url"} for a link out through its relationship, or
{"text", "anchor"} for one to a bookmark), "bookmarks" (names, in order), "header" and "footer"
(each paragraph's text, fields shown by their text), "footer_links" (the addresses the footer's
links lead to), "fields" (the instructions of the fields in
header and footer), "shaded" (text of runs with a shading fill, with the fill) and "colours" (text
of runs with a colour, with it).
"""
import json
import sys

import docx
from docx.oxml.ns import qn


def text_of(element):
    return "".join(t.text or "" for t in element.iter(qn("w:t")))


def main(path):
    document = docx.Document(path)
    body = document.element.body
    rels = document.part.rels
    links = []
    for link in body.iter(qn("w:hyperlink")):
        entry = {"text": text_of(link)}
        rid = link.get(qn("r:id"))
        if rid is not None:
            rel = rels[rid]
            assert rel.is_external, rid
            entry["url"] = rel.target_ref
        else:
            entry["anchor"] = link.get(qn("w:anchor"))
        links.append(entry)
    bookmarks = [b.get(qn("w:name")) for b in body.iter(qn("w:bookmarkStart"))]
    section = document.sections[0]
    header = [p.text + "".join(text_of(f) for f in p._p.iter(qn("w:fldSimple")))
              for p in section.header.paragraphs] if not section.header.is_linked_to_previous else []
    footer = [p.text + "".join(text_of(f) for f in p._p.iter(qn("w:fldSimple")))
              for p in section.footer.paragraphs] if not section.footer.is_linked_to_previous else []
    fields = []
    for part in (section.header, section.footer):
        if not part.is_linked_to_previous:
            fields += [f.get(qn("w:instr")).strip() for f in part._element.iter(qn("w:fldSimple"))]
    shaded = []
    colours = []
    for run in body.iter(qn("w:r")):
        rpr = run.find(qn("w:rPr"))
        if rpr is None:
            continue
        shd = rpr.find(qn("w:shd"))
        if shd is not None:
            shaded.append([text_of(run), shd.get(qn("w:fill"))])
        color = rpr.find(qn("w:color"))
        if color is not None:
            colours.append([text_of(run), color.get(qn("w:val"))])
    footer_links = []
    if not section.footer.is_linked_to_previous:
        part = section.footer.part
        footer_links = [part.rels[h.get(qn("r:id"))].target_ref
                        for h in section.footer._element.iter(qn("w:hyperlink"))
                        if h.get(qn("r:id")) is not None]
    json.dump({"links": links, "bookmarks": bookmarks, "header": header, "footer": footer,
               "footer_links": footer_links, "fields": fields, "shaded": shaded,
               "colours": colours}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
