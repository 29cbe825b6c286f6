#!/usr/bin/env python3
"""Builds the scan corpus of the OCR benchmark from text PDFs of the shared corpus: each set of
pages is rendered at 300 dpi (200 for one set), roughened (see scanpdf.ROUGHNESS) and wrapped back
into a PDF of page images only. The source text of each page (pdftotext's text of the text PDF) is
the ground truth. Writes into OUT: NAME.pdf, NAME.gt.txt, NAME.json (source, pages, language,
dpi, roughness) and images/NAME-pN.jpg (for the peer, which reads images).

    bench/scan/make_scan_corpus.py OUT
"""

import json
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parent.parent / "testdata" / "corpus"
sys.path.insert(0, str(HERE))
import scanpdf  # noqa: E402

# name: (source, pages, language, dpi, roughness)
SETS = {
    "tracemonkey-mild": ("tracemonkey.pdf", [1, 2, 3], "eng", 300, "mild"),
    "tracemonkey-harsh": ("tracemonkey.pdf", [1], "eng", 300, "harsh"),
    # (TAMReview.pdf is no use here: its own text maps to the wrong characters, which a reading
    # of its scan gets right.)
    "toc-200-mild": ("bug886717.pdf", [1], "eng", 200, "mild"),
    "book-mild": ("pdkids.pdf", [2, 3], "eng", 300, "mild"),
    "chinese-short-mild": ("issue12823.pdf", [1], "chi_sim", 300, "mild"),
    # Simplified Chinese prose: the shared corpus has none, so a letter of our own is typeset by
    # LibreOffice (in a Noto CJK face) into a text PDF first.
    "chinese-letter-mild": ("chinese-letter.pdf", [1], "chi_sim", 300, "mild"),
    "chinese-letter-harsh": ("chinese-letter.pdf", [1], "chi_sim", 300, "harsh"),
}


def chinese_letter(out):
    """chinese-letter.txt typeset into OUT/chinese-letter.pdf by LibreOffice."""
    pdf = out / "chinese-letter.pdf"
    if not pdf.exists():
        subprocess.run(["soffice", f"-env:UserInstallation=file://{out.resolve()}/lo-profile",
                        "--headless", "--convert-to", "pdf", "--outdir", str(out),
                        str(HERE / "chinese-letter.txt")], check=True, capture_output=True)
    return pdf


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "scan-corpus")
    (out / "images").mkdir(parents=True, exist_ok=True)
    for name, (source, pages, lang, dpi, level) in SETS.items():
        pdf = chinese_letter(out) if source == "chinese-letter.pdf" else CORPUS / source
        gt = []
        for page in pages:
            gt.append(subprocess.run(["pdftotext", "-q", "-enc", "UTF-8", "-f", str(page), "-l",
                                      str(page), str(pdf), "-"], check=True, capture_output=True,
                                     text=True).stdout)
        (out / f"{name}.gt.txt").write_text("\n".join(gt))
        scanpdf.scan_pdf(pdf, pages, dpi, level, out / f"{name}.pdf", keep_images=out / "images")
        (out / f"{name}.json").write_text(json.dumps(
            {"source": str(pdf.resolve()), "pages": pages, "lang": lang, "dpi": dpi, "roughness": level}))
        print(name, file=sys.stderr)


if __name__ == "__main__":
    main()
