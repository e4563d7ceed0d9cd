#!/usr/bin/env python3
"""Times the whole tool on a benchmark scene written by
tessaroon_write_bench_frames: each render runs REPEAT times held to the given
cores and the fastest is kept, since a shared host adds seconds at random.
The blur's own time is the render minus the same render with still vectors
(still.exr), which leaves the reading, writing and start-up out.

    bench/time_tool.py FOLDER [--tool build/release/bin/tessaroon]
        [--module NAME=PATH]... [--cores 1 --cores 0,1] [--repeat 5]

Each --module is a module file (another version's Tessaroon.so) timed beside
the tool's own, in the same run.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def render(tool, folder, vectors, cores, module, out):
    command = ["taskset", "-c", cores, tool, "render", os.path.join(folder, "source.exr"),
               "--vectors", os.path.join(folder, vectors), "--depth", os.path.join(folder, "depth.exr"),
               "--set", "Vector Channel Mapping=Raw Vectors (Float)", "--set", "Blur Multiplier=1",
               "--set", "Depth Channel=Red", "-o", out]
    if module:
        command += ["--module", module]
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--tool", default="build/release/bin/tessaroon")
    parser.add_argument("--module", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--cores", action="append", default=[])
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    modules = [("this version", None)] + [tuple(m.split("=", 1)) for m in args.module]
    cores = args.cores or ["1", "0,1"]
    out = os.path.join(tempfile.mkdtemp(), "out.exr")
    print("| module | cores | render | still vectors | the blur's own |")
    print("|---|---|---:|---:|---:|")
    own = {}
    for name, module in modules:
        for c in cores:
            # Interleaved, so a slow spell of the host weighs on both alike.
            moving, still = [], []
            for _ in range(args.repeat):
                moving.append(render(args.tool, args.folder, "vectors.exr", c, module, out))
                still.append(render(args.tool, args.folder, "still.exr", c, module, out))
            own[(name, c)] = min(moving) - min(still)
            print(f"| {name} | {c} | {min(moving):.2f} s | {min(still):.2f} s | {own[(name, c)]:.2f} s |")
            sys.stdout.flush()
    if len(cores) > 1:
        for name, _ in modules:
            print(f"{name}: cores {cores[-1]} against {cores[0]}: "
                  f"{own[(name, cores[0])] / own[(name, cores[-1])]:.2f}x")


if __name__ == "__main__":
    main()
