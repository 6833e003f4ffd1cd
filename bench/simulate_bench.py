#!/usr/bin/env python3
"""Steps per second of the closed loop's simulation on M2 and M3, against
SciPy's solve_ivp on the same model through the Python module.

The plant's first inputs are its state, one per output; the external inputs
are held at the middle of their ranges (a table of u of one row). Discrete:
tskfuzzy's loop of the model against a Python loop of Model.evaluate, the
same numbers. Continuous: tskfuzzy's Dormand-Prince 5(4) against solve_ivp's
RK45 with Model.evaluate as the right-hand side, at the same tolerances;
both give the state at the same 101 times over the same span, and the table
gives solve_ivp's evaluations per second and the ratio of the two times.

    PYTHONPATH=build/release/python/package python3 bench/simulate_bench.py [MODELS_DIR]
"""
import os
import sys
import time
import warnings

import numpy as np
from scipy.integrate import solve_ivp

import tskfuzzy

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "bench")


def best_of(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def middle(ranges):
    return np.array([(lo + hi) / 2 for lo, hi in ranges])


def main():
    warnings.simplefilter("ignore", tskfuzzy.ModelWarning)
    print("load %s" % open("/proc/loadavg").read().split()[:3])
    print("%-3s %-10s %14s %14s %8s" % ("", "reading", "tskfuzzy /s", "Python /s", "ratio"))
    for name in ("M2", "M3"):
        model = tskfuzzy.Model.read(os.path.join(MODELS, name + ".fis"))
        m = model.outputs
        x0 = middle(model.input_ranges[:m])
        u = middle(model.input_ranges[m:])
        table = np.concatenate([[0.0], u])[None, :]

        steps = 2000 if name == "M2" else 200
        ours = best_of(3, lambda: model.simulate(x0, steps=steps, u=table))

        def plain_loop():
            x = x0.copy()
            for _ in range(steps):
                x = model.evaluate(np.concatenate([x, u]))
        theirs = best_of(3, plain_loop)
        print("%-3s %-10s %14.0f %14.0f %8.1f" % (name, "discrete", steps / ours, steps / theirs,
                                               theirs / ours))

        until = 2.0
        calls = [0]

        def rhs(t, x):
            calls[0] += 1
            return model.evaluate(np.concatenate([x, u]))

        start = time.perf_counter()
        solution = solve_ivp(rhs, (0.0, until), x0, method="RK45", rtol=1e-6, atol=1e-9,
                             t_eval=np.linspace(0.0, until, 101))
        scipy_time = time.perf_counter() - start
        scipy_rate = calls[0] / scipy_time
        # Both give the state at the same 101 times from their dense output,
        # the library with y = f(x, u) evaluated at each of them as well.
        ours = best_of(3, lambda: model.simulate(x0, until=until, dt=until / 100,
                                                 reading="continuous", u=table))
        t, x, _, _ = model.simulate(x0, until=until, dt=until / 100, reading="continuous", u=table)
        gap = float(np.max(np.abs(x[-1] - solution.y[:, -1])))
        print("%-3s %-10s %14s %14.0f %8s  (solve_ivp: %d evaluations in %.3f s; ours %.4f s "
              "for the same span; final states differ by %.1e)"
              % (name, "continuous", "-", scipy_rate, "-", calls[0], scipy_time, ours, gap))
        print("%-3s %-10s time ratio solve_ivp / tskfuzzy: %.1f" % (name, "", scipy_time / ours))


if __name__ == "__main__":
    main()
