#!/usr/bin/env python3
"""The render-mode benchmark: `tavnor --render` beside wkhtmltoimage, in one hyperfine run.

Usage: bench/render_mode/run.py [TAVNOR...] [--runs N] [--folder DIR]
(TAVNOR defaults to build/tavnor; run bench/render_mode/setup first on a fresh machine.
With several builds, say before and after a change, all run in the same hyperfine run,
page by page, and each gets its table against the same peer figures.)

For each page (the start page, and the pages make_pages.py writes) both programs render a
1440 x 900 picture; hyperfine times them interleaved page by page, and GNU time gives
the peak resident memory (the largest of five runs). Prints a Markdown table: wall and
CPU time (user + system, means), peak RSS, and tavnor's share of the peer's wall time.
The peer's "start page" is an empty HTML file, the least it can render.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = [("start page", None), ("487-byte page", "small.html"), ("200 KB article", "article.html"),
         ("1,000 cards in a grid", "cards.html"), ("20 PNG images", "images.html")]
# --enable-local-file-access: without it wkhtmltoimage 0.12.6 refuses the pictures beside
# a local page (and fails with ProtocolUnknownError); it changes nothing for the others.
PEER = ["wkhtmltoimage", "--javascript-delay", "0", "-q", "--width", "1440", "--height", "900",
        "--enable-local-file-access"]


def commands(builds, folder, out):
    rows = []
    for label, page in PAGES:
        ours = [[tavnor, "--render", os.path.join(out, "tavnor.png")] + ([os.path.join(folder, page)] if page else [])
                for tavnor in builds]
        theirs = PEER + [os.path.join(folder, page or "blank.html"), os.path.join(out, "peer.png")]
        rows.append((label, ours, theirs))
    return rows


def peak_rss_mb(command):
    peak = 0
    for _ in range(5):
        done = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(command)}\n{done.stderr}")
        peak = max(peak, int(done.stderr.strip().splitlines()[-1]))
    return peak / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tavnor", nargs="*", default=[os.path.join("build", "tavnor")])
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--folder", default=os.path.join("build", "bench-pages"))
    args = parser.parse_args()
    subprocess.run([sys.executable, os.path.join(HERE, "make_pages.py"), args.folder], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(args.folder, "blank.html"), "w") as f:
        f.write("<!DOCTYPE html>\n<html><head><title>Blank</title></head><body></body></html>\n")
    with tempfile.TemporaryDirectory() as out:
        builds = [os.path.abspath(b) for b in args.tavnor]
        rows = commands(builds, args.folder, out)
        hyperfine = ["hyperfine", "-N", "--warmup", "3", "--runs", str(args.runs), "--export-json",
                     os.path.join(out, "times.json")]
        for _, ours, theirs in rows:
            hyperfine += [subprocess.list2cmdline(c) for c in ours] + [subprocess.list2cmdline(theirs)]
        subprocess.run(hyperfine, check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(out, "times.json")) as f:
            results = json.load(f)["results"]
        per_page = len(builds) + 1
        peer_rss = [peak_rss_mb(theirs) for _, _, theirs in rows]
        for n, build in enumerate(builds):
            print(f"\n{build}:\n")
            print("| page | tavnor wall | tavnor CPU | tavnor peak RSS | wkhtmltoimage wall | wkhtmltoimage CPU "
                  "| wkhtmltoimage peak RSS | wall ratio |")
            print("|---|---|---|---|---|---|---|---|")
            for i, (label, ours, theirs) in enumerate(rows):
                a, b = results[per_page * i + n], results[per_page * i + len(builds)]
                ours_rss = peak_rss_mb(ours[n])
                print(f"| {label} | {a['mean'] * 1000:.1f} ms | {(a['user'] + a['system']) * 1000:.1f} ms "
                      f"| {ours_rss:.1f} MB | {b['mean'] * 1000:.1f} ms | {(b['user'] + b['system']) * 1000:.1f} ms "
                      f"| {peer_rss[i]:.1f} MB | {a['mean'] / b['mean']:.2f} |")


if __name__ == "__main__":
    main()
