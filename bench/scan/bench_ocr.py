#!/usr/bin/env python3
"""OCR benchmark: converts every scan of a scan corpus (make_scan_corpus.py) to text with
quillon-cli and, in the same run, reads the same page images with the `tesseract` command, and
prints per file: word (English) or character (Chinese) similarity to the source text, reading
order, CPU seconds per page and peak memory of each. The text PDF the scan was made from goes
through quillon-cli too, as the reading order to match.

    bench/scan/bench_ocr.py SCAN_CORPUS [path/to/quillon-cli]

similarity: difflib's ratio over the words (English; NFKC, lower case, punctuation removed) or the
non-space characters (Chinese; NFKC) of the whole file against the source's.
vs text: the similarity to Quillon's own reading of the text PDF instead of pdftotext's (where the
two extractions disagree, on hyphens, footnotes or figure labels, this is the recognition's error
alone).
order: the words (characters) found in the right order over those found at all (the longest
common subsequence over the size of the multiset intersection): 1.0 when everything read is in the
source's order, lower when columns or blocks come out interleaved.
cpu s/page: user + system seconds of the whole process tree (/usr/bin/time) over the pages, one
thread (quillon-cli --threads 1 -j 1, tesseract with OMP_THREAD_LIMIT=1).
"""

import collections
import difflib
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
from pathlib import Path

HERE = Path(__file__).resolve().parent


def tokens(text, lang):
    text = unicodedata.normalize("NFKC", text)
    if lang.startswith("chi"):
        return [c for c in text if not c.isspace()]
    text = re.sub(r"[^\w\s]", "", text.lower())
    return text.split()


def scores(truth, read):
    matcher = difflib.SequenceMatcher(None, truth, read, autojunk=False)
    similarity = matcher.ratio()
    in_order = sum(block.size for block in matcher.get_matching_blocks())
    found = sum((collections.Counter(truth) & collections.Counter(read)).values())
    order = in_order / found if found else 0.0
    return similarity, order


def timed(cmd, env=None):
    """Runs cmd under /usr/bin/time; returns (cpu seconds, peak MB)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", t.name] + cmd, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        user, system, kb = t.read().split()[-3:]
    return float(user) + float(system), int(kb) / 1024


def utf16(path):
    return Path(path).read_bytes().decode("utf-16")


def main():
    corpus = Path(sys.argv[1])
    cli = sys.argv[2] if len(sys.argv) > 2 else str(HERE.parent.parent / "build/bin/quillon-cli")
    env = dict(os.environ, OMP_THREAD_LIMIT="1")
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        for meta_path in sorted(corpus.glob("*.json")):
            name = meta_path.stem
            meta = json.loads(meta_path.read_text())
            lang, pages = meta["lang"], meta["pages"]
            truth = tokens((corpus / f"{name}.gt.txt").read_text(), lang)
            out = Path(scratch) / name
            out.mkdir()
            # The text PDF itself through quillon-cli: the reading order to match.
            src = out / "src"
            first, last = min(pages), max(pages)
            subprocess.run([cli, "-q", "-t", "txt", "--ocr", "off", "--pages", f"{first}-{last}",
                            "-o", str(src), meta["source"]], check=True, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            own = tokens(utf16(src / (Path(meta["source"]).stem + ".txt")), lang)
            sim, order = scores(truth, own)
            text_row = (name, "text PDF", sim, 1.0, order, 0.0, 0.0)
            # quillon-cli on the scan.
            cpu, mb = timed([cli, "-q", "-t", "txt", "-j", "1", "--threads", "1", "--ocr-lang", lang,
                             "-o", str(out), str(corpus / f"{name}.pdf")], env)
            read = tokens(utf16(out / f"{name}.txt"), lang)
            sim, order = scores(truth, read)
            rows.append((name, "quillon-cli", sim, scores(own, read)[0], order, cpu / len(pages), mb))
            # tesseract on the same images, one process per page as its command works.
            text, cpu, mb = "", 0.0, 0.0
            for page in pages:
                image = corpus / "images" / f"{name}-p{page}.jpg"
                c, m = timed(["tesseract", str(image), str(out / f"t{page}"), "-l", lang,
                              "--dpi", str(meta["dpi"])], env)
                cpu += c
                mb = max(mb, m)
                text += (out / f"t{page}.txt").read_text() + "\n"
            read = tokens(text, lang)
            sim, order = scores(truth, read)
            rows.append((name, "tesseract", sim, scores(own, read)[0], order, cpu / len(pages), mb))
            rows.append(text_row)
    print(f"{'file':22} {'reader':12} {'similarity':>10} {'vs text':>7} {'order':>6} "
          f"{'cpu s/page':>10} {'peak MB':>8}")
    for name, reader, sim, own, order, cpu, mb in rows:
        print(f"{name:22} {reader:12} {sim:10.3f} {own:7.3f} {order:6.3f} {cpu:10.2f} {mb:8.0f}")


if __name__ == "__main__":
    main()
