#!/usr/bin/env python3
"""The layer check on tiny trees: each case lays out a few files and names the
includes the check must report (empty: the tree is clean)."""
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"
found = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(found)
found.loader.exec_module(check_layers)

# Present in every case, so that each include below has a file to land on.
BASE = {
    "module/support/scribex.h": "",
    "module/pkg/package.h": "",
    "module/pdf/folio_loader.h": "",
    "module/media/media_inserter.h": "",
    "module/presentation/slide.h": "",
    "module/frame/exports.h": "",
    "platform/win/include/win/unicode.h": "",
    "platform/powerpoint/include/powerpoint/om/msppt.h": "",
    "platform/powerpoint/include/powerpoint/model/shape.h": "",
    "platform/powerpoint/src/loader/reader.h": "",
    "platform/folio/include/folio/folio.h": "",
}

CASES = [
    # name, extra files {path: text}, expected reports as (file, include)
    ("downward includes are clean",
     {"module/presentation/slide.cpp": '#include "presentation/slide.h"\n#include "media/media_inserter.h"\n'
                                       '#include "support/scribex.h"\n#include "powerpoint/om/msppt.h"\n',
      "module/frame/exports.cpp": '#include "presentation/slide.h"\n#include "pdf/folio_loader.h"\n'},
     []),
    ("an upward include",
     {"module/support/scribex.cpp": '#include "support/scribex.h"\n#include "presentation/slide.h"\n'},
     [("module/support/scribex.cpp", "presentation/slide.h")]),
    ("a folder beside, at the same layer",
     {"module/pdf/folio_loader.cpp": '#include "pkg/package.h"\n'},
     [("module/pdf/folio_loader.cpp", "pkg/package.h")]),
    ("an upward include by a relative path",
     {"module/media/media_inserter.cpp": '#include "../frame/exports.h"\n'},
     [("module/media/media_inserter.cpp", "../frame/exports.h")]),
    ("PowerPoint's model from the module",
     {"module/presentation/shape.cpp": '#include "powerpoint/model/shape.h"\n'},
     [("module/presentation/shape.cpp", "powerpoint/model/shape.h")]),
    ("another component's private header",
     {"platform/folio/src/open.cpp": '#include "../../powerpoint/src/loader/reader.h"\n'},
     [("platform/folio/src/open.cpp", "../../powerpoint/src/loader/reader.h")]),
    ("a component's own private header",
     {"platform/powerpoint/src/om/app.cpp": '#include "loader/reader.h"\n#include "powerpoint/model/shape.h"\n'},
     []),
    ("the ground reaching up",
     {"platform/win/src/files.cpp": '#include "win/unicode.h"\n#include "folio/folio.h"\n'},
     [("platform/win/src/files.cpp", "folio/folio.h")]),
    ("the platform and the apps including the module",
     {"platform/folio/src/init.cpp": '#include "support/scribex.h"\n',
      "apps/scribex/host.cpp": '#include "frame/exports.h"\n#include "powerpoint/om/msppt.h"\n'},
     [("platform/folio/src/init.cpp", "support/scribex.h"), ("apps/scribex/host.cpp", "frame/exports.h")]),
    ("includes of files not in the tree are not ours",
     {"module/support/log.cpp": '#include "spdlog/spdlog.h"\n#include "comdef.h"\n'},
     []),
]


def reported(problems):
    pairs = []
    for problem in problems:
        where, rest = problem.split(": #include \"", 1)
        pairs.append((where.rsplit(":", 1)[0], rest.split("\"", 1)[0]))
    return sorted(pairs)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in {**BASE, **files}.items():
                    (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                    (Path(root) / path).write_text(text)
                self.assertEqual(reported(check_layers.check(root)), sorted(expected))

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**BASE, "module/pkg/zip.cpp": '#include "media/media_inserter.h"\n'}.items():
                (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                (Path(root) / path).write_text(text)
            self.assertEqual(check_layers.main(["check_layers.py", root]), 1)
            (Path(root) / "module/pkg/zip.cpp").write_text('#include "pkg/package.h"\n')
            self.assertEqual(check_layers.main(["check_layers.py", root]), 0)


if __name__ == "__main__":
    unittest.main()
