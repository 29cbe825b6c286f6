#!/usr/bin/python3
"""Makes the structure corpus: Word documents whose structure is known, and the PDFs that
LibreOffice prints from them, for bench/bench_structure.sh.

Usage: make_corpus.py [OUTDIR]   (default: the folder of this script)
Writes OUTDIR/docx/NAME.docx and OUTDIR/pdf/NAME.pdf for every document. Needs pandoc,
/usr/bin/python3 with python-docx, and soffice.

Two kinds of source:
- src/*.md: prose documents in pandoc's Markdown (headings at three levels, bullet and numbered
  lists nested in decimal, letter and roman, code blocks, URL links and links to headings, a few
  pipe tables). pandoc turns each into a .docx over a reference document made here, which gives
  the page (US Letter, 1 inch margins) and, for the documents named in RUNNING, a running head
  and a page number in the header and footer.
- src/tables.py: documents built with python-docx for the table cases pandoc cannot write:
  ruled tables with merged cells, borderless aligned columns, and a long table that runs over
  several pages with a repeated header row.
The .docx is the truth the bench compares against; the PDF is what a converter is given.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Inches

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "src"))
import tables  # noqa: E402

# Documents with a running head (header text, or None) and a page number in the footer
# ("Page N" when the format holds it, else the bare number).
RUNNING = {
    "guide-backup": (None, "Page {}"),
    "report-water": ("Millbrook Valley Water Board · Annual Report 2025", "Page {}"),
    "api-spindle": ("libspindle 1.4 Reference Manual", "{}"),
    "policy-travel": ("Northgate Surveying Partnership · FIN-04 Travel and Expenses Policy", "{}"),
    "report-survey": ("Cycling to School: 2025 Survey", "Page {}"),
    "tables-long": ("Riverside Pumps · P-series Spare Parts", "{}"),
}


def add_page_field(paragraph, fmt):
    """The footer's page number as a PAGE field between the text around "{}" in fmt."""
    before, after = fmt.split("{}")
    if before:
        paragraph.add_run(before)
    run = paragraph.add_run()
    for kind, text in (("begin", None), ("instr", " PAGE "), ("separate", None), ("text", "1"),
                       ("end", None)):
        if kind == "instr":
            el = OxmlElement("w:instrText")
            el.set(qn("xml:space"), "preserve")
            el.text = text
        elif kind == "text":
            el = OxmlElement("w:t")
            el.text = text
        else:
            el = OxmlElement("w:fldChar")
            el.set(qn("w:fldCharType"), kind)
        run._r.append(el)
    if after:
        paragraph.add_run(after)


def set_page(section, running=None):
    section.page_width, section.page_height = Inches(8.5), Inches(11)
    for side in ("left_margin", "right_margin", "top_margin", "bottom_margin"):
        setattr(section, side, Inches(1))
    if running:
        head, foot = running
        if head:
            p = section.header.paragraphs[0]
            p.text = head
            p.alignment = WD_ALIGN_PARAGRAPH.RIGHT
        p = section.footer.paragraphs[0]
        p.alignment = WD_ALIGN_PARAGRAPH.CENTER
        add_page_field(p, foot)


def reference_doc(path, running):
    """pandoc's own reference document with our page and, if asked, the running head and page
    number (pandoc takes the reference's page, header and footer into the documents it writes)."""
    with open(path, "wb") as f:
        f.write(subprocess.run(["pandoc", "--print-default-data-file", "reference.docx"],
                               capture_output=True, check=True).stdout)
    d = docx.Document(path)
    set_page(d.sections[0], running)
    d.save(path)


def main():
    out = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    docx_dir, pdf_dir = os.path.join(out, "docx"), os.path.join(out, "pdf")
    os.makedirs(docx_dir, exist_ok=True)
    os.makedirs(pdf_dir, exist_ok=True)
    made = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(os.listdir(os.path.join(HERE, "src"))):
            if not name.endswith(".md"):
                continue
            stem = name[:-3]
            ref = os.path.join(tmp, stem + ".ref.docx")
            reference_doc(ref, RUNNING.get(stem))
            target = os.path.join(docx_dir, stem + ".docx")
            subprocess.run(["pandoc", "--from", "markdown", "--reference-doc", ref, "-o", target,
                            os.path.join(HERE, "src", name)], check=True)
            made.append(target)
        for stem, build in tables.DOCUMENTS.items():
            d = docx.Document()
            set_page(d.sections[0], RUNNING.get(stem))
            build(d)
            target = os.path.join(docx_dir, stem + ".docx")
            d.save(target)
            made.append(target)
        # One profile for the whole run, away from the user's own.
        profile = "file://" + os.path.join(tmp, "lo-profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                        "--convert-to", "pdf", "--outdir", pdf_dir] + made, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for target in made:
        stem = os.path.splitext(os.path.basename(target))[0]
        pdf = os.path.join(pdf_dir, stem + ".pdf")
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        pages = [l.split()[1] for l in info.splitlines() if l.startswith("Pages:")]
        print("%-22s %s pages" % (stem, pages[0] if pages else "NO PDF"))


if __name__ == "__main__":
    main()
