#!/usr/bin/python3
"""Text fidelity of a .docx against the PDF's own text (pdftotext), for bench_docx.sh.

Usage: docx_fidelity.py [--layout FILE.layout.json] FILE.pdf FILE.docx [PASSWORD]
Prints one line: "<similarity> <docx_chars> <pdf_chars> <text_similarity> <order> <figure_words>",
similarities and order in 0..1.

With --layout (quillon-cli --dump-layout of the same PDF) the text that Quillon shows inside its
pictures of drawings is left out of the reference as it is out of the docx, so a figure's labels
count neither as lost text nor as text out of order. Words are cut out by place, not by text: a
word of the plain pdftotext text goes when its box, as `pdftotext -bbox-layout` gives it, has its
centre inside the box of one of the lines the dump lists under the page's "figures" or of one of
its header and footer blocks (running heads and page numbers, which the docx holds once in its
header and footer parts rather than on every page of its body) (1 pt of
slack; both sides' boxes relative to the page's top left corner). -bbox-layout orders its words a
little differently from plain pdftotext (taking its text as the reference would itself lower the
order figure), so each plain word is paired with its boxed word page by page: by a common-
subsequence alignment, else by the nearest unused boxed word of the same text. A label that
repeats a word of the running text thus takes only itself away. figure_words counts the words
left out (0 without --layout).

Both texts are whitespace-normalised (every run of whitespace becomes one space). The similarity
is 2*M/(len(a)+len(b)) over characters, where M is the number of characters that a common-
subsequence alignment of the two character sequences keeps (GNU diff on one character per line:
a 350-page book takes seconds). Scripts without spaces (Chinese, Japanese) count the same as
others, and text out of reading order counts as lost as far as the alignment cannot keep it.

The docx text is read with python-docx's XML tree: every w:p of the body in document order,
including paragraphs inside text boxes and tables, skipping the mc:Fallback copies that
LibreOffice writes of each text box, so that converters that place text in frames are read fully.

The second figure compares the texts as text rather than as code points, in two points. Both
sides are brought to Unicode compatibility composition (NFKC) first, so a ligature or an Arabic
presentation form counts the same as the letters it shows: pdftotext prints the presentation
forms a file maps its glyphs to, a converter may give the letters. And whitespace between two CJK
characters is dropped: Chinese and Japanese put no space between words, and a line break inside a
sentence carries none either; pdftotext prints one at every line end (even inside a word), so a
converter that flows a Japanese paragraph into one correctly loses a character per line in the
first figure.

The order figure shows whether the words come in reading order rather than whether they are all
there: difflib's SequenceMatcher ratio over the first 8000 tokens of each side (NFKC, whitespace-
separated words, each CJK character a token of its own). Two columns read across, line by line,
keep every word and score far lower than the same words read column after column.
"""
import difflib
import html
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

import docx
from docx.oxml.ns import qn

W_P, W_T, W_TAB, W_BR, W_CR = qn("w:p"), qn("w:t"), qn("w:tab"), qn("w:br"), qn("w:cr")
MC_FALLBACK = "{http://schemas.openxmlformats.org/markup-compatibility/2006}Fallback"


W_TXBX = qn("w:txbxContent")


def docx_text(path):
    """Paragraph texts in document order; a text box's paragraphs follow the paragraph that
    anchors it. mc:Fallback subtrees (duplicates of the mc:Choice content) are skipped."""
    body = docx.Document(path).element.body
    parts = []

    def collect(el, text, boxes):
        # The text of one paragraph, leaving nested text boxes to be walked on their own.
        for child in el:
            if child.tag == MC_FALLBACK:
                continue
            if child.tag == W_TXBX:
                boxes.append(child)
            elif child.tag == W_T:
                text.append(child.text or "")
            elif child.tag == W_TAB:
                text.append("\t")
            elif child.tag in (W_BR, W_CR):
                text.append("\n")
            else:
                collect(child, text, boxes)

    def walk(el):
        if el.tag == MC_FALLBACK:
            return
        if el.tag == W_P:
            text, boxes = [], []
            collect(el, text, boxes)
            parts.append("".join(text))
            for box in boxes:
                walk(box)
            return
        for child in el:
            walk(child)

    walk(body)
    return "\n".join(parts)


def pdf_text(path, password):
    args = ["pdftotext", "-enc", "UTF-8"]
    if password:
        args += ["-upw", password]
    return subprocess.run(args + [path, "-"], capture_output=True, check=True).stdout.decode(
        "utf-8", "replace")


FIGURE_SLACK = 1.0


def figure_lines(layout_path):
    """Per page number (1-based): the boxes of the text lines shown inside pictures and of the
    running heads and page numbers (the header and footer blocks), relative to the page's top
    left corner."""
    with open(layout_path, encoding="utf-8") as f:
        layout = json.load(f)
    out = {}
    for page in layout.get("pages", []):
        left, top = page.get("box", [0, 0])[:2]
        boxes = [(l["box"][0] - left, l["box"][1] - top, l["box"][2] - left, l["box"][3] - top)
                 for fig in page.get("figures", []) for l in fig["lines"]]
        # Running heads and page numbers stand once in the document's header and footer, not on
        # every page of its body.
        boxes += [(b["box"][0] - left, b["box"][1] - top, b["box"][2] - left, b["box"][3] - top)
                  for b in page.get("blocks", []) if b.get("kind") in ("header", "footer")]
        if boxes:
            out[page["page"]] = boxes
    return out


WORD = re.compile(r'<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">(.*?)</word>',
                  re.S)


def page_words(path, password):
    """Per page: the words of `pdftotext -bbox-layout`, each as (text, centre x, centre y). Read
    with a pattern, not an XML parser: control characters of a file's text pass through
    unescaped."""
    # -cropbox: boxes relative to the crop box, as MuPDF (and so the dump) gives them.
    args = ["pdftotext", "-enc", "UTF-8", "-bbox-layout", "-cropbox"]
    if password:
        args += ["-upw", password]
    out = subprocess.run(args + [path, "-"], capture_output=True, check=True).stdout.decode(
        "utf-8", "replace")
    pages = []
    for page in out.split("<page ")[1:]:
        pages.append([(html.unescape(m.group(5)), (float(m.group(1)) + float(m.group(3))) / 2,
                       (float(m.group(2)) + float(m.group(4))) / 2) for m in WORD.finditer(page)])
    return pages


def pdf_text_without(path, password, figures):
    """Plain pdftotext's text with the words inside the figures' lines cut out, and how many were.
    Each word of the plain text is found among the page's boxed words: by a common-subsequence
    alignment of the two word sequences, and where the orders differ by the unused boxed word of
    the same text nearest its place. A word found nowhere stays."""
    plain = pdf_text(path, password).split("\f")
    boxed = page_words(path, password)
    kept, dropped = [], 0
    for number, text in enumerate(plain, start=1):
        boxes = figures.get(number, [])
        words = boxed[number - 1] if number <= len(boxed) else []
        if not boxes or not words:
            kept.append(text)
            continue
        inside = [any(b[0] - FIGURE_SLACK <= x <= b[2] + FIGURE_SLACK and
                      b[1] - FIGURE_SLACK <= y <= b[3] + FIGURE_SLACK for b in boxes)
                  for _, x, y in words]
        spans = [m.span() for m in re.finditer(r"\S+", text)]
        tokens = [text[a:b] for a, b in spans]
        texts = [w[0] for w in words]
        match = [-1] * len(tokens)
        used = [False] * len(words)
        blocks = difflib.SequenceMatcher(None, tokens, texts, autojunk=False).get_matching_blocks()
        for a, b, n in blocks:
            for k in range(n):
                match[a + k], used[b + k] = b + k, True
        by_text = {}
        for i, t in enumerate(texts):
            by_text.setdefault(t, []).append(i)
        for i, t in enumerate(tokens):
            if match[i] >= 0:
                continue
            free = [j for j in by_text.get(t, []) if not used[j]]
            if free:
                expected = i * len(words) / max(len(tokens), 1)
                j = min(free, key=lambda j: abs(j - expected))
                match[i], used[j] = j, True
        out, at = [], 0
        for (a, b), m in zip(spans, match):
            if m >= 0 and inside[m]:
                out.append(text[at:a])
                at = b
                dropped += 1
        out.append(text[at:])
        kept.append("".join(out))
    return "\f".join(kept), dropped


def is_cjk(c):
    o = ord(c)
    return (0x2E80 <= o <= 0x9FFF or 0xAC00 <= o <= 0xD7AF or 0xF900 <= o <= 0xFAFF or
            0xFF00 <= o <= 0xFFEF or 0x20000 <= o <= 0x3FFFF)


def as_text(text):
    """The whitespace-normalised text without spaces that stand between two CJK characters (full-
    width forms included), then in NFKC."""
    t = " ".join(text.split())
    t = "".join(c for i, c in enumerate(t)
                if not (c == " " and 0 < i < len(t) - 1 and is_cjk(t[i - 1]) and is_cjk(t[i + 1])))
    return " ".join(unicodedata.normalize("NFKC", t).split())


def similarity(a, b):
    # Characters of the whitespace-normalised texts, one per line, aligned by GNU diff.
    ca = list(" ".join(a.split()))
    cb = list(" ".join(b.split()))
    if not ca and not cb:
        return 1.0
    with tempfile.TemporaryDirectory() as tmp:
        fa, fb = os.path.join(tmp, "a"), os.path.join(tmp, "b")
        for path, chars in ((fa, ca), (fb, cb)):
            with open(path, "w", encoding="utf-8", errors="surrogatepass") as f:
                f.write("".join(c + "\n" for c in chars))
        common = subprocess.run(
            ["diff", "--unchanged-line-format=%L", "--old-line-format=", "--new-line-format=", fa, fb],
            capture_output=True).stdout
    matched = common.count(b"\n")
    return 2.0 * matched / (len(ca) + len(cb))


ORDER_TOKENS = 8000


def tokens(text):
    out = []
    for word in unicodedata.normalize("NFKC", text).split():
        piece = ""
        for c in word:
            if is_cjk(c):
                if piece:
                    out.append(piece)
                    piece = ""
                out.append(c)
            else:
                piece += c
        if piece:
            out.append(piece)
    return out[:ORDER_TOKENS]


def order(a, b):
    return difflib.SequenceMatcher(None, tokens(a), tokens(b)).ratio()


def main():
    args = sys.argv[1:]
    layout = None
    if len(args) >= 2 and args[0] == "--layout":
        layout, args = args[1], args[2:]
    pdf, docx_path = args[0], args[1]
    password = args[2] if len(args) > 2 else ""
    a = docx_text(docx_path)
    dropped = 0
    if layout:
        b, dropped = pdf_text_without(pdf, password, figure_lines(layout))
    else:
        b = pdf_text(pdf, password)
    print("%.4f %d %d %.4f %.4f %d" % (similarity(a, b), len(" ".join(a.split())),
                                       len(" ".join(b.split())), similarity(as_text(a), as_text(b)),
                                       order(a, b), dropped))


if __name__ == "__main__":
    main()
