#!/usr/bin/python3
"""Runs each scribex command where it cannot do its work and checks that it
exits non-zero, ends with one line of its own saying why, and leaves the
user's files as they were: the deck byte for byte, an existing PDF of the
target name, and no new files beside them.

Exits non-zero with one line per failed check.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def without_slides(deck, out):
    """The deck with its slide list emptied: a presentation with nothing to convert."""
    with zipfile.ZipFile(deck) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "ppt/presentation.xml":
                text = data.decode()
                start, end = text.find("<p:sldIdLst>"), text.find("</p:sldIdLst>")
                if start >= 0 and end > start:
                    text = text[:start] + text[end + len("</p:sldIdLst>"):]
                data = text.encode()
            dst.writestr(item, data)


def snapshot(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = hashlib.sha256(f.read()).hexdigest()
        else:
            out[name] = "folder"
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True, help="a fixture deck folder")
    ap.add_argument("--default-reg", required=True)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="scribex-refuse-")
    user = os.path.join(work, "user")
    os.mkdir(user)
    deck = os.path.join(user, "deck.pptx")
    pack(args.deck, deck)
    empty = os.path.join(user, "empty.pptx")
    without_slides(deck, empty)
    old_pdf = os.path.join(user, "empty.pdf")
    with open(old_pdf, "wb") as f:
        f.write(b"%PDF-1.7 the user's own file\n")
    not_u3d = os.path.join(user, "notes.u3d")
    with open(not_u3d, "w") as f:
        f.write("not a model\n")

    registry = os.path.join(work, "registry.reg")
    shutil.copy(args.default_reg, registry)
    env = dict(os.environ, SCRIBEX_REGISTRY=registry, XDG_CONFIG_HOME=os.path.join(work, "config"),
               XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work, XDG_STATE_HOME=os.path.join(work, "state"))
    env.pop("SCRIBEX_INTERACTIVE", None)

    def run(*argv):
        done = subprocess.run([args.scribex, *argv], capture_output=True, text=True, env=env, timeout=300,
                              stdin=subprocess.DEVNULL)
        return done.returncode, done.stderr

    # What each command cannot act on, with the product registered.
    cases = [
        ("convert", ["convert", empty, "-o", old_pdf, "--silent"]),
        ("insert-media", ["insert-media", deck, "--media", os.path.join(user, "missing.mp4")]),
        ("insert-3d", ["insert-3d", deck, "--file", not_u3d]),
        ("edit-image", ["edit-image", deck, "--action", "0"]),
    ]
    # And without the product's server.
    unregistered = [
        ("settings", ["settings"]),
        ("video-settings", ["video-settings", deck]),
    ]
    before = snapshot(user)
    for index, (name, argv) in enumerate(cases + unregistered):
        if index == len(cases):
            with open(registry, "a") as f:
                f.write("\n[-HKEY_CLASSES_ROOT\\TorvaneScribexX.Word]\n"
                        "[-HKEY_CLASSES_ROOT\\TorvaneScribexX.ConversionSettings]\n")
        rc, said = run(*argv)
        lines = said.strip().splitlines()
        check(rc != 0, f"{name}: reported success where it could not act: {said.strip()}")
        check(bool(lines) and lines[-1].startswith(f"scribex {name}: "),
              f"{name}: does not end with one line of its own saying why: {said.strip()}")
        check(snapshot(user) == before, f"{name}: changed the user's files: {sorted(snapshot(user))}")

    shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
