#!/usr/bin/env python3
"""Compares the outputs of the Linux and the Windows quillon-cli for the same PDF files.

  windows-compare.py LINUX_DIR WINDOWS_DIR

Text files must be identical, except those under ocr/ (pages read by Tesseract, whose floating
point may round differently with another compiler): they are compared word by word and pass
when at least --min-ocr-similarity of their words agree. A Word file's parts must be identical except the creation and
modification times in docProps/core.xml; JPEG pages are decoded (djpeg) and compared pixel by
pixel, passing when no sample differs by more than --max-diff and the mean difference stays
under --max-mean. Prints one line per file and a summary; exits 1 on any difference.
"""
import argparse
import difflib
import os
import re
import subprocess
import sys
import zipfile

TIMES = re.compile(rb"<dcterms:(created|modified)[^>]*>[^<]*</dcterms:\1>")


def compare_text(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        da, db = fa.read(), fb.read()
    if da == db:
        return None
    n = next((i for i, (x, y) in enumerate(zip(da, db)) if x != y), min(len(da), len(db)))
    return f"differs at byte {n} (sizes {len(da)} / {len(db)})"


def text_words(path):
    with open(path, "rb") as f:
        data = f.read()
    return data.decode("utf-16" if data[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8").split()


def compare_ocr(a, b, min_similarity):
    """Returns (problem, words, differing words, similarity); differing words are those of
    either side outside the longest matching blocks."""
    if compare_text(a, b) is None:
        n = len(text_words(a))
        return None, n, 0, 1.0
    wa, wb = text_words(a), text_words(b)
    matcher = difflib.SequenceMatcher(None, wa, wb, autojunk=False)
    same = sum(block.size for block in matcher.get_matching_blocks())
    differing = len(wa) + len(wb) - 2 * same
    similarity = matcher.ratio()
    problem = None
    if similarity < min_similarity:
        problem = f"words differ: {differing} of {len(wa)} / {len(wb)}, similarity {similarity:.4f}"
    return problem, len(wa), differing, similarity


def compare_docx(a, b):
    with zipfile.ZipFile(a) as za, zipfile.ZipFile(b) as zb:
        na, nb = za.namelist(), zb.namelist()
        if na != nb:
            return f"parts differ: {sorted(set(na) ^ set(nb))}"
        for name in na:
            pa, pb = za.read(name), zb.read(name)
            if name == "docProps/core.xml":
                pa, pb = TIMES.sub(b"", pa), TIMES.sub(b"", pb)
            if pa != pb:
                return f"part {name} differs"
    return None


def pixels(path):
    ppm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
    # P6/P5 header: magic, width, height, maxval, one whitespace byte.
    fields = ppm.split(maxsplit=4)
    return int(fields[1]), int(fields[2]), fields[4]


def compare_jpeg(a, b, max_diff, max_mean):
    wa, ha, pa = pixels(a)
    wb, hb, pb = pixels(b)
    if (wa, ha) != (wb, hb):
        return f"size {wa}x{ha} / {wb}x{hb}", 0, 0
    if pa == pb:
        return None, 0, 0.0
    worst = 0
    total = 0
    for x, y in zip(pa, pb):
        d = x - y if x > y else y - x
        total += d
        if d > worst:
            worst = d
    mean = total / len(pa)
    if worst > max_diff or mean > max_mean:
        return f"pixels differ: max {worst}, mean {mean:.4f}", worst, mean
    return None, worst, mean


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("linux")
    ap.add_argument("windows")
    ap.add_argument("--max-diff", type=int, default=16)
    ap.add_argument("--max-mean", type=float, default=0.5)
    ap.add_argument("--min-ocr-similarity", type=float, default=0.95)
    args = ap.parse_args()
    counts = {}
    failures = 0
    worst_jpeg = 0
    ocr_words = [0, 0]  # words of the Linux side, words of either side that differ
    for root, _, files in os.walk(args.linux):
        for name in sorted(files):
            a = os.path.join(root, name)
            rel = os.path.relpath(a, args.linux)
            b = os.path.join(args.windows, rel)
            kind = name.rsplit(".", 1)[-1].lower()
            counts.setdefault(kind, [0, 0])
            if not os.path.exists(b):
                problem = "missing in the Windows output"
            elif kind == "txt" and rel.split(os.sep)[0] == "ocr":
                problem, words, differing, similarity = compare_ocr(a, b, args.min_ocr_similarity)
                ocr_words[0] += words
                ocr_words[1] += differing
                if differing:
                    print(f"ocr     {rel}: {differing} words differ of {words}, similarity {similarity:.4f}")
                else:
                    print(f"ocr     {rel}: identical, {words} words")
            elif kind == "txt":
                problem = compare_text(a, b)
            elif kind == "docx":
                problem = compare_docx(a, b)
            elif kind in ("jpg", "jpeg"):
                problem, worst, mean = compare_jpeg(a, b, args.max_diff, args.max_mean)
                worst_jpeg = max(worst_jpeg, worst)
                if problem is None and worst:
                    print(f"close   {rel}: max {worst}, mean {mean:.4f}")
            else:
                problem = compare_text(a, b)
            if problem:
                failures += 1
                counts[kind][1] += 1
                print(f"DIFFERS {rel}: {problem}")
            else:
                counts[kind][0] += 1
    for root, _, files in os.walk(args.windows):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), args.windows)
            if not os.path.exists(os.path.join(args.linux, rel)):
                failures += 1
                print(f"DIFFERS {rel}: only in the Windows output")
    summary = ", ".join(f"{k}: {v[0]} same, {v[1]} different" for k, v in sorted(counts.items()))
    print(f"compare: {summary}; largest JPEG sample difference {worst_jpeg}")
    if ocr_words[0]:
        print(f"recognised text: {ocr_words[1]} differing words over {ocr_words[0]} (Linux side)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
