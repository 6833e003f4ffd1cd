"""Models from data against what users would pick instead, on Jang's
Mackey-Glass split (../shared/data/mackey-glass, or TSK_MACKEY_GLASS):
scikit-learn's SVR, gradient boosting and MLP beside tskfuzzy.fit's default,
and a NumPy implementation of the same hybrid-learning epoch (least squares
for the consequents, one normalised gradient step on the bell functions of a
grid of 2 per input) as a yardstick of speed on one core.

    OPENBLAS_NUM_THREADS=1 PYTHONPATH=build/release/python/package \
        python3 bench/fit_compare.py
"""

import os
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
    """ANFIS's hybrid epoch on a grid of 2 bells per input, all in NumPy."""

    def __init__(self, x):
        lo, hi = x.min(axis=0), x.max(axis=0)
        d = hi - lo
        # params[k, j] = (a, b, c) of function j of input k
        self.p = np.stack([np.stack([d / 2, np.full(4, 2.0), lo + d * j], axis=1) for j in (0, 1)],
                          axis=1)
        # rule r uses function (r >> (3 - k)) & 1 of input k: the last input changes fastest
        self.use = np.array([[(r >> (3 - k)) & 1 for k in range(4)] for r in range(16)])

    def epoch(self, x, y, step):
        a, b, c = self.p[..., 0], self.p[..., 1], self.p[..., 2]
        u = (x[:, :, None] - c[None]) / a[None]  # N x 4 x 2
        q = np.abs(u) ** (2 * b[None])
        mu = 1 / (1 + q)
        k = np.arange(4)
        f = mu[:, k, self.use]  # N x 16 x 4
        w = np.prod(f, axis=2)
        s = w.sum(axis=1, keepdims=True)
        wn = w / s
        z = np.hstack([np.ones((len(x), 1)), x])  # N x 5
        phi = (wn[:, :, None] * z[:, None, :]).reshape(len(x), -1)
        coef, *_ = np.linalg.lstsq(phi, y, rcond=None)
        out = phi @ coef
        e = out - y
        fr = z @ coef.reshape(16, 5).T  # N x 16
        dy_dw = (fr - out[:, None]) / s
        grad = np.zeros_like(self.p)
        r2 = mu * mu * q
        with np.errstate(divide="ignore", invalid="ignore"):
            dmu = np.stack([2 * b[None] * r2 / a[None],
                            np.where(u == 0, 0.0, -2 * r2 * np.log(np.abs(u))),
                            np.where(u == 0, 0.0, 2 * b[None] * r2 / (u * a[None]))], axis=-1)
        for kk in range(4):
            others = np.prod(np.delete(f, kk, axis=2), axis=2)  # N x 16
            g = (2 * e)[:, None] * dy_dw * others  # N x 16
            for j in (0, 1):
                rules = self.use[:, kk] == j
                grad[kk, j] += np.einsum("n,nq->q", g[:, rules].sum(axis=1), dmu[:, kk, j, :])
        self.p -= step * grad / np.sqrt((grad ** 2).sum())
        return rmse(out, y)


def yardstick(train):
    x, y = train[:, :4], train[:, 4]
    big_x = np.vstack([x + 1e-4 * k for k in range(20)])
    big_y = np.tile(y, 20)
    numpy_model = NumpyHybrid(big_x)
    numpy_model.epoch(big_x, big_y, 0.01)
    epochs = 10
    t = time.perf_counter()
    for _ in range(epochs):
        numpy_model.epoch(big_x, big_y, 0.01)
    numpy_time = (time.perf_counter() - t) / epochs
    t = time.perf_counter()
    _, history = tskfuzzy.fit(big_x, big_y, structure="grid", functions=2, tuning="hybrid",
                              epochs=epochs, patience=0, threads=1)
    ours = (time.perf_counter() - t) / len(history["epoch"])
    print("\nHybrid epoch on %d rows, 16 rules, one core: NumPy %.4f s, tskfuzzy %.4f s, %.1fx"
          % (len(big_x), numpy_time, ours, numpy_time / ours))


def main():
    train = np.loadtxt(DATA / "jang-trn.dat")
    check = np.loadtxt(DATA / "jang-chk.dat")
    print("load: %s" % open("/proc/loadavg").read().strip() if os.path.exists("/proc/loadavg") else "")
    compare(train, check)
    yardstick(train)


if __name__ == "__main__":
    main()
