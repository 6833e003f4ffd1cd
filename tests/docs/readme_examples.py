#!/usr/bin/env python3
"""Runs the examples of README.md as written, in a copy of examples/, and
compares what they print with what the README shows, byte for byte.

  readme_examples.py console SOURCE_DIR TSK_DIR
      every ```console block: each "$ " line is a shell command run in the
      copy with tsk on the PATH; the lines up to the next command are what it
      prints (standard output and standard error together).
  readme_examples.py octave SOURCE_DIR MEX_DIR
      every ```octave block is run by octave-cli in the copy, with MEX_DIR on
      the path; when a ```text block follows at once, that is what it prints.
  readme_examples.py cpp SOURCE_DIR PROGRAM
      the ```cpp block is examples/reduce_plant.cpp, and PROGRAM, run in the
      copy, prints the ```text block that follows it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w*)\n(.*?)^```\n", re.S | re.M)


def blocks(readme):
    """(language, text, following block or None) for each fenced block."""
    found = [(m.group(1), m.group(2), m.start(), m.end()) for m in FENCE.finditer(readme)]
    result = []
    for k, (lang, text, _, end) in enumerate(found):
        nxt = None
        if k + 1 < len(found) and readme[end:found[k + 1][2]].strip() == "":
            nxt = found[k + 1][:2]
        result.append((lang, text, nxt))
    return result


def report(what, expected, actual):
    sys.stdout.write("README example differs: %s\n--- README\n%s--- printed\n%s---\n"
                     % (what, expected, actual))


def run(cmd, cwd, env=None):
    done = subprocess.run(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def console(readme, work, tsk_dir):
    env = dict(os.environ, PATH=tsk_dir + os.pathsep + os.environ.get("PATH", ""))
    failures = commands = 0
    for lang, text, _ in blocks(readme):
        if lang != "console":
            continue
        steps = re.split(r"^\$ ", text, flags=re.M)
        if steps[0] != "":
            report("a console block starts with output", "", steps[0])
            failures += 1
        for step in steps[1:]:
            command, _, expected = step.partition("\n")
            commands += 1
            _, printed = run(["bash", "-c", command], work, env)
            # Backspaces just before a line end move a terminal's cursor and
            # erase nothing (the gateway's report ends its first line so), so
            # the README shows the line without them.
            printed = re.sub(r"\x08+\n", "\n", printed)
            if printed != expected:
                report("$ " + command, expected, printed)
                failures += 1
    return failures, commands


def octave(readme, work, mex_dir):
    failures = runs = 0
    for lang, text, nxt in blocks(readme):
        if lang != "octave":
            continue
        runs += 1
        code = "addpath('%s');\n%s" % (mex_dir.replace("'", "''"), text)
        status, printed = run(["octave-cli", "--quiet", "--no-history", "--no-init-file",
                               "--no-window-system", "--eval", code], work)
        if status != 0:
            report("Octave block failed (status %d)" % status, text, printed)
            failures += 1
        elif nxt is not None and nxt[0] == "text" and printed != nxt[1]:
            report("Octave block\n" + text, nxt[1], printed)
            failures += 1
    return failures, runs


def cpp(readme, work, source_dir, program):
    with open(os.path.join(source_dir, "examples", "reduce_plant.cpp")) as f:
        source = f.read()
    for lang, text, nxt in blocks(readme):
        if lang == "cpp":
            if text != source:
                report("the C++ block is not examples/reduce_plant.cpp", source, text)
                return 1, 1
            _, printed = run([program], work)
            if nxt is None or printed != nxt[1]:
                report("reduce_plant", nxt[1] if nxt else "(no text block)\n", printed)
                return 1, 1
            return 0, 1
    report("no C++ block", "", "")
    return 1, 0


def main():
    part, source_dir, tool = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, "examples")
        shutil.copytree(os.path.join(source_dir, "examples"), work)
        if part == "console":
            failures, count = console(readme, work, tool)
        elif part == "octave":
            failures, count = octave(readme, work, tool)
        else:
            failures, count = cpp(readme, work, source_dir, tool)
    print("README %s examples: %d run, %d differ" % (part, count, failures))
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
