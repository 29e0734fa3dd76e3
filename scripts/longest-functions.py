#!/usr/bin/env python3
"""Lists the longest function definitions of the project's own code.

Function extents come from Universal Ctags' C++ parser (each definition's first and end line),
so a lambda counts as part of the function that holds it, and declarations are not counted.
Tests, test helpers, benchmarks and files made at build time are left out: only the sources
kept in git under the code folders are read.

  scripts/longest-functions.py [--count N] [FOLDER...]

Prints lines, name and file:line, longest first.
"""
import argparse
import json
import os
import re
import subprocess
import sys

CODE_FOLDERS = ["engine", "platform", "SDK_Tools", "SDK_Examples", "hosts"]
SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".h", ".hpp", ".inl")
ANONYMOUS = re.compile(r"__anon[0-9a-f]+")


def excluded(path):
    parts = path.split("/")
    name = parts[-1]
    if name.endswith("_test.cpp") or name.endswith("_test.h"):
        return True
    return "testing" in parts[:-1] or "bench" in parts[:-1]


def sources(root, folders):
    listed = subprocess.run(["git", "-C", root, "ls-files", "--", *folders], check=True,
                            capture_output=True, text=True).stdout.split()
    return [p for p in listed if p.endswith(SOURCE_SUFFIXES) and not excluded(p)]


def functions(root, files):
    command = ["ctags", "--output-format=json", "--languages=C++", "--language-force=C++",
               "--kinds-C++=f", "--fields=+neKZ", "-o", "-", "-L", "-"]
    out = subprocess.run(command, cwd=root, input="\n".join(files), check=True,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        # A lambda is tagged as a function of its own inside the one that holds it; it is
        # counted in that one's lines.
        if tag.get("_type") != "tag" or "end" not in tag or tag.get("scopeKind") == "function":
            continue
        scope = ANONYMOUS.sub("(anonymous)", tag.get("scope", ""))
        name = f"{scope}::{tag['name']}" if scope else tag["name"]
        yield tag["end"] - tag["line"] + 1, name, tag["path"], tag["line"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=10)
    parser.add_argument("folders", nargs="*", default=CODE_FOLDERS)
    args = parser.parse_args()
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True, capture_output=True,
                          text=True, cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    found = sorted(functions(root, sources(root, args.folders)), key=lambda f: (-f[0], f[2], f[3]))
    for lines, name, path, first in found[:args.count]:
        print(f"{lines:5d}  {name}  {path}:{first}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
