#!/usr/bin/python3
"""How a Word document made from a PDF looks beside it: fonts, bold and italic, pictures.

Usage: docx_looks.py FILE.pdf FILE.docx [PASSWORD]
Prints one line of space-separated figures:
  runs known% bold_src% bold_doc% italic_src% italic_doc% pictures drawings
- runs: text runs of the document; known%: share of them whose font (w:ascii, or the document's
  default) is a face every word processor has (the standard Windows faces, SimSun and friends).
- bold_src% / italic_src%: share of the source's glyphs in a bold / italic face, judged from the
  font names mutool reports (Bold, Medi, Black, Semibold, TeX's CMBX...; Italic, Oblique, Ital,
  TeX's CMTI/CMMI...), independent of Quillon's own reading; bold_doc% / italic_doc%: share of the
  document's characters in w:b / w:i runs.
- pictures: inline pictures; drawings: those that are rendered parts of the page (PNG stating
  150 dpi or more and made by Quillon: named imageN.png with a pHYs chunk of a whole dpi).
Needs mutool (mupdf-tools) for the source's faces.
"""
import re
import struct
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"

KNOWN = {
    "Times New Roman", "Arial", "Courier New", "Symbol", "Zapf Dingbats", "Arial Narrow",
    "Arial Unicode MS", "Arial Black", "Calibri", "Cambria", "Cambria Math", "Candara",
    "Consolas", "Constantia", "Corbel", "Georgia", "Verdana", "Tahoma", "Trebuchet MS",
    "Garamond", "Book Antiqua", "Bookman Old Style", "Century Schoolbook", "Century Gothic",
    "Palatino Linotype", "Comic Sans MS", "Lucida Console", "Segoe UI", "Impact", "Wingdings",
    "SimSun", "NSimSun", "SimHei", "KaiTi", "FangSong", "Microsoft YaHei", "MingLiU", "PMingLiU",
    "MS Mincho", "MS PMincho", "MS Gothic", "MS PGothic", "Batang", "Gulim", "Dotum",
    "Microsoft JhengHei",
}
BOLD = re.compile(r"bold|black|heavy|medi|demi|-bd|-hv|^cmbx|^cmb\d|^sfbx|^cmssbx", re.I)
ITALIC = re.compile(r"italic|ital|oblique|obli|slant|-it$|^cmti|^cmmi|^cmsl|^sfti|^sfsl|^cmitt", re.I)


def source_faces(pdf, password):
    """Glyph counts: total, bold, italic."""
    cmd = ["mutool", "draw", "-F", "stext", "-o", "-"]
    if password:
        cmd += ["-p", password]
    out = subprocess.run(cmd + [pdf], capture_output=True).stdout.decode("utf-8", "replace")
    total = bold = italic = 0
    for m in re.finditer(r'<font name="([^"]*)"[^>]*>(.*?)</font>', out, re.S):
        name = m.group(1).split("+")[-1]
        n = m.group(2).count("<char ")
        total += n
        if BOLD.search(name):
            bold += n
        if ITALIC.search(name):
            italic += n
    return total, bold, italic


def document_faces(z):
    root = ET.fromstring(z.read("word/document.xml"))
    runs = known = chars = bold = italic = 0
    for r in root.iter(W + "r"):
        text = "".join(t.text or "" for t in r.iter(W + "t"))
        if not text.strip():
            continue
        runs += 1
        rpr = r.find(W + "rPr")
        face = "Times New Roman"  # the styles' default
        b = i = False
        if rpr is not None:
            fonts = rpr.find(W + "rFonts")
            if fonts is not None and fonts.get(W + "ascii"):
                face = fonts.get(W + "ascii")
            b = rpr.find(W + "b") is not None
            i = rpr.find(W + "i") is not None
        known += face in KNOWN
        n = len(text.strip())
        chars += n
        bold += n if b else 0
        italic += n if i else 0
    return runs, known, chars, bold, italic


def pictures(z):
    root = ET.fromstring(z.read("word/document.xml"))
    count = sum(1 for _ in root.iter("{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}inline"))
    drawings = 0
    for name in z.namelist():
        if not (name.startswith("word/media/") and name.endswith(".png")):
            continue
        data = z.read(name)
        at = data.find(b"pHYs")
        if at < 0:
            continue
        ppm = struct.unpack(">I", data[at + 4:at + 8])[0]
        dpi = ppm * 0.0254
        if dpi >= 149.5 and abs(dpi - round(dpi)) < 0.05 and round(dpi) % 50 == 0:
            drawings += 1
    return count, drawings


def pct(a, b):
    return "%.1f" % (100.0 * a / b) if b else "NA"


def main():
    pdf, docx_path = sys.argv[1], sys.argv[2]
    password = sys.argv[3] if len(sys.argv) > 3 else ""
    total, sbold, sitalic = source_faces(pdf, password)
    with zipfile.ZipFile(docx_path) as z:
        runs, known, chars, bold, italic = document_faces(z)
        count, drawings = pictures(z)
    print(runs, pct(known, runs), pct(sbold, total), pct(bold, chars), pct(sitalic, total),
          pct(italic, chars), count, drawings)


if __name__ == "__main__":
    main()
