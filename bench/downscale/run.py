#!/usr/bin/env python3
"""Times the native down-scaler against the decoding floor and two other tools, on the same
pictures in the same run, and prints paired ratios, peak resident memory and PSNR.

Each round runs every tool once on a picture, in an order that rotates from round to round;
ratios are taken within a round (so a busy moment of the machine hits both sides) and their
median is reported. Peak memory is the maximum resident set size that /usr/bin/time reports
(its own start-up adds about a millisecond to every tool alike).
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MAX = 2600

PICTURES = [
    # name, width, height, extra generator options, rounds factor
    ("cam24", 6000, 4000, ["--seed", "1"], 1.0),
    ("cam45", 8192, 5464, ["--seed", "2", "--big-endian"], 0.6),
    ("cam24-rot6", 6000, 4000, ["--seed", "3", "--orientation", "6"], 0.6),
    ("small", 1600, 1067, ["--seed", "4"], 0.6),
    # Strong colour detail, 14.7 MP, stored the same way twice: upright, and with EXIF
    # orientation 6 (a portrait shot), so the two copies' PSNR can be compared.
    ("colour", 4704, 3136, ["--seed", "5", "--colour"], 0.6),
    ("colour-rot6", 4704, 3136, ["--seed", "5", "--colour", "--orientation", "6"], 0.6),
]
TURNED_TOLERANCE_DB = 0.3


def run(cmd, env=None):
    """Runs cmd under /usr/bin/time; returns (wall seconds, peak RSS in KB)."""
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name, *map(str, cmd)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        elapsed = time.perf_counter() - start
        if proc.returncode != 0:
            sys.exit(f"failed ({proc.returncode}): {' '.join(map(str, cmd))}\n"
                     f"{proc.stderr.decode(errors='replace')}")
        return elapsed, int(rss.read().split()[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--rounds", type=int, default=9)
    ap.add_argument("--regenerate", action="store_true")
    args = ap.parse_args()

    root = Path(args.root)
    build = root / "build"
    out = root / "bench" / "out" / "downscale"
    out.mkdir(parents=True, exist_ok=True)
    ours = build / "cli" / "downscale" / "pivra-downscale"
    mk = build / "bench" / "downscale" / "pivra-bench-mkjpeg"
    psnr = build / "bench" / "downscale" / "pivra-bench-psnr"
    qt = build / "bench" / "downscale" / "pivra-bench-qtscale"
    qt_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    for name, w, h, opts, _ in PICTURES:
        src = out / f"{name}.jpg"
        if args.regenerate or not src.exists():
            print(f"making {src.name} ({w}x{h}) ...", flush=True)
            subprocess.run([mk, src, str(w), str(h), *opts], check=True)

    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    print(f"\nmachine: {cpu}, {os.cpu_count()} cores; vipsthumbnail uses its default thread pool, "
          f"the others one thread\nlimit {MAX} px; times are medians of paired rounds (wall clock)\n")

    results = {}
    psnrs = {}
    for name, w, h, _, factor in PICTURES:
        src = out / f"{name}.jpg"
        tools = {
            "ours": ([ours, src, out / f"{name}.ours.jpg", str(MAX)], None),
            "djpeg 1/2": (["djpeg", "-scale", "1/2", "-outfile", "/dev/null", src], None),
            "vipsthumbnail": (["vipsthumbnail", src, "-s", f"{MAX}x{MAX}>", "-o",
                               f"{out}/{name}.vips.jpg[Q=90,subsample-mode=on]"], None),
            "Qt naive": ([qt, src, out / f"{name}.qt.jpg", str(MAX)], qt_env),
        }
        names = list(tools)
        rounds = max(3, round(args.rounds * factor))
        times = {t: [] for t in names}
        rss = {t: 0 for t in names}
        for t in names:  # warm the page cache and the dynamic loader
            run(*tools[t])
        for r in range(rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for t in order:
                sec, kb = run(*tools[t])
                times[t].append(sec)
                rss[t] = max(rss[t], kb)
        results[name] = (times, rss)

        mb = src.stat().st_size / 1e6
        print(f"== {name}: {w}x{h}, {mb:.1f} MB, {rounds} rounds")
        print(f"   {'tool':<15}{'median s':>10}{'min s':>9}{'peak RSS MB':>13}")
        for t in names:
            print(f"   {t:<15}{statistics.median(times[t]):>10.3f}{min(times[t]):>9.3f}"
                  f"{rss[t] / 1024:>13.1f}")
        paired = lambda a, b: statistics.median(x / y for x, y in zip(times[a], times[b]))
        print(f"   ours / djpeg 1/2      {paired('ours', 'djpeg 1/2'):.2f}x")
        print(f"   vipsthumbnail / ours  {paired('vipsthumbnail', 'ours'):.2f}x")
        print(f"   Qt naive / ours       {paired('Qt naive', 'ours'):.2f}x")
        if name != "small":
            res = subprocess.run([psnr, src, out / f"{name}.ours.jpg", out / f"{name}.vips.jpg",
                                  out / f"{name}.qt.jpg"], check=True, capture_output=True,
                                 text=True).stdout.split("\n")
            labels = ["ours", "vipsthumbnail", "Qt naive"]
            for label, line in zip(labels, filter(None, res)):
                _, size, db = line.split()
                psnrs[(name, label)] = float(db)
                print(f"   PSNR {label:<15}{float(db):6.2f} dB  ({size})")
        print(flush=True)

    t24, r24 = results["cam24"]
    t45, r45 = results["cam45"]
    trot, rrot = results["cam24-rot6"]
    floor = statistics.median(a / b for a, b in zip(t24["ours"], t24["djpeg 1/2"]))
    vips = statistics.median(a / b for a, b in zip(t24["vipsthumbnail"], t24["ours"]))
    print("== targets (24 MP unless noted)")
    print(f"   ours <= 1.5x djpeg -scale 1/2:     {floor:.2f}x  {'met' if floor <= 1.5 else 'MISSED'}")
    print(f"   ours >= 1.6x faster than vips:     {vips:.2f}x  {'met' if vips >= 1.6 else 'MISSED'}")
    for label, rss in (("24 MP", r24), ("45 MP", r45), ("24 MP, orientation 6", rrot)):
        mb = rss["ours"] / 1024
        print(f"   peak RSS < 16 MB, {label + ':':<22}{mb:5.1f} MB  {'met' if mb < 16 else 'MISSED'}")
    print(f"   turned copy's PSNR within {TURNED_TOLERANCE_DB} dB of the upright copy's (colour detail):")
    for label in ("ours", "vipsthumbnail", "Qt naive"):
        up, turned = psnrs[("colour", label)], psnrs[("colour-rot6", label)]
        verdict = "met" if turned >= up - TURNED_TOLERANCE_DB else "MISSED"
        print(f"      {label:<15}{turned:6.2f} against {up:6.2f} dB ({turned - up:+.2f})"
              + (f"  {verdict}" if label == "ours" else ""))


if __name__ == "__main__":
    main()
