#!/usr/bin/python3
"""Starts many scribex conversions at once on one registry and checks them all.

Every conversion of a small fixture deck runs at the same time, in one shared
environment (registry, settings, runtime folder), as conversions of one user
do; two of them convert the same deck to different PDFs, so their print jobs
carry the same title. Each must exit 0 and leave a PDF that qpdf --check
passes and that has the pages a conversion alone gives. Exits non-zero with one line per
failed conversion.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True, help="the fixture deck folder")
    ap.add_argument("--count", type=int, default=24, help="conversions started together")
    ap.add_argument("--route", default="print")
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="scribex-many-")

    def env_in(folder):
        os.makedirs(folder, exist_ok=True)
        return dict(os.environ, SCRIBEX_REGISTRY=os.path.join(folder, "registry.reg"),
                    XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_RUNTIME_DIR=folder,
                    SCRIBEX_RUNTIME_DIR=folder, XDG_STATE_HOME=os.path.join(folder, "state"))

    shared = os.path.join(work, "shared.pptx")
    pack(args.deck, shared)
    # The same deck converted alone, in an environment of its own.
    alone = os.path.join(work, "alone", "alone.pdf")
    run = subprocess.run([args.scribex, "convert", shared, "-o", alone, "--silent", "--route", args.route],
                         capture_output=True, text=True, env=env_in(os.path.dirname(alone)), timeout=300)
    if run.returncode != 0:
        print(f"the conversion alone failed ({run.returncode}): {run.stdout.strip()} {run.stderr.strip()}")
        return 1
    slides = len(pikepdf.open(alone).pages)

    env = env_in(os.path.join(work, "together"))
    jobs = [(shared, os.path.join(work, "shared-a.pdf")), (shared, os.path.join(work, "shared-b.pdf"))]
    for n in range(args.count - len(jobs)):
        deck = os.path.join(work, "deck%02d.pptx" % n)
        shutil.copy(shared, deck)
        jobs.append((deck, os.path.join(work, "deck%02d.pdf" % n)))

    procs = [subprocess.Popen([args.scribex, "convert", deck, "-o", pdf, "--silent", "--route", args.route],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
             for deck, pdf in jobs]
    failures = []
    for (deck, pdf), p in zip(jobs, procs):
        out, _ = p.communicate(timeout=600)
        name = os.path.basename(pdf)
        if p.returncode != 0 or not os.path.exists(pdf):
            failures.append(f"{name}: scribex convert failed ({p.returncode}): {out.strip()[-400:]}")
            continue
        q = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
        if q.returncode != 0:
            failures.append(f"{name}: qpdf --check: {(q.stdout + q.stderr).strip()[-300:]}")
            continue
        pages = len(pikepdf.open(pdf).pages)
        if pages != slides:
            failures.append(f"{name}: {pages} pages, expected {slides}")
    for f in failures:
        print(f)
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
        print(f"{len(jobs)} conversions at once: all converted")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
