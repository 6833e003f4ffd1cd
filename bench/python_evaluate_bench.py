"""tskfuzzy's evaluate against the plan it calls and against plain NumPy.

    python3 bench/python_evaluate_bench.py MODELS_DIR     (M1.fis, M3.fis, M4.fis)

A batch goes to the evaluation plan in one call, so the time of N points is
a fixed cost per call plus N times the plan's cost per point. Both are read
off timings at 1 and at N points (medians): the fixed cost is what Python adds
per call; the cost per point is the plan's own. Points that NumPy must first
convert (a Fortran-ordered array) show what a copy adds per point. The NumPy
evaluator computes each input's distinct functions once for all points and
multiplies the rules' degrees, as a vectorised user implementation would.

The second table is the single point: a call with one point goes through
the plan's one-point form, in ns per rule evaluation, against a call with a
few points more than go point by point, which pays the batch's whole pass
of lanes, and against a point's share of a long batch (ratios).
"""

import statistics
import sys
import time
from pathlib import Path

import numpy as np

import tskfuzzy


def median_seconds(run, repeats=7):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def read_fis(path):
    """Inputs' functions and each rule's function indices and consequent."""
    inputs, rules, consequents, section = [], [], [], None
    for line in Path(path).read_text().splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line
            if section.startswith("[Input"):
                inputs.append([])
            continue
        if section and section.startswith("[Input") and line.startswith("MF"):
            kind = line.split(":")[1].split(",")[0].strip("'")
            params = [float(v) for v in line.split("[")[1].rstrip("]").split()]
            inputs[-1].append((kind, params))
        elif section and section.startswith("[Output") and line.startswith("MF"):
            consequents.append([float(v) for v in line.split("[")[1].rstrip("]").split()])
        elif section == "[Rules]" and line:
            antecedents = line.split(",")[0].split()
            rules.append([int(v) - 1 for v in antecedents])
    return inputs, np.array(rules), np.array(consequents)


def numpy_evaluator(path):
    inputs, rules, consequents = read_fis(path)

    def shape(kind, p, x):
        if kind == "gaussmf":
            return np.exp(-((x - p[1]) ** 2) / (2 * p[0] ** 2))
        if kind == "trimf":
            return np.maximum(np.minimum((x - p[0]) / (p[1] - p[0]), (p[2] - x) / (p[2] - p[1])), 0)
        raise ValueError(kind)

    def evaluate(X):
        w = np.ones((X.shape[0], len(rules)))
        for i, functions in enumerate(inputs):
            values = np.stack([shape(k, p, X[:, i]) for k, p in functions], axis=1)
            w *= values[:, rules[:, i]]
        f = X @ consequents[:, :-1].T + consequents[:, -1]
        return ((w * f).sum(axis=1) / w.sum(axis=1))[:, None]

    return evaluate


def main(models):
    print(f"{'model':6} {'rules':>6} {'per call':>10} {'plan/point':>11} {'copy/point':>11} "
          f"{'numpy/point':>12} {'numpy/plan':>11}")
    for name, points in (("M1", 20000), ("M3", 2000), ("M4", 400)):
        path = Path(models) / f"{name}.fis"
        model = tskfuzzy.Model.read(path)
        rng = np.random.default_rng(1)
        lo = np.array([r[0] for r in model.input_ranges])
        hi = np.array([r[1] for r in model.input_ranges])
        X = rng.uniform(lo, hi, (points, model.inputs))
        one = X[:1].copy()
        fortran = np.asfortranarray(X)
        model.evaluate(X, threads=1)  # the plan is built at the first call
        t_one = median_seconds(lambda: [model.evaluate(one, threads=1) for _ in range(100)]) / 100
        t_many = median_seconds(lambda: model.evaluate(X, threads=1))
        t_copy = median_seconds(lambda: model.evaluate(fortran, threads=1))
        per_point = (t_many - t_one) / (points - 1)
        per_call = t_one - per_point
        copy_per_point = (t_copy - t_many) / points
        evaluate = numpy_evaluator(path)
        np.testing.assert_allclose(evaluate(X[:50]), model.evaluate(X[:50]), rtol=1e-9)
        numpy_points = min(points, 200)
        t_numpy = median_seconds(lambda: evaluate(X[:numpy_points]), repeats=3) / numpy_points
        print(f"{name:6} {sum(model.rules):6d} {per_call * 1e6:8.2f}us {per_point * 1e6:9.3f}us "
              f"{copy_per_point * 1e6:9.3f}us {t_numpy * 1e6:10.2f}us {t_numpy / per_point:10.1f}x")

    print()
    print(f"{'model':6} {'rules':>6} {'one point':>10} {'ns/rule':>8} {'pass of 3':>10} "
          f"{'pass/one':>9} {'one/batch pt':>13}")
    for name, points in (("M1", 20000), ("M3", 2000), ("M4", 400)):
        model = tskfuzzy.Model.read(Path(models) / f"{name}.fis")
        rng = np.random.default_rng(2)
        lo = np.array([r[0] for r in model.input_ranges])
        hi = np.array([r[1] for r in model.input_ranges])
        X = rng.uniform(lo, hi, (points, model.inputs))
        rules = sum(model.rules)
        calls = max(10, 2000000 // rules)
        model.evaluate(X, threads=1)
        t_one = median_seconds(lambda: [model.evaluate(X[0], threads=1) for _ in range(calls)])
        t_three = median_seconds(lambda: [model.evaluate(X[:3], threads=1) for _ in range(calls)])
        t_batch = median_seconds(lambda: model.evaluate(X, threads=1)) / points
        t_one, t_three = t_one / calls, t_three / calls
        print(f"{name:6} {rules:6d} {t_one * 1e6:8.2f}us {t_one / rules * 1e9:8.2f} "
              f"{t_three * 1e6:8.2f}us {t_three / t_one:8.2f}x {t_one / t_batch:12.1f}x")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/models")
