#!/usr/bin/python3
"""Shares a converted fixture deck as a link with the scribex command.

--mode link: the Home tab's Share road: the PDF lands in the cloud library's
share folder, the share log runs from "Start" to "End", and the mail holds the
subject, the body and the link. --mode sync: the link is answered at once, to
the test-automation file only. --mode forbidden: the registry policy forbids
sharing; the deck converts and the product says it cannot share. Exits non-zero
with one line per failed check.
"""
import argparse
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from pack_deck import pack  # noqa: E402

failures = []
# A name the mail and the compose link must keep as it is.
DECK_NAME = "Q&A #1 'draft' %41"


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def windows(path):
    return "Z:" + path.replace("/", "\\")


def reg_escaped(path):
    return windows(path).replace("\\", "\\\\")


def seed_registry(work, build, extra):
    """The install's registry with the run's own keys added."""
    with open(os.path.join(build, "bin", "default.reg"), encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(work, "registry.reg"), "w", encoding="utf-8") as f:
        f.write(text + "\n" + extra)


def share_log(work):
    lines = []
    path = os.path.join(work, "state", "scribex", "analytics.jsonl")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                event = json.loads(line)
                if event.get("category") == "Scribex_Menu":
                    lines.append(event["event"].split(":", 1)[1])
    return lines


def check_link_road(work, run, pdf_name):
    shared = glob.glob(os.path.join(work, "share", "*", pdf_name))
    check(len(shared) == 1, f"the share folder holds {shared}, expected one {pdf_name}")
    log = share_log(work)
    # The library may answer a call on its own thread before the call has
    # returned: a call's event is then written after its callback's events.
    for call, callback in (("INSTANT_LINK_0", "INSTANT_LINK_CB_0"), ("UPLOAD_STARTS_0", "UPLOAD_CALL_CB_0"),
                           ("PARCEL_CALL_0", "PARCEL_CALL_CB_0")):
        if call in log and callback in log and log.index(call) > log.index(callback):
            log.remove(call)
            log.insert(log.index(callback), call)
    steps = [s for s in log if s != "ConversionResult_0"]
    expected = ["Start", "WF_started1", "WF_started2", "INSTANT_LINK_0", "INSTANT_LINK_CB_0",
                "InstantLink_generated", "UPLOAD_STARTS_0", "UPLOAD_CALL_CB_0", "PARCEL_CALL_0",
                "PARCEL_CALL_CB_0", "ShareSuccessful", "End"]
    check(steps == expected, f"share log {log}")
    mails = glob.glob(os.path.join(work, "state", "scribex", "mail", "*.eml"))
    if not check(len(mails) == 1, f"mails {mails}"):
        return
    with open(mails[0], encoding="utf-8", newline="") as f:
        eml = f.read()
    check(f"Subject: {pdf_name} shared with you\r\n" in eml, "the mail's subject: " + eml[:200])
    check(f"Here is the link to {pdf_name}:" in eml, "the mail's body: " + eml)
    links = re.findall(r"file://\S+", eml)
    if check(len(links) == 1, f"links in the mail: {links}"):
        target = urllib.parse.unquote(urllib.parse.urlparse(links[0]).path)
        check(os.path.exists(target) and target in shared, f"the mail's link {links[0]} is not the shared file")


def check_sync_road(work, run):
    log = share_log(work)
    check([s for s in log if s != "ConversionResult_0"] == ["Start", "WF_started1", "WF_started2", "End"],
          f"share log {log}")
    test_file = os.path.join(work, "automation", "Test.txt")
    lines = open(test_file, encoding="utf-8").read().splitlines() if os.path.exists(test_file) else []
    check(len(lines) == 1 and lines[0].startswith("file://"), f"test automation lines {lines}")
    check(not glob.glob(os.path.join(work, "state", "scribex", "mail", "*")), "a mail was composed")
    check(not os.path.exists(os.path.join(work, "Test.txt")), "Test.txt in the current folder")


def check_forbidden_road(work, run):
    check(not glob.glob(os.path.join(work, "share", "*", "*")), "the module shared a forbidden PDF")
    check(share_log(work) == [], f"share log {share_log(work)}")
    requests = os.path.join(work, "state", "scribex", "requests.jsonl")
    actions = [json.loads(line)["action"] for line in open(requests, encoding="utf-8")] if os.path.exists(requests) else []
    check("share" in actions, f"the product was not asked to share: {actions}")
    check("no share service" in run.stderr, "the run does not say the PDF was not shared: " + run.stderr[-300:])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scribex", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--deck", required=True)
    ap.add_argument("--mode", choices=["link", "sync", "forbidden"], required=True)
    args = ap.parse_args()

    work = tempfile.mkdtemp(prefix="scribex-share-")
    deck = os.path.join(work, DECK_NAME + ".pptx")
    pack(args.deck, deck)
    extra = ""
    if args.mode == "sync":
        os.makedirs(os.path.join(work, "automation"))
        extra = ("[HKEY_CURRENT_USER\\Software\\Torvane\\Torvane Lumora\\KX\\VevovOduzudi\\TestAutomation]\n"
                 "\"TestAutomationOn\"=\"1\"\n"
                 f"\"TestAutomationPath\"=\"{reg_escaped(os.path.join(work, 'automation'))}\"\n")
    if args.mode == "forbidden":
        extra = ("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown]\n"
                 "\"bScribexShareLink\"=dword:00000000\n")
    seed_registry(work, args.build, extra)
    env = dict(os.environ, SCRIBEX_REGISTRY=os.path.join(work, "registry.reg"),
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, SCRIBEX_RUNTIME_DIR=work,
               XDG_STATE_HOME=os.path.join(work, "state"), XDG_DATA_HOME=os.path.join(work, "data"),
               SCRIBEX_SHARE_FOLDER=os.path.join(work, "share"), TMPDIR=work)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SCRIBEX_SETTINGS", "SCRIBEX_SET"):
        env.pop(name, None)
    cmd = [args.scribex, "convert", deck, "--request", "share"]
    if args.mode == "sync":
        cmd.append("--synchronous")
    run = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300, cwd=work)
    if check(run.returncode == 0, f"scribex convert failed ({run.returncode}): {run.stdout.strip()} {run.stderr.strip()}"):
        if args.mode == "link":
            check_link_road(work, run, DECK_NAME + ".pdf")
        elif args.mode == "sync":
            check_sync_road(work, run)
        else:
            check_forbidden_road(work, run)
    for f in failures:
        print(f)
    if not failures:
        subprocess.run(["rm", "-rf", work])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
