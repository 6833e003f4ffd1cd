#!/usr/bin/env python3
"""Peak memory of the model readers and of tsk, against the model file's size.

Usage: bench/memory_bench.py BUILD_DIR [RULES ...]      (default 10000 100000 1000000)

For each rule count it writes a FIS model (two inputs with a grid of
membership functions, one output, one linear consequent per rule) and the same
model as a TXT file, then runs each step in a process of its own under a cap
of 6 GiB of address space and reports the process's peak resident memory
(ru_maxrss) and its ratio to the size of the file the step reads, also
without the peak of a run of the same program that reads no model (tsk
--version, memory_steps on an empty file), which dominates for small models:
it counts what the program needs to start and the pages of this script's
process that the child held between fork and exec. A step that fails or is killed at the cap is
shown as such. Not a test: the figures depend
on the machine and its C library.
"""
import os
import random
import resource
import subprocess
import sys
import tempfile

CAP = 6 << 30


def write_fis(path, rules):
    side = 1
    while side * side < rules:
        side += 1
    rnd = random.Random(rules)
    with open(path, "w") as f:
        f.write("[System]\nName='grid'\nType='sugeno'\nVersion=2.0\nNumInputs=2\nNumOutputs=1\n")
        f.write(f"NumRules={rules}\nAndMethod='prod'\nOrMethod='probor'\nImpMethod='prod'\n")
        f.write("AggMethod='sum'\nDefuzzMethod='wtaver'\n")
        for i in range(2):
            f.write(f"\n[Input{i + 1}]\nName='x{i + 1}'\nRange=[0 {side}]\nNumMFs={side}\n")
            for k in range(side):
                f.write(f"MF{k + 1}='m{k + 1}':'gaussmf',[0.5 {k}]\n")
        f.write(f"\n[Output1]\nName='y'\nRange=[-10 10]\nNumMFs={rules}\n")
        for r in range(rules):
            a, b, c = (round(rnd.uniform(-1, 1), 4) for _ in range(3))
            f.write(f"MF{r + 1}='r{r + 1}':'linear',[{a} {b} {c}]\n")
        f.write("\n[Rules]\n")
        for r in range(rules):
            f.write(f"{r % side + 1} {r // side + 1}, {r + 1} (1) : 1\n")


def peak(command, stdin_text=None):
    """(exit status or signal name, peak resident bytes) of command."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (CAP, CAP))
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=limit)
    proc.stdin.write((stdin_text or "").encode())
    proc.stdin.close()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    if os.WIFSIGNALED(status):
        state = "killed by signal %d" % os.WTERMSIG(status)
    else:
        state = "exit %d" % os.WEXITSTATUS(status)
    return state, usage.ru_maxrss * 1024


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    counts = [int(a) for a in sys.argv[2:]] or [10000, 100000, 1000000]
    tsk = os.path.join(build, "cli", "tsk")
    steps = os.path.join(build, "bench", "memory_steps")
    with tempfile.TemporaryDirectory() as work:
        empty = os.path.join(work, "empty.txt")
        open(empty, "w").close()
        start = {tsk: peak([tsk, "--version"])[1], steps: peak([steps, "txt", empty])[1]}
        print(f"Start: tsk {start[tsk] / 1e6:.1f} MB, memory_steps {start[steps] / 1e6:.1f} MB\n")
        print("| rules | step | reads | file MB | peak MB | peak / file | (peak - start) / file "
              "| status |")
        print("|---|---|---|---|---|---|---|---|")
        for rules in counts:
            fis = os.path.join(work, f"m{rules}.fis")
            txt = os.path.join(work, f"m{rules}.txt")
            write_fis(fis, rules)
            subprocess.run([tsk, "convert", fis, txt], check=True, stdout=subprocess.DEVNULL)
            runs = [
                ("TXT2System", txt, [steps, "txt", txt], None),
                ("readfis", fis, [steps, "readfis", fis], None),
                ("readfis + FIS2System", fis, [steps, "fis", fis], None),
                ("tsk convert FIS to TXT", fis, [tsk, "convert", fis, os.path.join(work, "o.txt")], None),
                ("tsk convert TXT to FIS", txt, [tsk, "convert", txt, os.path.join(work, "o.fis")], None),
                ("tsk eval TXT", txt, [tsk, "eval", txt], "1,1\n"),
                ("tsk eval FIS", fis, [tsk, "eval", fis], "1,1\n"),
                ("tsk subsystem TXT", txt, [tsk, "subsystem", txt, "1", "1"], None),
                ("tsk subsystem FIS", fis, [tsk, "subsystem", fis, "1", "1"], None),
            ]
            for name, source, command, stdin_text in runs:
                size = os.path.getsize(source)
                state, used = peak(command, stdin_text)
                above = (used - start[command[0]]) / size
                print(f"| {rules} | {name} | {os.path.splitext(source)[1]} | {size / 1e6:.1f} | "
                      f"{used / 1e6:.0f} | {used / size:.1f} | {above:.1f} | {state} |", flush=True)
            for leftover in ("o.txt", "o.fis"):
                if os.path.exists(os.path.join(work, leftover)):
                    os.remove(os.path.join(work, leftover))
            os.remove(fis)
            os.remove(txt)


if __name__ == "__main__":
    main()
