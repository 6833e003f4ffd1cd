"""Models from data against what users would pick instead, on Jang's
Mackey-Glass split (../shared/data/mackey-glass, or TSK_MACKEY_GLASS):
scikit-learn's SVR, gradient boosting and MLP beside tskfuzzy.fit's default,
and a NumPy implementation of the same hybrid-learning epoch (least squares
for the consequents, one normalised gradient step on the bell functions of
grids of 2 and 3 per input) as a yardstick of speed on one core.

    OPENBLAS_NUM_THREADS=1 PYTHONPATH=build/release/python/package \
        python3 bench/fit_compare.py [--speed]

--speed leaves out scikit-learn's estimators and times the epochs alone.
"""

import os
import sys
import time
from pathlib import Path

import numpy as np

import tskfuzzy

HERE = Path(__file__).resolve().parent
DATA = Path(os.environ.get("TSK_MACKEY_GLASS", HERE.parents[1] / "shared" / "data" / "mackey-glass"))


def rmse(a, b):
    return float(np.sqrt(np.mean((np.asarray(a).ravel() - np.asarray(b).ravel()) ** 2)))


def compare(train, check):
    from sklearn.ensemble import GradientBoostingRegressor
    from sklearn.neural_network import MLPRegressor
    from sklearn.svm import SVR

    x, y, xc, yc = train[:, :4], train[:, 4], check[:, :4], check[:, 4]
    rows = []
    t = time.perf_counter()
    model, history = tskfuzzy.fit(x, y, xc, yc)
    rows.append(("tskfuzzy.fit (defaults)", time.perf_counter() - t, rmse(model.evaluate(xc), yc)))
    for name, estimator in [
        ("SVR (rbf, C=1, epsilon=0.001)", SVR(C=1.0, epsilon=0.001)),
        ("GradientBoostingRegressor", GradientBoostingRegressor(random_state=0)),
        ("MLPRegressor (50, 50)", MLPRegressor((50, 50), max_iter=2000, random_state=0)),
    ]:
        t = time.perf_counter()
        estimator.fit(x, y)
        rows.append((name, time.perf_counter() - t, rmse(estimator.predict(xc), yc)))
    print("%-32s %10s %12s" % ("method", "time s", "check RMSE"))
    for name, seconds, error in rows:
        print("%-32s %10.3f %12.6f" % (name, seconds, error))


class NumpyHybrid:
    """ANFIS's hybrid epoch on a grid of k bells per input, all in NumPy: the
    grid placed as tskfuzzy places it, one least-squares solution of all the
    consequents (LAPACK's gelsd through np.linalg.lstsq) and one gradient step
    of length `step` on every bell's three parameters."""

    def __init__(self, x, k):
        lo, hi = x.min(axis=0), x.max(axis=0)
        n = x.shape[1]
        d = (hi - lo) / (k - 1)
        # params[i, j] = (a, b, c) of function j of input i
        self.p = np.stack([np.stack([d / 2, np.full(n, 2.0), lo + d * j], axis=1)
                           for j in range(k)], axis=1)
        # rule r uses function use[r, i] of input i: the last input changes fastest
        self.use = np.array(list(np.ndindex(*(k,) * n)))
        self.k = k

    def epoch(self, x, y, step):
        n_rows, n = x.shape
        rules = len(self.use)
        a, b, c = self.p[..., 0], self.p[..., 1], self.p[..., 2]
        u = (x[:, :, None] - c[None]) / a[None]  # N x n x k
        q = np.abs(u) ** (2 * b[None])
        mu = 1 / (1 + q)
        inputs = np.arange(n)
        f = mu[:, inputs, self.use]  # N x rules x n
        w = np.prod(f, axis=2)
        s = w.sum(axis=1, keepdims=True)
        wn = w / s
        z = np.hstack([np.ones((n_rows, 1)), x])  # N x (n + 1)
        phi = (wn[:, :, None] * z[:, None, :]).reshape(n_rows, -1)
        coef, *_ = np.linalg.lstsq(phi, y, rcond=None)
        out = phi @ coef
        e = out - y
        fr = z @ coef.reshape(rules, n + 1).T  # N x rules
        dy_dw = (fr - out[:, None]) / s
        grad = np.zeros_like(self.p)
        r2 = mu * mu * q
        with np.errstate(divide="ignore", invalid="ignore"):
            dmu = np.stack([2 * b[None] * r2 / a[None],
                            np.where(u == 0, 0.0, -2 * r2 * np.log(np.abs(u))),
                            np.where(u == 0, 0.0, 2 * b[None] * r2 / (u * a[None]))], axis=-1)
        for i in range(n):
            others = np.prod(np.delete(f, i, axis=2), axis=2)  # N x rules
            g = (2 * e)[:, None] * dy_dw * others  # N x rules
            for j in range(self.k):
                grad[i, j] += g[:, self.use[:, i] == j].sum(axis=1) @ dmu[:, i, j, :]
        self.p -= step * grad / np.sqrt((grad ** 2).sum())
        return rmse(out, y)


def linked(word):
    """The shared libraries of this process whose names hold word (which BLAS
    and LAPACK NumPy runs on)."""
    with open("/proc/self/maps") as maps:
        found = {line.split()[-1] for line in maps if word in line.split()[-1]}
    return ", ".join(sorted(os.path.basename(path) for path in found)) or "?"


def rows_of(train, count):
    """count rows: the training rows, repeated with small offsets as needed."""
    x, y = train[:, :4], train[:, 4]
    copies = -(-count // len(x))
    big_x = np.vstack([x + 1e-4 * k for k in range(copies)])[:count]
    big_y = np.tile(y, copies)[:count]
    return big_x, big_y


def per_epoch(run, least_seconds=0.5):
    """Seconds per epoch of run(epochs), which returns the epochs it ran,
    with enough epochs to take least_seconds."""
    epochs = 2
    while True:
        t = time.perf_counter()
        done = run(epochs)
        seconds = time.perf_counter() - t
        if seconds >= least_seconds or epochs >= 4096:
            return seconds / done
        epochs *= 2


def yardstick(train):
    """Hybrid-learning epochs on one core: NumPy against tskfuzzy.fit, on
    100 to 10,000 rows and 16 and 81 rules."""
    cpu = min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    print("\nHybrid epoch on one core (CPU %d), NumPy on %s / %s" % (cpu, linked("blas"),
                                                                  linked("lapack")))
    print("%8s %6s %12s %12s %8s" % ("rows", "rules", "NumPy s", "tskfuzzy s", "ratio"))
    for count in (100, 1000, 10000):
        x, y = rows_of(train, count)
        for k in (2, 3):
            model = NumpyHybrid(x, k)

            def numpy_run(epochs):
                for _ in range(epochs):
                    model.epoch(x, y, 0.01)
                return epochs

            def ours_run(epochs):
                # history holds epochs + 1 rows: as many least-squares solutions
                # and gradients as NumPy's epochs.
                _, history = tskfuzzy.fit(x, y, structure="grid", functions=k, tuning="hybrid",
                                          epochs=epochs, patience=0, threads=1)
                return len(history["epoch"])

            numpy_run(1)
            numpy_time = per_epoch(numpy_run)
            ours = per_epoch(ours_run)
            print("%8d %6d %12.6f %12.6f %7.1fx" % (count, k ** 4, numpy_time, ours,
                                                    numpy_time / ours))
    os.sched_setaffinity(0, set(range(os.cpu_count() or 1)))


def main():
    train = np.loadtxt(DATA / "jang-trn.dat")
    check = np.loadtxt(DATA / "jang-chk.dat")
    print("load: %s" % open("/proc/loadavg").read().strip() if os.path.exists("/proc/loadavg") else "")
    if "--speed" not in sys.argv:
        compare(train, check)
    yardstick(train)
    print("load: %s" % open("/proc/loadavg").read().strip() if os.path.exists("/proc/loadavg") else "")


if __name__ == "__main__":
    main()
