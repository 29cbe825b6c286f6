#!/usr/bin/python3
"""Structure fidelity of a converted .docx against the .docx that the PDF was printed from, for
bench_structure.sh.

Usage: structure_score.py score SOURCE.docx OUTPUT.docx
         prints one tab-separated line of the fields in FIELDS (NA where the source has nothing
         of that kind, or the output is missing or unreadable: pass "-" as OUTPUT for that).
       structure_score.py detail SOURCE.docx OUTPUT.docx
         lists what the output does not keep: each heading or list item that does not stand
         alone or lacks its style or numbering, each link lost, each table not found (with the
         shapes of the output's tables).
       structure_score.py summary RESULTS.tsv
         RESULTS.tsv: lines "file <TAB> tool <TAB> fields of score", tool one of TOOLS; prints
         the per-file table and the means, the tools side by side.

Both documents are read with zip + lxml (no Word library: the outputs of the peers are read the
same way as ours). The body is walked in document order: paragraphs, the paragraphs of table
cells row by row, and the paragraphs of text boxes after the paragraph that anchors them,
skipping the mc:Fallback copies that LibreOffice writes of each box. Headers, footers, field
codes and deleted text are not read: a running head that a converter leaves in the body counts
as text the source does not have there.

The figures, each in 0..1:
- content: difflib's ratio of the two word sequences (whitespace-separated words in NFKC), with a
  list label that starts a paragraph or line ("•", "1.", "b)", "(iv)") left out on both sides,
  so that a list drawn by Word's numbering and the same list typed as text read the same.
- starts (precision, recall, F1): a word starts a paragraph, or a line after a w:br / w:cr. The
  word sequences are aligned (the matching blocks of the same difflib comparison); over the
  aligned words, precision is the share of the output's starts that are starts in the source,
  recall the share of the source's starts that the output keeps. Words one side lacks count for
  content, not here.
- headings alone / styled: of the source's heading paragraphs (a Heading 1-9 or Title style, or
  an outline level), the share for which the output has a paragraph of exactly the same text;
  styled, where that paragraph is itself a heading by the same test.
- list items alone / numbered: of the source's list paragraphs (w:numPr with a numId other than 0,
  on the paragraph or through its style), the share for which the output has a paragraph of the
  same text once a leading label is taken off; numbered, where that paragraph is a Word list
  paragraph by the same test and has no label typed into its text as well.
- links: of the source's hyperlinks, the share kept: an external one when the output has a
  hyperlink to the same address (each output link matches once; a trailing "/" is ignored), an
  internal one (to a bookmark) when the output has an internal link over the same text whose
  bookmark exists in the output. w:hyperlink and HYPERLINK fields both count.
- tables: of the source's tables, the share found in the output as a table of the same shape
  (rows x grid columns, merged cells laid out on the grid with their text in the top-left slot)
  with at least TABLE_CELLS of the slots that hold text on either side equal.
"""
import collections
import difflib
import re
import statistics
import sys
import unicodedata
import zipfile

from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MC_FALLBACK = "{http://schemas.openxmlformats.org/markup-compatibility/2006}Fallback"
REL_HYPERLINK = R + "/hyperlink"


def w(tag):
    return "{%s}%s" % (W, tag)


TABLE_CELLS = 0.80
FIELDS = ["content", "start_p", "start_r", "start_f1", "head_alone", "head_styled", "headings",
          "list_alone", "list_numbered", "list_items", "links_kept", "links", "tables_found",
          "tables"]

# A list label typed as text: a bullet, or a number, letter or roman numeral with "." or ")"
# (or in parentheses). Single letters only, so that "e.g." or a word ending in a full stop stays.
LABEL = re.compile(r"^(?:[•◦▪‣–\-\*·●○■□►▸✓]|\(?(?:\d{1,3}|[a-zA-Z]|[ivxlcIVXLC]{1,6})[.)])$")


def norm(text):
    return " ".join(unicodedata.normalize("NFKC", text).split())


def strip_label(text):
    words = text.split(" ", 1)
    if len(words) == 2 and LABEL.match(words[0]):
        return words[1]
    return text


class Para:
    """One body paragraph: its lines (text between line breaks) and what it is."""

    def __init__(self):
        self.lines = [[]]
        self.heading = False
        self.listed = False

    @property
    def text(self):
        return norm(" ".join("".join(l) for l in self.lines))


class Doc:
    """What the figures need of one document."""

    def __init__(self):
        self.paras = []
        self.links = []      # ("ext", url, text) or ("int", anchor, text)
        self.bookmarks = set()
        self.tables = []     # grids: lists of rows of cell texts

    def words(self):
        """The word sequence, and for each word whether it starts a paragraph or a line. A
        label that starts a line (or is all of it) is left out."""
        out, starts = [], []
        for p in self.paras:
            for line in p.lines:
                ws = unicodedata.normalize("NFKC", "".join(line)).split()
                if ws and LABEL.match(ws[0]):
                    ws = ws[1:]
                for k, word in enumerate(ws):
                    out.append(word)
                    starts.append(k == 0)
        return out, starts


class Styles:
    """Heading and list tests on a paragraph style, following basedOn."""

    def __init__(self, root):
        self.by_id = {}
        if root is not None:
            for s in root.iter(w("style")):
                if s.get(w("type")) in (None, "paragraph"):
                    self.by_id[s.get(w("styleId"))] = s

    def chain(self, style_id):
        seen = set()
        while style_id in self.by_id and style_id not in seen:
            seen.add(style_id)
            s = self.by_id[style_id]
            yield s
            based = s.find(w("basedOn"))
            style_id = based.get(w("val")) if based is not None else None

    def is_heading(self, style_id):
        for k, s in enumerate(self.chain(style_id)):
            name = s.find(w("name"))
            name = (name.get(w("val")) if name is not None else "").lower()
            if k == 0 and (re.fullmatch(r"heading\s*[1-9]", name) or name == "title"):
                return True
            lvl = s.find("%s/%s" % (w("pPr"), w("outlineLvl")))
            if lvl is not None:
                return int(lvl.get(w("val"), "9")) < 9
        return False

    def is_listed(self, style_id):
        for s in self.chain(style_id):
            num = s.find("%s/%s" % (w("pPr"), w("numPr")))
            if num is not None:
                return numbered(num)
        return False


def numbered(num_pr):
    num_id = num_pr.find(w("numId"))
    return num_id is not None and num_id.get(w("val"), "0") != "0"


HYPERLINK_FIELD = re.compile(r'^\s*HYPERLINK\s+(?:(\\l)\s+)?"([^"]*)"(?:\s+\\l\s+"([^"]*)")?')


def field_link(instr):
    m = HYPERLINK_FIELD.match(instr)
    if not m:
        return None
    if m.group(1):
        return ("int", m.group(2))
    if m.group(3):
        return ("int", m.group(3)) if not m.group(2) else ("ext", m.group(2))
    return ("ext", m.group(2))


def read(path):
    doc = Doc()
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        body = etree.fromstring(z.read("word/document.xml")).find(w("body"))
        styles = Styles(etree.fromstring(z.read("word/styles.xml"))
                        if "word/styles.xml" in names else None)
        rels = {}
        if "word/_rels/document.xml.rels" in names:
            for rel in etree.fromstring(z.read("word/_rels/document.xml.rels")):
                if rel.get("Type") == REL_HYPERLINK:
                    rels[rel.get("Id")] = rel.get("Target")
    if body is None:
        return doc

    def paragraph(el):
        p = Para()
        boxes = []
        ppr = el.find(w("pPr"))
        if ppr is not None:
            style = ppr.find(w("pStyle"))
            style_id = style.get(w("val")) if style is not None else None
            lvl = ppr.find(w("outlineLvl"))
            num = ppr.find(w("numPr"))
            p.heading = styles.is_heading(style_id) or (
                lvl is not None and int(lvl.get(w("val"), "9")) < 9)
            p.listed = numbered(num) if num is not None else styles.is_listed(style_id)
        field = {"instr": [], "link": None, "text": []}

        def link_text(node):
            return norm("".join(t.text or "" for t in node.iter(w("t"))))

        def collect(node):
            for child in node:
                tag = child.tag
                if tag == MC_FALLBACK:
                    continue
                if tag == w("txbxContent"):
                    boxes.append(child)
                elif tag == w("t"):
                    p.lines[-1].append(child.text or "")
                    if field["link"] is not None:
                        field["text"].append(child.text or "")
                elif tag in (w("tab"), w("ptab")):
                    p.lines[-1].append(" ")
                elif tag == w("br"):
                    if child.get(w("type")) in ("page", "column"):
                        p.lines[-1].append(" ")
                    else:
                        p.lines.append([])
                elif tag == w("cr"):
                    p.lines.append([])
                elif tag == w("noBreakHyphen"):
                    p.lines[-1].append("-")
                elif tag == w("bookmarkStart"):
                    doc.bookmarks.add(child.get(w("name")))
                elif tag == w("hyperlink"):
                    rid = child.get("{%s}id" % R)
                    if rid and rid in rels:
                        doc.links.append(("ext", rels[rid], link_text(child)))
                    elif child.get(w("anchor")):
                        doc.links.append(("int", child.get(w("anchor")), link_text(child)))
                    collect(child)
                elif tag == w("fldSimple"):
                    target = field_link(child.get(w("instr"), ""))
                    if target:
                        doc.links.append(target + (link_text(child),))
                    collect(child)
                elif tag == w("instrText"):
                    field["instr"].append(child.text or "")
                elif tag == w("fldChar"):
                    kind = child.get(w("fldCharType"))
                    if kind == "begin":
                        field.update(instr=[], link=None, text=[])
                    elif kind == "separate":
                        field["link"] = field_link("".join(field["instr"]))
                    elif kind == "end" and field["link"]:
                        doc.links.append(field["link"] + (norm("".join(field["text"])),))
                        field["link"] = None
                elif tag in (w("delText"), w("pPr"), w("rPr")):
                    continue
                else:
                    collect(child)

        collect(el)
        if p.text:
            doc.paras.append(p)
        for box in boxes:
            walk(box)

    def table(el):
        grid, pending = [], {}  # pending: column -> row of the cell a vMerge continues
        for tr in el.findall(w("tr")):
            row, col = [], 0
            trpr = tr.find(w("trPr"))
            before = trpr.find(w("gridBefore")) if trpr is not None else None
            if before is not None:
                row += [""] * int(before.get(w("val"), "0"))
                col = len(row)
            for tc in tr.findall(w("tc")):
                tcpr = tc.find(w("tcPr"))
                span, vmerge = 1, None
                if tcpr is not None:
                    gs = tcpr.find(w("gridSpan"))
                    span = int(gs.get(w("val"), "1")) if gs is not None else 1
                    vm = tcpr.find(w("vMerge"))
                    vmerge = (vm.get(w("val")) or "continue") if vm is not None else None
                text = norm(" ".join(
                    "".join(t.text or "" for t in p.iter(w("t"))) for p in tc.iter(w("p"))))
                row.append("" if vmerge == "continue" else text)
                row += [""] * (span - 1)
                col += span
            grid.append(row)
        width = max((len(r) for r in grid), default=0)
        doc.tables.append([r + [""] * (width - len(r)) for r in grid])

    def walk(el):
        for child in el:
            if child.tag == MC_FALLBACK:
                continue
            if child.tag == w("p"):
                paragraph(child)
            elif child.tag == w("tbl"):
                table(child)
                walk(child)
            elif child.tag == w("bookmarkStart"):
                doc.bookmarks.add(child.get(w("name")))
            else:
                walk(child)

    walk(body)
    return doc


def match_paras(wanted, paras, text_of, good, missed=None):
    """For each wanted text in order, an unused paragraph of the same text, a good one first.
    Returns (found, found good); adds to missed ("alone" or "kind", text) for each miss."""
    pool = collections.defaultdict(list)
    for p in paras:
        pool[text_of(p)].append(p)
    found = found_good = 0
    for text in wanted:
        cands = pool.get(text)
        if not cands:
            if missed is not None:
                missed.append(("not alone", text))
            continue
        pick = next((p for p in cands if good(p)), cands[0])
        cands.remove(pick)
        found += 1
        found_good += good(pick)
        if missed is not None and not good(pick):
            missed.append(("plain", text))
    return found, found_good


def same_table(a, b):
    if len(a) != len(b) or not a or len(a[0]) != len(b[0]):
        return False
    slots = [(x, y) for ra, rb in zip(a, b) for x, y in zip(ra, rb) if x or y]
    return not slots or sum(x == y for x, y in slots) >= TABLE_CELLS * len(slots)


def score(src, out, detail=None):
    """The figures of FIELDS, NA where the source has nothing to measure. With a list as detail,
    adds a line to it for each heading, list item, link and table the output does not keep."""
    missed = {"heading": [], "list item": []} if detail is not None else {}
    na = "NA"
    f = dict.fromkeys(FIELDS, na)
    f["headings"] = sum(p.heading for p in src.paras)
    f["list_items"] = sum(p.listed for p in src.paras)
    f["links"] = len(src.links)
    f["tables"] = len(src.tables)
    if out is None:
        return f
    sw, ss = src.words()
    ow, os_ = out.words()
    sm = difflib.SequenceMatcher(None, sw, ow, autojunk=False)
    f["content"] = sm.ratio()
    tp = out_starts = src_starts = 0
    for a, b, n in sm.get_matching_blocks():
        for k in range(n):
            s, o = ss[a + k], os_[b + k]
            tp += s and o
            src_starts += s
            out_starts += o
    p = tp / out_starts if out_starts else 0.0
    r = tp / src_starts if src_starts else 0.0
    f["start_p"], f["start_r"] = p, r
    f["start_f1"] = 2 * p * r / (p + r) if p + r else 0.0
    if f["headings"]:
        alone, styled = match_paras([p.text for p in src.paras if p.heading], out.paras,
                                    lambda p: p.text, lambda p: p.heading, missed.get("heading"))
        f["head_alone"], f["head_styled"] = alone / f["headings"], styled / f["headings"]
    if f["list_items"]:
        # A Word list item that still has its label typed in shows it twice.
        alone, listed = match_paras([p.text for p in src.paras if p.listed], out.paras,
                                    lambda p: strip_label(p.text),
                                    lambda p: p.listed and strip_label(p.text) == p.text,
                                    missed.get("list item"))
        f["list_alone"], f["list_numbered"] = alone / f["list_items"], listed / f["list_items"]
    if src.links:
        ext = collections.Counter(t.rstrip("/") for k, t, _ in out.links if k == "ext")
        internal = collections.Counter(x for k, t, x in out.links if k == "int" and t in out.bookmarks)
        kept = 0
        for kind, target, text in src.links:
            pool, key = (ext, target.rstrip("/")) if kind == "ext" else (internal, text)
            if pool[key] > 0:
                pool[key] -= 1
                kept += 1
            elif detail is not None:
                detail.append("link lost: %s %s (%s)" % (kind, target, text))
        f["links_kept"] = kept / len(src.links)
    if src.tables:
        unused = list(out.tables)
        found = 0
        for t in src.tables:
            hit = next((u for u in unused if same_table(t, u)), None)
            if hit is not None:
                unused.remove(hit)
                found += 1
            elif detail is not None:
                detail.append("table not found: %dx%d, first row %s" % (
                    len(t), len(t[0]) if t else 0, " | ".join(t[0]) if t else ""))
        f["tables_found"] = found / len(src.tables)
        if detail is not None:
            detail.append("output tables: " + ", ".join(
                "%dx%d" % (len(u), len(u[0]) if u else 0) for u in out.tables))
    for kind, misses in missed.items():
        for how, text in misses:
            detail.append("%s %s: %s" % (kind, "not alone" if how == "not alone" else
                                         "without its %s" % ("heading style" if kind == "heading"
                                                              else "Word numbering"), text[:90]))
    return f


def fmt(v):
    return "%.3f" % v if isinstance(v, float) else str(v)


# ---------------------------------------------------------------------------------------------

TOOLS = ("quillon", "before", "libreoffice", "mutool")
SHORT = {"quillon": "q", "before": "q0", "libreoffice": "lo", "mutool": "mu"}
# (title, field, field counting the source's items or None): what the summary shows.
COLUMNS = [("content", "content", None), ("start P", "start_p", None),
           ("start R", "start_r", None), ("start F1", "start_f1", None),
           ("head alone", "head_alone", "headings"), ("head style", "head_styled", "headings"),
           ("list alone", "list_alone", "list_items"), ("list Word", "list_numbered", "list_items"),
           ("links", "links_kept", "links"), ("tables", "tables_found", "tables")]
# The means Quillon aims at, printed beside the figures.
TARGETS = {"content": 0.98, "start_f1": 0.90, "head_alone": 0.95, "head_styled": 0.90,
           "list_alone": 0.95, "list_numbered": 0.80, "links_kept": 0.90, "tables_found": 0.80}


def summary(path):
    rows = collections.defaultdict(dict)
    order = []
    for line in open(path, encoding="utf-8"):
        parts = line.rstrip("\n").split("\t")
        if len(parts) < 2 + len(FIELDS):
            continue
        name, tool = parts[0], parts[1]
        if name not in order:
            order.append(name)
        rows[name][tool] = dict(zip(FIELDS, parts[2:]))
    tools = [t for t in TOOLS if any(t in rows[n] for n in order)]

    def val(name, tool, field):
        v = rows[name].get(tool, {}).get(field, "NA")
        return None if v == "NA" else float(v)

    print("per file (%s; '-' = nothing of that kind in the source or no output)" %
          ", ".join("%s = %s" % (SHORT[t], t) for t in tools))
    for title, field, _ in COLUMNS:
        print()
        print("%-16s" % title + "".join("%8s" % SHORT[t] for t in tools))
        for name in order:
            cells = []
            for t in tools:
                v = val(name, t, field)
                cells.append("%8s" % ("-" if v is None else "%.3f" % v))
            print("%-16s" % name[:16] + "".join(cells))
    print()
    print("means over the files (file counts in brackets; tables: pooled share of all source "
          "tables)")
    print("%-12s" % "" + "".join("%14s" % t for t in tools) + "%8s" % "target")
    for title, field, count in COLUMNS:
        cells = []
        for t in tools:
            if field == "tables_found":
                total = found = 0
                for n in order:
                    v, c = val(n, t, field), val(n, t, "tables")
                    if c:
                        total += c
                        found += (v or 0.0) * c
                cells.append("%9.3f (%2d)" % (found / total, total) if total else "%14s" % "-")
                continue
            vs = [val(n, t, field) for n in order if count is None or val(n, t, count)]
            vs = [0.0 if v is None else v for v in vs]  # no output: nothing kept
            cells.append("%9.3f (%2d)" % (statistics.mean(vs), len(vs)) if vs else "%14s" % "-")
        target = TARGETS.get(field)
        print("%-12s" % title + "".join(cells) + ("%8.2f" % target if target else ""))


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "score":
        src = read(args[1])
        try:
            out = None if args[2] == "-" else read(args[2])
        except Exception as err:  # a document the scorer cannot read scores as no document
            sys.stderr.write("%s: unreadable (%s)\n" % (args[2], err))
            out = None
        f = score(src, out)
        print("\t".join(fmt(f[k]) for k in FIELDS))
    elif len(args) == 3 and args[0] == "detail":
        detail = []
        score(read(args[1]), read(args[2]), detail)
        print("\n".join(detail))
    elif len(args) == 2 and args[0] == "summary":
        summary(args[1])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
