#!/usr/bin/env python3
"""Writes the binary seeds of the fuzz corpus (tests/fuzz/corpus): the envelope's, made from the
JSON seeds of corpus/records with a status byte in front; EXIF blocks; and small JPEG files
made with cjpeg (libjpeg-turbo-progs) and, for CMYK, ImageMagick's convert.

Run it again after changing it; the JSON seeds in corpus/records are written by hand.
"""

import shutil
import struct
import subprocess
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

# Status selectors of the envelope target: the first byte picks from its table.
STATUS = {200: 0, 400: 4, 401: 5, 404: 7, 422: 9, 500: 11}


def envelope_seeds():
    out = CORPUS / "envelope"
    out.mkdir(exist_ok=True)
    records = CORPUS / "records"
    cases = [
        (200, "project.json"), (200, "server_response.json"), (200, "failure.json"),
        (200, "wrong_types.json"), (200, "not_json.txt"), (200, "login.json"),
        (400, "failure.json"), (401, "failure.json"), (404, "not_json.txt"),
        (422, "server_response.json"), (500, "not_json.txt"),
    ]
    for status, name in cases:
        body = (records / name).read_bytes()
        (out / f"{status}-{Path(name).stem}").write_bytes(bytes([STATUS[status]]) + body)
    (out / "200-empty").write_bytes(bytes([STATUS[200]]))


def tiff(big, ifd0, exif=None):
    """A TIFF structure with IFD0 entries [(tag, type, count, value)] and an optional Exif IFD."""
    e = ">" if big else "<"
    header = (b"MM" if big else b"II") + struct.pack(e + "HI", 42, 8)
    entries = list(ifd0)
    exif_offset = 8 + 2 + 12 * (len(entries) + (1 if exif else 0)) + 4
    if exif:
        entries.append((0x8769, 4, 1, exif_offset))
    entries.sort()

    def directory(items):
        body = struct.pack(e + "H", len(items))
        for tag, typ, count, value in items:
            if typ == 3 and count == 1:
                body += struct.pack(e + "HHIHH", tag, typ, count, value, 0)
            else:
                body += struct.pack(e + "HHII", tag, typ, count, value)
        return body + struct.pack(e + "I", 0)

    data = header + directory(entries)
    if exif:
        data += directory(exif)
    return b"Exif\0\0" + data


def exif_seeds():
    out = CORPUS / "exif_block"
    out.mkdir(exist_ok=True)
    dims = [(0xA002, 4, 1, 6000), (0xA003, 3, 1, 4000)]
    seeds = {
        "ii-orientation-6": tiff(False, [(0x0112, 3, 1, 6)]),
        "mm-orientation-8-dims": tiff(True, [(0x0112, 3, 1, 8)], dims),
        "ii-dims-no-orientation": tiff(False, [(0x010F, 2, 4, 0)], dims),
        "mm-orientation-long": tiff(True, [(0x0112, 4, 1, 3)]),
        "ii-orientation-count-2": tiff(False, [(0x0112, 3, 2, 0x00060006)]),
        "not-exif": b"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>",
    }
    seeds["truncated"] = seeds["mm-orientation-8-dims"][:30]
    for name, data in seeds.items():
        (out / name).write_bytes(data)
    return seeds


def ppm(width, height):
    """A picture with colour edges and gradients, so every plane carries detail."""
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            edge = 200 if (x // 8 + y // 6) % 2 else 40
            rows += bytes([edge, (x * 4) % 256, (y * 5 + x) % 256])
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rows)


def with_segments(jpeg, segments):
    """Inserts marker segments [(marker, payload)] right after the start of the file."""
    extra = b"".join(bytes([0xFF, m]) + struct.pack(">H", len(p) + 2) + p for m, p in segments)
    return jpeg[:2] + extra + jpeg[2:]


def jpeg_seeds(exif):
    out = CORPUS / "resize_jpeg"
    out.mkdir(exist_ok=True)
    if not shutil.which("cjpeg"):
        raise SystemExit("cjpeg is missing: run scripts/setup")
    with tempfile.TemporaryDirectory() as tmp:
        src = Path(tmp) / "in.ppm"
        src.write_bytes(ppm(64, 48))

        def cjpeg(*options):
            return subprocess.run(["cjpeg", *options, str(src)], check=True,
                                  capture_output=True).stdout

        base = cjpeg("-quality", "90")
        icc = [b"ICC_PROFILE\0" + bytes([i, 2]) + bytes(range(40)) for i in (1, 2)]
        files = {
            # limit byte: 1 + byte % 96 pixels; 64 px pictures fit from 64 on
            "420-exif6-max32": (31, with_segments(base, [(0xE1, exif["ii-orientation-6"])])),
            "420-exif8-max8": (7, with_segments(base, [(0xE1, exif["mm-orientation-8-dims"])])),
            "420-icc-max16": (15, with_segments(base, [(0xE2, c) for c in icc])),
            "420-fits": (63, base),
            "422-max24": (23, cjpeg("-sample", "2x1")),
            "444-max40": (39, cjpeg("-sample", "1x1")),
            "grey-max20": (19, cjpeg("-grayscale")),
            "rgb-max33": (32, cjpeg("-rgb")),
            "progressive-max12": (11, cjpeg("-progressive")),
            "restarts-max30": (29, cjpeg("-restart", "1")),
            "arithmetic-max1": (0, cjpeg("-arithmetic")),
        }
        cmyk = Path(tmp) / "cmyk.jpg"
        if shutil.which("convert"):
            subprocess.run(["convert", str(src), "-strip", "-colorspace", "CMYK", str(cmyk)],
                           check=True)
            files["cmyk-max30"] = (29, cmyk.read_bytes())
        for name, (limit, data) in files.items():
            (out / name).write_bytes(bytes([limit]) + data)


if __name__ == "__main__":
    envelope_seeds()
    jpeg_seeds(exif_seeds())
