#!/usr/bin/env python3
"""Turns a Google Benchmark JSON file of tessaroon_shutter_bench into a table:
the Shutter model against the smear and against its first version on the
same frames and threads in the same run, with peak heaps."""
import json
import sys


def main(path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        parts = b["name"].split("/")
        args = dict(p.split(":", 1) for p in parts[2:] if ":" in p)
        key = (parts[0], parts[1], args.get("width"), args.get("threads"))
        runs[key] = None if b.get("error_occurred") else (b["real_time"], b.get("peakMB"))

    def cell(r):
        return f"{r[0] / 1000:.2f} s ({r[1]:.0f} MB)" if r else "fails"

    print("| scene | size | threads | Shutter (peak heap) | Smear | Shutter / Smear | first Shutter | first / this |")
    print("|---|---|---|---|---|---|---|---|")
    for (family, scene, width, threads), r in sorted(runs.items(), key=str):
        if family != "BM_Shutter" or r is None:
            continue
        smear = runs.get(("BM_Smear", scene, width, threads))
        first = runs.get(("BM_FirstShutter", scene, width, threads))
        print(f"| {scene} | {width}x{int(width) * 9 // 16} | {'all' if threads == '0' else threads} | {cell(r)} | "
              f"{cell(smear)} | {r[0] / smear[0]:.2f}x | {cell(first)} | "
              f"{(first[0] / r[0]) if first else 0:.2f}x |")
    print("\n| scene | size | Shutter, two threads / one | all threads / one |")
    print("|---|---|---|---|")
    for (family, scene, width, threads), r in sorted(runs.items(), key=str):
        if family == "BM_Shutter" and threads == "1" and r:
            gain = [runs.get((family, scene, width, t)) for t in ("2", "0")]
            cells = [f"{r[0] / g[0]:.2f}x" if g else "-" for g in gain]
            print(f"| {scene} | {width} | {cells[0]} | {cells[1]} |")


if __name__ == "__main__":
    main(sys.argv[1])
