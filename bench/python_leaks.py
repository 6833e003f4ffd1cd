"""Resident memory of a process that calls each entry point of tskfuzzy many
times, the calls that succeed and the calls that are refused:

    PYTHONPATH=build/release/python/package python3 bench/python_leaks.py [CALLS]

Each entry point runs CALLS times (100000 unless given) after a warm-up of a
tenth of that; the growth of the resident set over the CALLS, per 1000 calls,
is printed. A call that keeps something (a reference, an error state, a
buffer) shows a steady growth; the allocator's own slack shows none that
grows with CALLS. Exits 1 when some entry point grows by more than 4 MiB.
"""

import gc
import os
import pickle
import sys
import tempfile
import warnings
from pathlib import Path

import numpy as np

import tskfuzzy

ROOT = Path(__file__).resolve().parents[1]
LIMIT_KIB = 4096


def resident_kib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def refused(call, error):
    def run():
        try:
            call()
        except error:
            return
        raise AssertionError("no " + error.__name__)
    return run


def fis_text(inputs, outputs):
    """A model of one rule per output, each input's function a triangle."""
    lines = ["[System]", "Name='m'", "Type='sugeno'", f"NumInputs={inputs}",
             f"NumOutputs={outputs}", f"NumRules={outputs}", "AndMethod='prod'",
             "OrMethod='probor'", "ImpMethod='prod'", "AggMethod='sum'",
             "DefuzzMethod='wtaver'"]
    for i in range(inputs):
        lines += [f"[Input{i + 1}]", f"Name='x{i + 1}'", "Range=[0 1]", "NumMFs=1",
                  "MF1='t':'trimf',[-1 0.5 2]"]
    for o in range(outputs):
        lines += [f"[Output{o + 1}]", f"Name='y{o + 1}'", "Range=[0 1]", "NumMFs=1",
                  f"MF1='r':'linear',[{' '.join(['0.5'] * (inputs + 1))}]"]
    lines.append("[Rules]")
    for o in range(outputs):
        lines.append(" ".join(["1"] * inputs) + ", " +
                     " ".join("1" if k == o else "0" for k in range(outputs)) + " (1) : 1")
    return "\n".join(lines) + "\n"


def entry_points(folder):
    m = tskfuzzy.Model.read(ROOT / "examples" / "plant.fis")
    (folder / "fed.fis").write_text(fis_text(3, 2))
    (folder / "feeder.fis").write_text(fis_text(2, 1))
    fed = tskfuzzy.Model.read(folder / "fed.fis")
    feeder = tskfuzzy.Model.read(folder / "feeder.fis")
    X = np.random.default_rng(1).uniform(0, 1, (64, 2))
    fortran = np.asfortranarray(X)
    fis, txt = folder / "w.fis", folder / "w.txt"
    m.write(fis)
    m.write(txt)
    big = np.zeros(m.parameters().size) + 1e300
    data = m.to_bytes()
    other_version = data[:8] + b"\x09" + data[9:]
    return {
        "read .fis": lambda: tskfuzzy.Model.read(fis),
        "read .txt": lambda: tskfuzzy.Model.read(str(txt)),
        "read, missing": refused(lambda: tskfuzzy.Model.read(folder / "none.fis"), OSError),
        "read, a folder": refused(lambda: tskfuzzy.Model.read(folder), ValueError),
        "read, bad text": refused(lambda: tskfuzzy.Model.read(ROOT / "tests" / "data" /
                                                              "mamdani.fis"), ValueError),
        "write .fis": lambda: m.write(fis),
        "write .txt": lambda: m.write(txt),
        "write, a folder": refused(lambda: m.write(folder), ValueError),
        "evaluate": lambda: m.evaluate(X),
        "evaluate, converted": lambda: m.evaluate(fortran, threads=1),
        "evaluate, one point": lambda: m.evaluate([0.2, 0.4]),
        "evaluate, fed": lambda: fed.evaluate(X, feeder=feeder),
        "evaluate, warned": lambda: m.with_parameters(m.parameters("consequents") * 1e300,
                                                      "consequents").evaluate(X),
        "evaluate, bad dtype": refused(lambda: m.evaluate(X.astype(complex)), TypeError),
        "evaluate, bad shape": refused(lambda: m.evaluate(np.zeros((3, 5))), ValueError),
        "subsystem": lambda: m.subsystem([1, 2], [1, 2]),
        "subsystem, refused": refused(lambda: m.subsystem([1, 1], [1, 2]),
                                      tskfuzzy.SelectionError),
        "linearize": lambda: m.linearize([0.2, 0.4]),
        "linearize, steps": lambda: m.linearize([0.2, 0.4], step=1e-6),
        "linearize, refused": refused(lambda: m.linearize([0.2]), ValueError),
        "firing": lambda: m.firing(1, [0.2, 0.4]),
        "firing, refused": refused(lambda: m.firing(2**70, [0.2, 0.4]), ValueError),
        "parameters": lambda: m.parameters("consequents", 1, 2),
        "with_parameters": lambda: m.with_parameters(big),
        "listing": lambda: m.listing(4),
        "properties": lambda: (m.name, m.input_names, m.output_names, m.input_ranges,
                               m.output_ranges, m.rules, repr(m)),
        "Model()": refused(tskfuzzy.Model, TypeError),
        "evaluate, no rule fires": lambda: m.evaluate([[3.0, 0.5], [0.2, 0.4]]),
        "pickle": lambda: pickle.loads(pickle.dumps(m)),
        "from_bytes, refused": refused(lambda: tskfuzzy.Model.from_bytes(data[:-1]), ValueError),
        "from_bytes, version": refused(lambda: tskfuzzy.Model.from_bytes(other_version),
                                       ValueError),
    }


def main():
    calls = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    worst = 0
    # Files in memory where there is such a folder: each write is flushed to the disk.
    memory = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=memory) as folder, warnings.catch_warnings():
        warnings.simplefilter("ignore", tskfuzzy.ModelWarning)
        for name, run in entry_points(Path(folder)).items():
            for _ in range(calls // 10):
                run()
            gc.collect()
            before = resident_kib()
            for _ in range(calls):
                run()
            gc.collect()
            grown = resident_kib() - before
            worst = max(worst, grown)
            print(f"{name:22} {grown:7d} KiB over {calls} calls, "
                  f"{grown * 1000 / calls:8.3f} KiB per 1000")
    print(f"largest growth {worst} KiB (limit {LIMIT_KIB} KiB)")
    return 1 if worst > LIMIT_KIB else 0


if __name__ == "__main__":
    sys.exit(main())
