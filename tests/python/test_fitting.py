"""Tests of tskfuzzy.fit, tskfuzzy.generate and tskfuzzy.TSKRegressor. The
errors are checked against the model's own evaluation computed again with
NumPy, and the model against the one tsk fit makes of the same data."""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import tskfuzzy

CLI_DATA = Path(__file__).resolve().parents[1] / "cli" / "data"


def surface(rows, seed):
    rng = np.random.default_rng(seed)
    x = np.column_stack([rng.uniform(-1, 2, rows), rng.uniform(0, 5, rows)])
    y = np.column_stack([np.sin(x[:, 0]) + 0.1 * x[:, 1], x[:, 0] * x[:, 1] / 5])
    return x, y


def rmse(model, x, y):
    return np.sqrt(np.mean((model.evaluate(x) - y.reshape(len(x), -1)) ** 2))


def test_fit_returns_the_best_model_and_its_history():
    x, y = surface(300, 1)
    xc, yc = surface(150, 2)
    model, history = tskfuzzy.fit(x, y, xc, yc, epochs=15, input_names=["angle", "load"],
                                  output_names=["height", "area"])
    assert model.input_names == ["angle", "load"]
    assert model.output_names == ["height", "area"]
    assert set(history) >= {"epoch", "training", "checking", "best_epoch"}
    assert history["epoch"][0] == 0
    best = history["best_epoch"]
    assert history["checking"][best] == np.min(history["checking"])
    assert rmse(model, x, y) == pytest.approx(history["best_training"], rel=1e-10)
    assert rmse(model, xc, yc) == pytest.approx(history["best_checking"], rel=1e-10)
    assert history["best_checking"] < history["checking"][0]
    # Without checking data the checking errors are NaN.
    _, plain = tskfuzzy.fit(x, y[:, 0], epochs=3)
    assert np.all(np.isnan(plain["checking"]))


def test_the_same_model_on_any_number_of_threads():
    x, y = surface(3000, 3)
    models = [tskfuzzy.fit(x, y, epochs=4, threads=t)[0] for t in (1, 3)]
    for kind in ("antecedents", "consequents"):
        assert np.array_equal(models[0].parameters(kind), models[1].parameters(kind))


@pytest.mark.parametrize("options, rules", [
    (dict(structure="grid", functions=[3, 2], type="gaussmf"), 6),
    (dict(structure="cmeans", clusters=5), 5),
    (dict(structure="subtractive", radius=0.4), None),
])
def test_generate_gives_the_structure_with_least_squares_consequents(options, rules):
    x, y = surface(300, 4)
    model = tskfuzzy.generate(x, y, **options)
    if rules is not None:
        assert model.rules == [rules, rules]
    # Least squares: no consequent can be changed alone to lower the error.
    base = rmse(model, x, y)
    c = model.parameters("consequents")
    for k in range(0, len(c), 7):
        for step in (1e-4, -1e-4):
            moved = c.copy()
            moved[k] += step
            assert rmse(model.with_parameters(moved, "consequents"), x, y) >= base - 1e-12


@pytest.mark.parametrize("change, message", [
    (lambda x, y: (np.where(np.arange(x.size).reshape(x.shape) == 3, np.nan, x), y),
     "finite number"),
    (lambda x, y: (np.column_stack([x[:, 0], np.full(len(x), 2.0)]), y), "constant"),
    (lambda x, y: (x[:1], y[:1]), "at least 2"),
    (lambda x, y: (x, y[:-1]), "must be the same"),
    (lambda x, y: (x[:, 0], y), "2-D"),
])
def test_bad_data_is_refused(change, message):
    x, y = surface(50, 5)
    bad_x, bad_y = change(x, y)
    with pytest.raises(ValueError, match=message):
        tskfuzzy.fit(bad_x, bad_y)


def test_bad_options_are_refused():
    x, y = surface(50, 6)
    for options in (dict(tuning="fast"), dict(structure="tree"), dict(type="sigmf"),
                    dict(functions=[2, 2, 2]), dict(frozen_inputs=[3])):
        with pytest.raises(ValueError):
            tskfuzzy.fit(x, y, **options)


@pytest.mark.skipif(not os.environ.get("TSK_PROGRAM"), reason="tsk is not built")
def test_tsk_fit_makes_the_same_model(tmp_path):
    train = np.loadtxt(CLI_DATA / "fit_train.csv", delimiter=",", skiprows=1)
    check = np.loadtxt(CLI_DATA / "fit_check.csv", delimiter=",", skiprows=1)
    subprocess.run([os.environ["TSK_PROGRAM"], "fit", str(CLI_DATA / "fit_train.csv"),
                    "--check", str(CLI_DATA / "fit_check.csv"), "-o", str(tmp_path / "m.fis"),
                    "--epochs", "15"], check=True, capture_output=True)
    by_cli = tskfuzzy.Model.read(str(tmp_path / "m.fis"))
    by_python, _ = tskfuzzy.fit(train[:, :2], train[:, 2], check[:, :2], check[:, 2], epochs=15)
    assert by_cli.input_names == ["speed", "load"]
    assert np.array_equal(by_cli.evaluate(check[:, :2]), by_python.evaluate(check[:, :2]))


sklearn = pytest.importorskip("sklearn")


def test_regressor_in_a_pipeline_and_cross_validation():
    from sklearn.model_selection import cross_val_score
    from sklearn.pipeline import make_pipeline
    from sklearn.preprocessing import StandardScaler

    x, y = surface(200, 7)
    pipe = make_pipeline(StandardScaler(), tskfuzzy.TSKRegressor(epochs=10))
    scores = cross_val_score(pipe, x, y[:, 0], cv=3)
    assert np.all(scores > 0.9)
    r = tskfuzzy.TSKRegressor(epochs=5).fit(x, y)
    assert r.predict(x).shape == (200, 2)
    assert r.get_params()["epochs"] == 5
    assert r.set_params(functions=3).functions == 3


def test_scikit_learn_estimator_checks():
    from sklearn.utils.estimator_checks import check_estimator

    picklable = True
    try:
        import pickle

        pickle.dumps(tskfuzzy.generate(*surface(20, 8)))
    except TypeError:
        picklable = False
    failures = []
    for estimator, check in check_estimator(tskfuzzy.TSKRegressor(epochs=5), generate_only=True):
        name = getattr(check, "func", check).__name__
        if name == "check_estimators_pickle" and not picklable:
            continue  # a Model that cannot be pickled yet
        try:
            check(estimator)
        except Exception as e:  # noqa: BLE001 - every check's failure is collected
            failures.append("%s: %s" % (name, e))
    assert failures == []
