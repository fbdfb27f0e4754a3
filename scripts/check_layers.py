#!/usr/bin/env python3
"""Fails on an #include that crosses the layers of the tree the wrong way.

The module's folders are layered, each seeing only the folders below it:

    support                      (bottom)
    pkg, pdf
    media
    presentation
    share, frame                 (top; frame calls share)

The module sees PowerPoint only through its object model (powerpoint/om),
never its model, layout, paint or print headers. Within platform/, win is the
ground and includes none of the other components; a component reaches another
only through that one's include/ folder, never its private sources. Nothing in
platform/ or apps/ includes the module.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository)
Prints one line per offending include and exits 1 when there is any.
"""
import os
import re
import sys
from pathlib import Path

# Rank of each module folder; a folder may include its own headers and those
# of folders of a lower rank.
MODULE_RANKS = {
    "support": 0,
    "pkg": 1,
    "pdf": 1,
    "media": 2,
    "presentation": 3,
    "share": 4,
    "frame": 5,
}

# The only part of PowerPoint's headers the module may see.
POWERPOINT_PUBLIC_TO_MODULE = "powerpoint/om/"

# Platform components that include nothing of the others.
PLATFORM_GROUND = {"win"}

SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def sources(top):
    if not top.is_dir():
        return
    for path in sorted(top.rglob("*")):
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            yield path


def includes(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        yield line, match.group(1)


class Tree:
    def __init__(self, root):
        self.root = root
        self.module = root / "module"
        self.platform = root / "platform"
        self.components = sorted(p.name for p in self.platform.iterdir() if p.is_dir()) if self.platform.is_dir() else []

    def public_root(self, component):
        return self.platform / component / "include"

    def resolve(self, path, include):
        """Where an include lands: (kind, name, file) or None when it is not ours.

        kind is "module" (name: the folder), "public" (name: the platform
        component whose include/ holds it) or "private" (a platform
        component's file outside its include/ folder)."""
        local = (path.parent / include).resolve()
        if local.is_file():
            return self.classify(local)
        own = self.own_component(path)
        if own:
            for base in (own, own / "src", own / "include"):
                if (base / include).is_file():
                    return self.classify((base / include).resolve())
        first = include.split("/", 1)[0]
        if first in MODULE_RANKS and (self.module / include).is_file():
            return ("module", first, self.module / include)
        for component in self.components:
            candidate = self.public_root(component) / include
            if candidate.is_file():
                return ("public", component, candidate)
        return None

    def own_component(self, path):
        try:
            rel = path.relative_to(self.platform)
        except ValueError:
            return None
        return self.platform / rel.parts[0]

    def classify(self, file):
        try:
            rel = file.relative_to(self.root.resolve())
        except ValueError:
            return None
        parts = rel.parts
        if len(parts) > 2 and parts[0] == "module":
            return ("module", parts[1], file)
        if len(parts) > 2 and parts[0] == "platform":
            if len(parts) > 3 and parts[2] == "include":
                return ("public", parts[1], file)
            return ("private", parts[1], file)
        return ("other", parts[0], file)


def module_problem(folder, include, target):
    kind, name, _ = target
    if kind == "module":
        if name == folder:
            return None
        if name not in MODULE_RANKS or folder not in MODULE_RANKS:
            return f"{name}/ is not a layer of the module"
        if MODULE_RANKS[name] >= MODULE_RANKS[folder]:
            return f"module/{folder} may not include module/{name}, a layer at or above it"
        return None
    if kind == "private":
        return f"private header of platform/{name}"
    if kind == "public" and name == "powerpoint" and not include.startswith(POWERPOINT_PUBLIC_TO_MODULE):
        return "the module sees PowerPoint only through powerpoint/om"
    return None


def platform_problem(component, target):
    kind, name, _ = target
    if kind == "module":
        return "platform/ may not include the module"
    if name == component:
        return None
    if kind == "private":
        return f"private header of platform/{name}"
    if component in PLATFORM_GROUND and kind == "public":
        return f"platform/{component} is the ground and may not include platform/{name}"
    return None


def app_problem(target):
    kind, name, _ = target
    if kind == "module":
        return "apps/ may not include the module"
    if kind == "private":
        return f"private header of platform/{name}"
    return None


def check(root):
    tree = Tree(Path(root))
    problems = []

    def report(path, line, include, why):
        problems.append(f"{path.relative_to(tree.root)}:{line}: #include \"{include}\": {why}")

    for path in sources(tree.module):
        folder = path.relative_to(tree.module).parts[0]
        for line, include in includes(path):
            target = tree.resolve(path, include)
            why = target and module_problem(folder, include, target)
            if why:
                report(path, line, include, why)
    for path in sources(tree.platform):
        component = path.relative_to(tree.platform).parts[0]
        for line, include in includes(path):
            target = tree.resolve(path, include)
            why = target and platform_problem(component, target)
            if why:
                report(path, line, include, why)
    for path in sources(tree.root / "apps"):
        for line, include in includes(path):
            target = tree.resolve(path, include)
            why = target and app_problem(target)
            if why:
                report(path, line, include, why)
    return problems


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) cross the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
