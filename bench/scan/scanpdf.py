"""Making scans of text PDFs: render a page with mutool, roughen it as a scanner and a copier
would (ImageMagick: slight rotation, noise, blur, JPEG), and wrap the images back into a PDF that
holds nothing but them, one DCT-encoded grey image per page. Also writes small text PDFs over the
standard fonts, for fixtures whose text is known."""

import subprocess
import tempfile
from pathlib import Path

# How rough a scan is: (rotation in degrees, noise, blur sigma, JPEG quality).
ROUGHNESS = {
    "clean": (0.0, 0.0, 0.0, 90),
    "mild": (0.7, 0.6, 0.6, 75),
    # A mild scan kept small: lighter noise, stronger compression (the test fixtures).
    "light": (0.7, 0.3, 0.5, 50),
    "harsh": (2.0, 1.5, 1.0, 50),
}


def render(pdf, page, dpi, out_png):
    subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-c", "gray", "-o", str(out_png),
                    str(pdf), str(page)], check=True)


def roughen(png, out_jpg, level):
    angle, noise, blur, quality = ROUGHNESS[level]
    args = ["convert", str(png), "-background", "white"]
    if angle:
        args += ["-rotate", str(angle)]
    if noise:
        args += ["-attenuate", str(noise), "+noise", "Gaussian"]
    if blur:
        args += ["-blur", f"0x{blur}"]
    # Rotation grows the canvas: back to the page's own size, centred.
    size = subprocess.run(["identify", "-format", "%wx%h", str(png)], check=True,
                          capture_output=True, text=True).stdout.strip()
    args += ["-gravity", "center", "-extent", size, "-colorspace", "Gray", "-depth", "8",
             "-quality", str(quality), f"jpg:{out_jpg}"]
    subprocess.run(args, check=True)


def jpeg_size(data):
    """Width and height from a JPEG's start-of-frame marker."""
    i = 2
    while i < len(data):
        if data[i] != 0xFF:
            raise ValueError("not a JPEG marker")
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")
        i += 2 + length
    raise ValueError("no frame header")


def write_pdf(objects, out):
    """objects: bytes of objects 1..n (object 1 the catalog). Writes an exact xref table."""
    body = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, obj in enumerate(objects, start=1):
        offsets.append(len(body))
        body += f"{n} 0 obj\n".encode() + obj + b"\nendobj\n"
    xref = len(body)
    body += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for off in offsets:
        body += f"{off:010d} 00000 n \n".encode()
    body += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    Path(out).write_bytes(body)


def images_to_pdf(jpegs, dpi, out):
    """One page per grey JPEG, the image filling a page of its size at `dpi`."""
    pages = len(jpegs)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    for jpg in jpegs:
        data = Path(jpg).read_bytes()
        w, h = jpeg_size(data)
        pw, ph = w * 72.0 / dpi, h * 72.0 / dpi
        page_no = len(objects) + 1
        kids.append(f"{page_no} 0 R")
        content = f"q {pw:.2f} 0 0 {ph:.2f} 0 0 cm /Im0 Do Q".encode()
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {pw:.2f} {ph:.2f}] "
                       f"/Resources << /XObject << /Im0 {page_no + 1} 0 R >> >> "
                       f"/Contents {page_no + 2} 0 R >>".encode())
        objects.append(f"<< /Type /XObject /Subtype /Image /Width {w} /Height {h} "
                       f"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode "
                       f"/Length {len(data)} >>\nstream\n".encode() + data + b"\nendstream")
        objects.append(f"<< /Length {len(content)} >>\nstream\n".encode() + content +
                       b"\nendstream")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>".encode()
    write_pdf(objects, out)


def scan_pdf(source, pages, dpi, level, out, keep_images=None):
    """Pages `pages` (1-based) of the text PDF `source` as an image-only PDF at `out`. With
    `keep_images` (a folder), the page images stay there as <out stem>-p<N>.jpg."""
    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(keep_images) if keep_images else Path(tmp)
        jpegs = []
        for page in pages:
            png = Path(tmp) / f"p{page}.png"
            jpg = folder / f"{Path(out).stem}-p{page}.jpg"
            render(source, page, dpi, png)
            roughen(png, jpg, level)
            jpegs.append(jpg)
        images_to_pdf(jpegs, dpi, out)


def _escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def text_pdf(pages, out):
    """A text PDF of A4 pages over Times-Roman and Helvetica-Bold. pages: a list of pages, each a
    list of (x, y, size, bold, text) lines in points from the top left."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>",
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"]
    kids = []
    for lines in pages:
        ops = []
        for x, y, size, bold, text in lines:
            ops.append(f"BT /{'F2' if bold else 'F1'} {size} Tf {x} {842 - y} Td ({_escape(text)}) Tj ET")
        content = "\n".join(ops).encode("cp1252")
        page_no = len(objects) + 1
        kids.append(f"{page_no} 0 R")
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                       f"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> "
                       f"/Contents {page_no + 1} 0 R >>".encode())
        objects.append(f"<< /Length {len(content)} >>\nstream\n".encode() + content + b"\nendstream")
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {len(pages)} >>".encode()
    write_pdf(objects, out)
