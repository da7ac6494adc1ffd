#!/usr/bin/env python3
"""Checks the module layering of the tree from its #include lines.

Every quoted include whose first path part is a folder of the tree
("base/log.h", "devices/intake.h") is an edge from the including file's
module to the included file's module. An edge that is not allowed by the
tables below fails the check. Floors, from the bottom: libraries and base,
db, foundation, subsystem cores, subsystem pages, the shell (app/).

Usage: layering_check.py [ROOT]     check the tree at ROOT (default: ..)
       layering_check.py --self-test
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# Subsystems from the bottom up: a core may include the cores below it.
SUBSYSTEMS = ["boards", "devices", "permissions", "persons", "attendance",
              "visitors", "records", "site"]
FOUNDATION = ["foundation/texts", "foundation/ui", "foundation/accounts",
              "foundation/data", "foundation/grid"]
LIBRARIES = ["devlink", "facesdk", "facedet"]
SIDE = ["cardreader", "watchdog", "uninstall"]
KIT = ["testing", "tools", "bench"]
# Leaf headers (standard C++ only) that every floor may include.
LEAF_HEADERS = {"permissions/download_hold.h"}

# Module -> modules it may include (besides itself).
ALLOWED = {
    "base": set(),
    "db": {"base"},
    "devlink": set(),
    "facesdk": set(),
    "facedet": {"facesdk"},
    "foundation/texts": {"base"},
    "foundation/ui": {"base", "foundation/texts"},
    "foundation/accounts": {"base", "db"},
    "foundation/data": {"base", "db", "foundation/texts", "foundation/ui"},
    # The paged record grid of the list and report pages.
    "foundation/grid": {"base", "db", "foundation/texts", "foundation/ui"},
    # Tests of the foundation and the fixtures they share with the floors above.
    "foundation/tests": {"base", "db", "foundation/texts", "foundation/ui",
                         "foundation/accounts", "foundation/data", "foundation/grid"},
    "cardreader": {"base"},
    "watchdog": {"base"},
    "uninstall": {"base", "watchdog"},
}
_below = {"base", "db", "facedet", "facesdk", "devlink"} | set(FOUNDATION)
for i, name in enumerate(SUBSYSTEMS):
    lower = {s + ":core" for s in SUBSYSTEMS[:i]}
    ALLOWED[name + ":core"] = _below | lower
    # Pages: the foundation, any core, and the pages of other subsystems
    # (menus host pages of other subsystems).
    ALLOWED[name + ":page"] = (_below | {s + ":core" for s in SUBSYSTEMS}
                               | {s + ":page" for s in SUBSYSTEMS})
ALLOWED["app"] = (_below | {s + ":core" for s in SUBSYSTEMS}
                  | {s + ":page" for s in SUBSYSTEMS})


def is_page(path):
    return os.path.basename(path).lower().startswith("tfrm")


def module_of(path):
    """Module name of a repository-relative path, or None when unchecked."""
    parts = path.split("/")
    top = parts[0]
    if top == "foundation" and len(parts) > 2:
        return "foundation/" + parts[1]
    if top in SUBSYSTEMS:
        return top + (":page" if is_page(path) else ":core")
    if top in ALLOWED or top == "app" or top in KIT:
        return top
    return None


def included_module(inc):
    top = inc.split("/")[0]
    if top == "foundation":
        parts = inc.split("/")
        return "foundation/" + parts[1] if len(parts) > 2 else None
    if top in SUBSYSTEMS:
        return top + (":page" if is_page(inc) else ":core")
    if top in ALLOWED or top == "app" or top in KIT:
        return top
    return None


def allowed(src_path, src, dst):
    if src == dst:
        return True
    if src in KIT:
        return True
    in_tests = "/tests/" in "/" + src_path
    if in_tests:
        # Tests link their module and the test kit; they may use fixtures
        # of the test kit and test helpers of the floors below.
        if dst in ("testing", "tools"):
            return True
        if dst == "foundation/tests" and (src == "app" or ":" in src):
            return True
        if src.endswith(":core") and dst == src.replace(":core", ":page"):
            return True
        # A subsystem's tests drive its pages with what those pages host.
        if src.endswith(":core") and dst in ALLOWED.get(src.replace(":core", ":page"), set()):
            return True
    if dst in KIT:
        return False
    if src == "app":
        return dst in ALLOWED["app"]
    return dst in ALLOWED.get(src, set())


def source_files(root):
    skip = {".git"}
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        first = "" if rel == "." else rel.split(os.sep)[0]
        if first in skip or first.startswith("build") or first.startswith("."):
            dirnames[:] = []
            continue
        for f in filenames:
            if f.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                yield os.path.normpath(os.path.join(rel, f)).replace(os.sep, "/")


def check(root):
    """Returns the list of forbidden edges as 'file: include (a -> b)'."""
    bad = []
    for path in sorted(source_files(root)):
        src = module_of(path)
        if src is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for inc in INCLUDE.findall(text):
            dst = included_module(inc)
            if dst is None or inc in LEAF_HEADERS:
                continue
            if not allowed(path, src, dst):
                bad.append(f"{path}: #include \"{inc}\" ({src} -> {dst})")
    return bad


def self_test():
    cases = [
        ("clean", {"base/log.h": "", "db/c.cpp": '#include "base/log.h"\n',
                   "devices/intake.cpp": '#include "db/c.h"\n#include "foundation/data/TDM.h"\n',
                   "devices/TfrmDev.cpp": '#include "devices/intake.h"\n',
                   "app/main.cpp": '#include "devices/TfrmDev.h"\n'}, 0),
        ("baseIncludesShell", {"base/log.cpp": '#include "app/TfrmFirstMain.h"\n'}, 1),
        ("dbIncludesFoundation", {"db/c.cpp": '#include "foundation/data/TDM.h"\n'}, 1),
        ("foundationIncludesSubsystem", {"foundation/data/TDM.cpp": '#include "visitors/server.h"\n'}, 1),
        ("coreIncludesPage", {"devices/intake.cpp": '#include "devices/TfrmDev.h"\n'}, 1),
        ("coreIncludesHigherCore", {"devices/intake.cpp": '#include "records/handler.h"\n'}, 1),
        ("coreIncludesShell", {"persons/store.cpp": '#include "app/services.h"\n'}, 1),
        ("sideProgramIncludesFoundation", {"watchdog/w.cpp": '#include "foundation/ui/msgbox.h"\n'}, 1),
        ("testIncludesFixture", {"devices/tests/t.cpp": '#include "testing/testkit.h"\n#include "tools/devfixture/t.h"\n'}, 0),
        ("testDrivesAHostedPage", {"site/tests/t.cpp": '#include "persons/TfrmFaceCapture.h"\n'}, 0),
        ("coreIncludesOtherPage", {"site/workers.cpp": '#include "persons/TfrmFaceCapture.h"\n'}, 1),
        ("coreIncludesTestKit", {"devices/intake.cpp": '#include "testing/testkit.h"\n'}, 1),
        ("lowerCoreIncludesLeafHeader", {"devices/net.cpp": '#include "permissions/download_hold.h"\n'}, 0),
        ("lowerCoreIncludesOtherHeader", {"devices/net.cpp": '#include "permissions/download_sender.h"\n'}, 1),
    ]
    failed = 0
    for name, files, expected in cases:
        with tempfile.TemporaryDirectory() as d:
            for rel, text in files.items():
                os.makedirs(os.path.join(d, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(d, rel), "w") as fh:
                    fh.write(text)
            got = len(check(d))
        if got != expected:
            print(f"self-test {name}: {got} forbidden edges, expected {expected}")
            failed += 1
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


def main(argv):
    if len(argv) > 1 and argv[1] == "--self-test":
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    bad = check(root)
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) cross a layer edge that is not allowed")
        return 1
    print("layering: every include follows an allowed edge")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
