"""Scores the blur models against true motion blur on frames rendered by
Blender (scenes.py makes them; the crossing sample is one more): masked PSNR
inside and outside the motion mask, as tessaroon_blur_quality measures it,
for no blur, the Smear at its defaults, the Shutter model and, when a Python
with bpy is given, Blender's own Vector Blur node (factor 0.5); and how far
the Shutter's worst 48 px band along a frame edge falls below the interior
(inside the mask), where objects enter or leave.

    python3 score.py BUILD_BIN FRAME_DIR... [--bpy PYTHON]

Each FRAME_DIR holds passes.exr (Blender's multi-layer passes, motion blur
off) and gt.exr (the truth). Prints a Markdown table.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def run(args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("failed: " + " ".join(args) + "\n" + done.stdout + done.stderr)
    return done.stdout


def score(bin_dir, render, truth, source):
    out = run([os.path.join(bin_dir, "tessaroon_blur_quality"), render, truth, source])
    inside = float(re.search(r"inside the mask:\s+([-\d.inf]+)", out).group(1))
    outside = float(re.search(r"outside the mask:\s+([-\d.inf]+)", out).group(1))
    bands = re.search(r"left ([-\d.inf]+), right ([-\d.inf]+), top ([-\d.inf]+), bottom ([-\d.inf]+); "
                      r"interior ([-\d.inf]+)", out)
    edges = [float(v) for v in bands.groups()[:4]]
    return inside, outside, min(edges) - float(bands.group(5))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("frames", nargs="+")
    parser.add_argument("--bpy", help="a Python with bpy, for Blender's Vector Blur node")
    args = parser.parse_args()
    tool = os.path.join(args.bin, "tessaroon")
    columns = ["no blur", "Smear", "Shutter"] + (["Blender node"] if args.bpy else [])
    print("| frame | " + " | ".join(f"{c} in / out" for c in columns) + " | Shutter's worst edge band |")
    print("|---|" + "---:|" * (len(columns) + 1))
    for frame in args.frames:
        passes = os.path.join(frame, "passes.exr")
        truth = os.path.join(frame, "gt.exr")
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "source.exr")
            run(["oiiotool", passes, "--subimage", "0", "--ch", "0,1,2,3", "-o", source])
            renders = {"no blur": source}
            for model in ("Smear", "Shutter"):
                renders[model] = os.path.join(work, model + ".exr")
                run([tool, "render", passes, "--from", "blender", "--set", "Blur Model=" + model,
                     "-o", renders[model]])
            if args.bpy:
                renders["Blender node"] = os.path.join(work, "blender.exr")
                run([args.bpy, os.path.join(HERE, "vector_blur.py"), passes, renders["Blender node"]])
            cells = []
            for c in columns:
                inside, outside, band = score(args.bin, renders[c], truth, source)
                cells.append(f"{inside:.2f} / {outside:.2f}")
                if c == "Shutter":
                    worst = f"{band:+.2f} dB" if math.isfinite(band) else "no motion there"
            cells.append(worst)
        print(f"| {os.path.basename(os.path.normpath(frame))} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
