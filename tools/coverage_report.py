#!/usr/bin/env python3
"""Line and function coverage of the game from a coverage build's counters (gcov).

usage: coverage_report.py ROOT BUILD [--names FILE]

Reads every .gcda under BUILD through `gcov --json-format --stdout`, merges what the
compilation units say of each source line and function (a header's inline function
is counted once, its calls summed), and prints the game's figures: the source folders
in GAME below, without tests, benches, fuzz harnesses and tools. Writes to BUILD/cov/:
  files.txt      covered and total lines and functions per source file, lowest first
  functions.txt  calls, file:line and name of every function of the game
  uncalled.txt   the functions of the game never called, by plain name
With --names, a file of plain function names (one a line, or any text: every
identifier is taken), it also prints those of the names defined in the game and
never called.
"""
import json
import os
import re
import subprocess
import sys
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

GAME = ("host", "platform", "core", "kernel", "world", "creatures", "rooms", "render", "gui",
        "script", "computer", "sound", "network", "base", "programs")


def gcov_documents(paths, build):
    out = subprocess.run(["gcov", "--json-format", "--stdout", *paths], cwd=build,
                         capture_output=True, text=True, check=False).stdout
    docs = []
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("{"):
            docs.append(json.loads(line))
    return docs


def parameter_list_start(text):
    """Index of the "(" that opens the last bracketed group (the parameters), or -1."""
    depth = 0
    for i in range(len(text) - 1, -1, -1):
        if text[i] == ")":
            depth += 1
        elif text[i] == "(":
            depth -= 1
            if depth == 0:
                return i
    return -1


def plain_name(demangled):
    """`ns::Type::name(int, Thing&) const` -> `name`; `name` stays.

    `(anonymous namespace)::`, a return type, template arguments, an enclosing
    function's parameters and a `[clone ...]` suffix are all dropped."""
    text = re.sub(r"\s*\[clone [^\]]*\]", "", demangled).strip().replace("(anonymous namespace)::", "")
    cut = parameter_list_start(text)
    head = text[:cut] if cut >= 0 else text
    # The last component of the qualified name: after the last "::" or space outside brackets.
    depth, start, i = 0, 0, 0
    while i < len(head):
        if depth == 0 and i == start and head.startswith("operator", i):
            return head[start:].strip()
        ch = head[i]
        if ch in "(<{":
            depth += 1
        elif ch in ")>}":
            depth -= 1
        elif depth == 0 and head.startswith("::", i):
            start = i + 2
            i += 2
            continue
        elif depth == 0 and ch == " ":
            start = i + 1
        i += 1
    return re.sub(r"<.*>$", "", head[start:]).strip()


def main():
    args = sys.argv[1:]
    names_file = None
    if "--names" in args:
        i = args.index("--names")
        names_file = args[i + 1]
        del args[i:i + 2]
    root, build = (os.path.realpath(a) for a in args[:2])
    gcda = []
    for dirpath, _, files in os.walk(build):
        gcda += [os.path.join(dirpath, f) for f in files if f.endswith(".gcda")]
    if not gcda:
        sys.exit("no counters under %s: run the tests first" % build)
    batches = [gcda[i:i + 40] for i in range(0, len(gcda), 40)]
    jobs = int(os.environ.get("JOBS", "3"))

    lines = defaultdict(int)      # (file, line) -> count
    functions = {}                # (file, line, demangled) -> calls
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for docs in pool.map(lambda b: gcov_documents(b, build), batches):
            for doc in docs:
                cwd = doc.get("current_working_directory", build)
                for f in doc["files"]:
                    path = os.path.realpath(os.path.join(cwd, f["file"]))
                    rel = os.path.relpath(path, root)
                    if rel.split(os.sep, 1)[0] not in GAME:
                        continue
                    for ln in f["lines"]:
                        lines[(rel, ln["line_number"])] += ln["count"]
                    for fn in f["functions"]:
                        key = (rel, fn["start_line"], fn.get("demangled_name", fn["name"]))
                        functions[key] = functions.get(key, 0) + fn["execution_count"]

    per_file = defaultdict(lambda: [0, 0, 0, 0])
    for (rel, _), count in lines.items():
        per_file[rel][1] += 1
        per_file[rel][0] += count > 0
    for (rel, _, _), calls in functions.items():
        per_file[rel][3] += 1
        per_file[rel][2] += calls > 0

    out_dir = os.path.join(build, "cov")
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "files.txt"), "w") as f:
        f.write("lines%  lines(covered/total)  functions(covered/total)  file\n")
        for rel, (lc, lt, fc, ft) in sorted(per_file.items(), key=lambda kv: (kv[1][0] / max(kv[1][1], 1), kv[0])):
            f.write("%6.1f  %6d/%-6d  %5d/%-5d  %s\n" % (100.0 * lc / max(lt, 1), lc, lt, fc, ft, rel))
    by_name = defaultdict(int)
    with open(os.path.join(out_dir, "functions.txt"), "w") as f:
        for (rel, line, name), calls in sorted(functions.items()):
            f.write("%d\t%s:%d\t%s\n" % (calls, rel, line, name))
            by_name[plain_name(name)] += calls
    with open(os.path.join(out_dir, "uncalled.txt"), "w") as f:
        for (rel, line, name), calls in sorted(functions.items()):
            if calls == 0:
                f.write("%s\t%s:%d\t%s\n" % (plain_name(name), rel, line, name))

    covered = sum(1 for c in lines.values() if c > 0)
    called = sum(1 for c in functions.values() if c > 0)
    print("game lines:     %d of %d covered (%.1f%%)" % (covered, len(lines), 100.0 * covered / max(len(lines), 1)))
    print("game functions: %d of %d called (%.1f%%)" % (called, len(functions), 100.0 * called / max(len(functions), 1)))
    print("tables in %s" % out_dir)
    if names_file:
        wanted = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", open(names_file).read()))
        never = sorted(n for n in wanted if n in by_name and by_name[n] == 0)
        print("named functions never called: %d" % len(never))
        for n in never:
            where = [("%s:%d" % (rel, line)) for (rel, line, name) in functions if plain_name(name) == n]
            print("  %s  %s" % (n, " ".join(sorted(where))))


if __name__ == "__main__":
    main()
