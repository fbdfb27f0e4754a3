#!/usr/bin/python3
"""Inserts media into a fixture deck with `scribex insert-media` and checks
the deck, its companion Assets folder and the converted PDF; or checks that
a failing insertion leaves the deck as it was and says why in one line.

Exits non-zero with one line per failed check.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import pikepdf

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Run:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="scribex-media-")
        self.deck = os.path.join(self.work, "deck.pptx")
        pack(args.deck, self.deck)
        registry = os.path.join(self.work, "registry.reg")
        shutil.copy(args.default_reg, registry)
        # No opener on the path: the platform reports what it would open.
        no_programs = os.path.join(self.work, "bin")
        os.mkdir(no_programs)
        self.env = dict(os.environ, SCRIBEX_REGISTRY=registry, XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                        XDG_RUNTIME_DIR=self.work, SCRIBEX_RUNTIME_DIR=self.work,
                        XDG_STATE_HOME=os.path.join(self.work, "state"), PATH=no_programs)
        self.env.pop("SCRIBEX_INTERACTIVE", None)

    def registry(self, text):
        with open(self.env["SCRIBEX_REGISTRY"], "a") as f:
            f.write("\n" + text + "\n")

    def media(self, name, source):
        path = os.path.join(self.work, name)
        shutil.copy(os.path.join(self.args.fixtures, source), path)
        return path

    def scribex(self, *argv):
        run = subprocess.run([self.args.scribex, *argv], capture_output=True, text=True, env=self.env, timeout=300,
                             stdin=subprocess.DEVNULL)
        return run.returncode, run.stdout + run.stderr

    def insert(self, media, *extra):
        return self.scribex("insert-media", self.deck, "--media", media, *extra)

    def digest(self):
        with open(self.deck, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def assets(self):
        folder = os.path.join(self.work, "deck_pptx", "Assets")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def deck_controls(deck):
    """The Movie URL of each control part, and every shape tag value by name."""
    with zipfile.ZipFile(deck) as z:
        movies = []
        for n in z.namelist():
            if re.fullmatch(r"ppt/activeX/activeX\d+\.xml", n):
                m = re.search(r'ax:name="Movie" ax:value="([^"]*)"', z.read(n).decode())
                if m:
                    movies.append(m.group(1).replace("&amp;", "&"))
        tags = {}
        for n in z.namelist():
            if n.startswith("ppt/tags/"):
                for name, val in re.findall(r'<p:tag name="([^"]*)" val="([^"]*)"', z.read(n).decode()):
                    tags.setdefault(name, []).append(val)
        types = z.read("[Content_Types].xml").decode()
    return movies, tags, types


def convert_and_check(run, mime):
    pdf_path = os.path.join(run.work, "deck.pdf")
    rc, said = run.scribex("convert", run.deck, "-o", pdf_path, "--silent", "--set", "convertMultimedia=true",
                           "--set", "convertComments=false")
    if not check(rc == 0 and os.path.exists(pdf_path), f"convert failed ({rc}): {said.strip()[-300:]}"):
        return
    q = subprocess.run(["qpdf", "--check", pdf_path], capture_output=True, text=True)
    check(q.returncode == 0, "qpdf --check: " + (q.stdout + q.stderr).strip()[-300:])
    pdf = pikepdf.open(pdf_path)
    reached = set()

    def walk(elem):
        k = elem.get("/K")
        for kid in (list(k) if isinstance(k, pikepdf.Array) else [k] if k is not None else []):
            if isinstance(kid, pikepdf.Dictionary):
                if kid.get("/Type") == "/OBJR":
                    reached.add(kid.Obj.objgen)
                elif "/S" in kid:
                    walk(kid)

    walk(pdf.Root.StructTreeRoot)
    found = False
    for page in pdf.pages:
        for a in page.get("/Annots", []):
            if a.get("/Subtype") != "/RichMedia":
                continue
            names = a.RichMediaContent.Assets.Names
            mimes = {str(names[i].EF.F.get("/Subtype")) for i in range(1, len(names), 2)}
            if mime in mimes:
                found = True
                check(a.objgen in reached and "/StructParent" in a,
                      "the player's annotation has no structure element")
    check(found, f"no RichMedia annotation with a {mime} asset")


def case_video(run):
    clip = run.media("clip.mp4", "tiny_h264.mp4")
    rc, said = run.insert(clip)
    if not check(rc == 0, f"insert-media failed ({rc}): {said.strip()}"):
        return
    movies, tags, types = deck_controls(run.deck)
    check(movies == ["VideoPlayer.swf?source=clip.mp4&skin=.\\deck_pptx\\Assets\\SkinOverlayMinimal.swf"],
          f"movie URLs {movies}")
    check(tags.get("ZOVIZO_MANAGE_ASSETS") == ["FALSE"], f"tags {tags}")
    check(any(v.endswith("\\deck_pptx\\Assets\\clip.mp4") for v in tags.get("ZOVIZO_FLV_FILE_PATH", [])),
          f"ZOVIZO_FLV_FILE_PATH {tags.get('ZOVIZO_FLV_FILE_PATH')}")
    check("application/vnd.ms-office.activeX+xml" in types, "the control part has no content type")
    check(run.assets() == ["SkinOverlayMinimal.swf", "VideoPlayer.swf", "clip.mp4"], f"assets {run.assets()}")
    convert_and_check(run, "/video/mp4")

    # A second insertion of the same file: a copy of its own, the shared
    # player left as it is.
    player = os.path.join(run.work, "deck_pptx", "Assets", "VideoPlayer.swf")
    with open(player, "ab") as f:
        f.write(b"mine")
    rc, said = run.insert(clip)
    check(rc == 0, f"second insert-media failed ({rc}): {said.strip()}")
    check("clip_1.mp4" in run.assets(), f"assets after the second insertion {run.assets()}")
    with open(player, "rb") as f:
        check(f.read().endswith(b"mine"), "the second insertion overwrote the player copy")
    movies, _, _ = deck_controls(run.deck)
    check(len(movies) == 2 and any("source=clip_1.mp4" in m for m in movies), f"movie URLs {movies}")


def case_sound(run):
    song = run.media("a&b.mp3", "narration.mp3")
    rc, said = run.insert(song)
    if not check(rc == 0, f"insert-media failed ({rc}): {said.strip()}"):
        return
    movies, tags, _ = deck_controls(run.deck)
    check(movies == ["AudioPlayer.swf?source=.\\deck_pptx\\Assets\\a%26b.mp3"
                     "&skin=.\\deck_pptx\\Assets\\SkinOverlayMinimal.swf"], f"movie URLs {movies}")
    check("ZOVIZO_FLV_FILE_PATH" not in tags, "a sound got a video file tag")
    check(run.assets() == ["AudioPlayer.swf", "SkinOverlayMinimal.swf", "a&b.mp3"], f"assets {run.assets()}")
    convert_and_check(run, "/audio/mp3")


def refused(run, rc, said, why):
    lines = [line for line in said.splitlines() if line.startswith("scribex ")]
    check(rc != 0, f"{why}: exit status 0")
    check(len(lines) == 1, f"{why}: the command said {lines}")


def case_failures(run):
    before = run.digest()
    rc, said = run.insert(os.path.join(run.work, "absent.mp4"))
    refused(run, rc, said, "a missing media file")
    check(run.digest() == before, "a missing media file changed the deck")

    clip = run.media("clip.mp4", "tiny_h264.mp4")
    rc, said = run.insert(clip, "--skin", "..\\..\\evil.swf")
    refused(run, rc, said, "a skin outside the skins folder")
    check(run.digest() == before, "a skin outside the skins folder changed the deck")
    check(run.assets() == [], f"a refused skin left assets {run.assets()}")

    rc, said = run.insert(clip, "--skin", "NoSuchSkin.swf")
    refused(run, rc, said, "a skin the install lacks")
    check(run.digest() == before, "a missing skin changed the deck")
    check(run.assets() == [], f"a failed insertion left assets {run.assets()}")

    # Files already in the Assets folder (an earlier insertion's, the
    # user's own) outlive a failed insertion; only its own copies go.
    assets = os.path.join(run.work, "deck_pptx", "Assets")
    os.makedirs(assets)
    for name in ("clip.mp4", "VideoPlayer.swf"):
        with open(os.path.join(assets, name), "wb") as f:
            f.write(b"kept")
    rc, said = run.insert(clip, "--skin", "NoSuchSkin.swf")
    refused(run, rc, said, "a skin the install lacks, with earlier assets")
    check(run.assets() == ["VideoPlayer.swf", "clip.mp4"], f"a failed insertion touched earlier assets {run.assets()}")
    for name in ("clip.mp4", "VideoPlayer.swf"):
        with open(os.path.join(assets, name), "rb") as f:
            check(f.read() == b"kept", f"a failed insertion changed {name}")
    shutil.rmtree(os.path.join(run.work, "deck_pptx"))

    os.chmod(run.deck, 0o444)
    rc, said = run.insert(clip)
    refused(run, rc, said, "a read-only deck")
    check(run.digest() == before, "a read-only deck changed")
    check(run.assets() == [], f"a read-only deck got assets {run.assets()}")


def case_blocked(run):
    run.registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\"
                 "{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}]\n\"Compatibility Flags\"=dword:00000400")
    before = run.digest()
    rc, said = run.insert(run.media("clip.mp4", "tiny_h264.mp4"))
    refused(run, rc, said, "a blocked player")
    check("The media player control was blocked." in said, f"no blocked-player message: {said.strip()}")
    check(re.search(r"^ShellExecute: open https?://\S+", said, re.M) is not None,
          f"the help page was not reported: {said.strip()}")
    check(run.digest() == before, "a blocked player changed the deck")


def case_old_player(run):
    run.registry("[HKEY_CLASSES_ROOT\\CLSID\\{6C3B0F21-9A4E-4D57-B2C8-1E5F7A9D3B61}]\n\"Version\"=\"8.0\"")
    before = run.digest()
    rc, said = run.insert(run.media("clip.mp4", "tiny_h264.mp4"))
    refused(run, rc, said, "a player older than version 9")
    check("The media player control could not be created." in said, f"no old-player message: {said.strip()}")
    check(run.digest() == before and run.assets() == [], "an old player changed the deck or made assets")


def case_video_settings(run):
    rc, said = run.scribex("video-settings", run.deck)
    check(rc == 0, f"video-settings failed ({rc}): {said.strip()}")
    check("Video settings (p16.0, mode 2)" in said, f"the dialog was not asked for: {said.strip()}")
    run.registry("[-HKEY_CLASSES_ROOT\\TorvaneScribexX.Word]")
    rc, said = run.scribex("video-settings", run.deck)
    # The export is quiet without the product; the command says in one line
    # that nothing was shown.
    check(rc != 0, f"video-settings without the product reported success: {said.strip()}")
    check("Video settings" not in said and "[" not in said, f"video-settings without the product said: {said}")
    check(len(said.strip().splitlines()) == 1, f"video-settings without the product said more than one line: {said}")


CASES = {"video": case_video, "sound": case_sound, "failures": case_failures, "blocked": case_blocked,
         "old_player": case_old_player, "video_settings": case_video_settings}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--deck", required=True, help="folder of the deck's XML parts")
    ap.add_argument("--fixtures", required=True, help="folder of the media files")
    ap.add_argument("--default-reg", required=True)
    ap.add_argument("--case", choices=sorted(CASES), required=True)
    args = ap.parse_args()
    CASES[args.case](Run(args))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
