"""Tests of the Python module tskfuzzy. The evaluation oracle is a small TSK
evaluator written here with plain NumPy from the toolkits' FIS conventions."""

import math
import os
import pickle
import warnings
from pathlib import Path

import numpy as np
import pytest

import tskfuzzy

DATA = Path(os.environ.get("TSK_TEST_DATA", Path(__file__).resolve().parents[1] / "data"))
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"

# --- An independent evaluator, from the FIS file's own parameters ---

SHAPES = {
    "trimf": lambda x, a, b, c: np.maximum(
        np.minimum((x - a) / (b - a), (c - x) / (c - b)), 0.0),
    "trapmf": lambda x, a, b, c, d: np.maximum(
        np.minimum(np.minimum((x - a) / (b - a), 1.0), (d - x) / (d - c)), 0.0),
    "gaussmf": lambda x, sigma, c: np.exp(-((x - c) ** 2) / (2 * sigma**2)),
    "bellmf": lambda x, a, b, c: 1.0 / (1.0 + np.abs((x - c) / a) ** (2 * b)),
    "sigmf": lambda x, a, c: 1.0 / (1.0 + np.exp(-a * (x - c))),
}
PARAMS = {"trimf": 3, "trapmf": 4, "gaussmf": 2, "bellmf": 3, "sigmf": 2}


def random_params(rng, kind, lo, hi):
    if kind in ("trimf", "trapmf"):
        return sorted(rng.uniform(lo - 0.5, hi + 0.5, PARAMS[kind]))
    if kind == "gaussmf":
        return [rng.uniform(0.3, 1.0) * (hi - lo), rng.uniform(lo, hi)]
    if kind == "bellmf":
        return [rng.uniform(0.3, 1.0) * (hi - lo), rng.uniform(1.0, 3.0), rng.uniform(lo, hi)]
    return [rng.choice([-1, 1]) * rng.uniform(1.0, 4.0), rng.uniform(lo, hi)]


def random_model(rng, n, m, rules):
    """A FIS text and the same model as Python data, each rule with functions
    of its own, some inputs untested."""
    ranges = [(-i - 1.0, 2.0 * i + 1.0) for i in range(n)]
    inputs = [[] for _ in range(n)]
    outputs = [[] for _ in range(m)]
    model = []  # per output: (antecedents [(kind, params) or None], coefficients, constant)
    rows = []
    for o in range(m):
        terms = []
        for _ in range(rules):
            antecedent, row = [], []
            for i in range(n):
                if rng.random() < 0.2:
                    antecedent.append(None)
                    inputs[i].append(("nomf", []))
                    row.append(len(inputs[i]))
                    continue
                kind = rng.choice(list(SHAPES))
                params = random_params(rng, kind, *ranges[i])
                inputs[i].append((kind, params))
                antecedent.append((kind, params))
                row.append(len(inputs[i]))
            coefficients = list(rng.uniform(-1, 1, n))
            constant = rng.uniform(-1, 1)
            outputs[o].append(coefficients + [constant])
            terms.append((antecedent, np.array(coefficients), constant))
            rows.append(row + [0] * m)
            rows[-1][n + o] = len(outputs[o])
        model.append(terms)
    lines = ["[System]", "Name='random'", "Type='sugeno'", "Version=2.0",
             f"NumInputs={n}", f"NumOutputs={m}", f"NumRules={len(rows)}",
             "AndMethod='prod'", "OrMethod='probor'", "ImpMethod='prod'",
             "AggMethod='sum'", "DefuzzMethod='wtaver'", ""]
    number = lambda v: repr(float(v))
    for i in range(n):
        lines += [f"[Input{i + 1}]", f"Name='x{i + 1}'",
                  f"Range=[{number(ranges[i][0])} {number(ranges[i][1])}]",
                  f"NumMFs={len(inputs[i])}"]
        for k, (kind, params) in enumerate(inputs[i]):
            lines.append(f"MF{k + 1}='f{k + 1}':'{kind}',[{' '.join(map(number, params))}]")
        lines.append("")
    for o in range(m):
        lines += [f"[Output{o + 1}]", f"Name='y{o + 1}'", "Range=[-10 10]",
                  f"NumMFs={len(outputs[o])}"]
        for k, params in enumerate(outputs[o]):
            lines.append(f"MF{k + 1}='r{k + 1}':'linear',[{' '.join(map(number, params))}]")
        lines.append("")
    lines.append("[Rules]")
    for row in rows:
        lines.append(" ".join(map(str, row[:n])) + ", " + " ".join(map(str, row[n:])) + " (1) : 1")
    return "\n".join(lines) + "\n", model, ranges


def oracle(model, X):
    y = np.zeros((X.shape[0], len(model)))
    for o, terms in enumerate(model):
        num = np.zeros(X.shape[0])
        den = np.zeros(X.shape[0])
        for antecedent, coefficients, constant in terms:
            w = np.ones(X.shape[0])
            for i, term in enumerate(antecedent):
                if term is not None:
                    w = w * SHAPES[term[0]](X[:, i], *term[1])
            num += w * (X @ coefficients + constant)
            den += w
        y[:, o] = np.divide(num, den, out=np.zeros_like(num), where=den != 0)
    return y


def read_text(tmp_path, text, name="model.fis"):
    path = tmp_path / name
    path.write_text(text)
    return tskfuzzy.Model.read(path)


@pytest.mark.parametrize("n, m, rules", [(1, 1, 1), (2, 1, 5), (3, 2, 7), (5, 3, 12), (6, 1, 40)])
def test_evaluation_agrees_with_a_numpy_evaluator(tmp_path, n, m, rules):
    rng = np.random.default_rng(n * 100 + m * 10 + rules)
    text, model, ranges = random_model(rng, n, m, rules)
    fis = read_text(tmp_path, text)
    X = np.column_stack([rng.uniform(lo, hi, 200) for lo, hi in ranges])
    np.testing.assert_allclose(fis.evaluate(X), oracle(model, X), rtol=1e-12, atol=1e-12)
    # One point gives one row, as a vector.
    np.testing.assert_array_equal(fis.evaluate(X[3]), fis.evaluate(X)[3])


def test_threads_do_not_change_the_results(tmp_path):
    rng = np.random.default_rng(7)
    text, _, ranges = random_model(rng, 4, 2, 30)
    fis = read_text(tmp_path, text)
    X = np.column_stack([rng.uniform(lo, hi, 5000) for lo, hi in ranges])
    one = fis.evaluate(X, threads=1)
    for threads in (2, 3, 8, None):
        assert np.array_equal(fis.evaluate(X, threads=threads), one)


def test_a_few_points_one_by_one_give_the_batch_results_bit_for_bit(tmp_path):
    # Up to a few points go point by point, more as one batch of lanes.
    rng = np.random.default_rng(11)
    text, _, ranges = random_model(rng, 4, 2, 25)
    fis = read_text(tmp_path, text)
    X = np.column_stack([rng.uniform(lo, hi, 40) for lo, hi in ranges])
    batch = fis.evaluate(X, threads=1)
    for count in range(1, 9):
        assert np.array_equal(fis.evaluate(X[:count]), batch[:count]), count
        assert np.array_equal(fis.evaluate(X[count]), batch[count]), count


def test_outputs_where_no_rule_fires_are_0_with_a_warning():
    plant = tskfuzzy.Model.read(EXAMPLES / "plant.fis")  # level's functions end at 2 and -1
    with pytest.warns(tskfuzzy.ModelWarning) as caught:
        assert np.array_equal(plant.evaluate([3, 0.5]), [0, 0])
    assert [str(w.message) for w in caught] == [
        "no rule of output rate fires at the point; it is 0 there",
        "no rule of output valve fires at the point; it is 0 there"]
    with pytest.warns(tskfuzzy.ModelWarning) as caught:
        y = plant.evaluate([[0.2, 0.4], [-2, 0], [0.5, 0.5], [5, 1], [9, 9], [0.1, 0.1]])
    assert np.array_equal(y[[1, 3, 4]], np.zeros((3, 2))) and np.all(y[[0, 2, 5]] != 0)
    assert [str(w.message) for w in caught] == [
        "no rule of output rate fires at 3 of the 6 points (the first in row 1); it is 0 there",
        "no rule of output valve fires at 3 of the 6 points (the first in row 1); it is 0 there"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        plant.evaluate(np.random.default_rng(2).uniform(0, 1, (100, 2)))


def test_arrays_numpy_can_view_are_taken_as_they_are_and_others_converted(tmp_path):
    fis = tskfuzzy.Model.read(EXAMPLES / "plant.fis")
    X = np.random.default_rng(1).uniform(0, 1, (50, 2))
    expected = fis.evaluate(X)
    wide = np.zeros((50, 4))
    wide[:, ::2] = X
    assert np.array_equal(fis.evaluate(wide[:, ::2]), expected)  # not contiguous
    assert np.array_equal(fis.evaluate(np.asfortranarray(X)), expected)
    assert np.array_equal(fis.evaluate(X.tolist()), expected)
    assert np.array_equal(fis.evaluate(X.astype(np.float32)), fis.evaluate(X.astype(np.float32)
                                                                           .astype(float)))
    assert fis.evaluate(np.zeros((0, 2))).shape == (0, 2)


def test_fed_evaluation_equals_the_single_model_at_the_chained_inputs(tmp_path):
    rng = np.random.default_rng(3)
    first_text, first_model, _ = random_model(rng, 3, 2, 6)   # 2 states, 1 external
    feeder_text, feeder_model, _ = random_model(rng, 2, 1, 4)  # fed by the states
    first = read_text(tmp_path, first_text, "first.fis")
    feeder = read_text(tmp_path, feeder_text, "feeder.fis")
    X = rng.uniform(-0.5, 0.5, (40, 2))
    chained = np.column_stack([X, oracle(feeder_model, X)])
    np.testing.assert_allclose(first.evaluate(X, feeder=feeder), oracle(first_model, chained),
                               rtol=1e-12, atol=1e-12)
    with pytest.raises(ValueError, match="cannot feed"):
        feeder.evaluate(X, feeder=first)


def test_linearization_agrees_with_central_differences():
    fis = tskfuzzy.Model.read(DATA / "two_outputs_three_rules.fis")
    x = np.array([0.3, 0.2])
    A, B, y0 = fis.linearize(x)
    assert B.shape == (2, 0)
    np.testing.assert_array_equal(y0, fis.evaluate(x))
    h = 1e-6
    for j in range(2):
        e = np.zeros(2)
        e[j] = h
        column = (fis.evaluate(x + e) - fis.evaluate(x - e)) / (2 * h)
        np.testing.assert_allclose(A[:, j], column, rtol=1e-6, atol=1e-8)
    A_declared, _, _ = fis.linearize(x, form="declared")
    np.testing.assert_allclose(A, A_declared, rtol=1e-12, atol=1e-14)
    A_steps, _, _ = fis.linearize(x, step=1e-7)
    np.testing.assert_allclose(A_steps, A, rtol=1e-4, atol=1e-6)


def test_firing_degrees_and_their_gradients():
    fis = tskfuzzy.Model.read(DATA / "two_outputs_three_rules.fis")
    x = np.array([0.3, 0.6])
    w, dw = fis.firing(1, x)
    # Output 1's rules: a (trimf) alone, then b (gaussmf) and d (trapmf).
    np.testing.assert_allclose(w, [SHAPES["trimf"](0.3, 0, 0.25, 0.5),
                                   SHAPES["gaussmf"](0.3, 0.3, 0.5) *
                                   SHAPES["trapmf"](0.6, 0.25, 0.5, 0.75, 1)], rtol=1e-14)
    assert dw.shape == (2, 2)
    h = 1e-7
    for j in range(2):
        e = np.zeros(2)
        e[j] = h
        np.testing.assert_allclose(dw[:, j], (fis.firing(1, x + e)[0] - fis.firing(1, x - e)[0])
                                   / (2 * h), rtol=1e-6, atol=1e-8)


# The subsystem function's own reports, byte for byte.
AT_LEAST_ONE = ("Error in inputs arguments, see the help.\n"
                "At least, 1 rule for each output is needed.\nCheck indices.")
EMPTY_OR_NAN = "Empty and NaN matrices are not valid inputs arguments."


@pytest.mark.parametrize("outputs, rules, report", [
    ([1, 1], [1, 2], AT_LEAST_ONE),
    ([2, 1], [1, 3], AT_LEAST_ONE),
    ([1, float("nan")], [1, 1], AT_LEAST_ONE),
    ([], [1], EMPTY_OR_NAN),
    ([1], [float("nan")], EMPTY_OR_NAN),
    ([1, 2], [[1], [2]],
     "Error in inputs arguments The sizes of Outputs and Rules must be the same, see the help."),
    ([[2, 1], [2, 1]], [[1, 1], [1, 2]], "Error in inputs arguments, see the help."),
])
def test_selection_refusals_carry_the_subsystem_report(outputs, rules, report):
    fis = tskfuzzy.Model.read(DATA / "two_outputs_three_rules.fis")
    with pytest.raises(tskfuzzy.SelectionError) as refused:
        fis.subsystem(outputs, rules)
    assert str(refused.value) == report
    assert "??? Error using ==> subsystem.cpp" in refused.value.report


def test_selection_keeps_the_rules_in_the_order_of_the_pairs():
    fis = tskfuzzy.Model.read(DATA / "two_outputs_three_rules.fis")
    reduced = fis.subsystem([2, 1, 1], [1, 2, 1])
    assert reduced.rules == [2, 1]
    assert reduced.input_names == fis.input_names
    # Output 1 keeps rules 2 and 1 of the source: the same weighted average.
    X = np.random.default_rng(5).uniform([0, -1], [1, 1], (30, 2))
    np.testing.assert_array_equal(reduced.evaluate(X), fis.evaluate(X))
    one = fis.subsystem([1, 2], [2, 1])
    w, _ = fis.firing(1, [0.2, 0.5])
    np.testing.assert_array_equal(one.firing(1, [0.2, 0.5])[0], w[1:2])


def test_write_and_read_give_the_model_back(tmp_path):
    fis = tskfuzzy.Model.read(EXAMPLES / "plant.fis")
    X = np.random.default_rng(2).uniform(0, 1, (20, 2))
    fis.write(tmp_path / "again.fis")
    again = tskfuzzy.Model.read(tmp_path / "again.fis")
    np.testing.assert_allclose(again.evaluate(X), fis.evaluate(X), rtol=1e-15, atol=1e-15)
    assert again.input_names == fis.input_names and again.name == fis.name
    fis.write(str(tmp_path / "again.txt"))  # ten significant digits
    np.testing.assert_allclose(tskfuzzy.Model.read(tmp_path / "again.txt").evaluate(X),
                               fis.evaluate(X), rtol=1e-8)


def test_parameters_read_and_written_back_into_a_new_model():
    fis = tskfuzzy.Model.read(EXAMPLES / "plant.fis")
    p = fis.parameters("consequents")
    changed = fis.with_parameters(p * 2, "consequents")
    X = np.random.default_rng(4).uniform(0, 1, (10, 2))
    np.testing.assert_allclose(changed.evaluate(X), 2 * fis.evaluate(X), rtol=1e-14)
    assert np.array_equal(fis.parameters("consequents"), p)  # the source is unchanged
    rule = fis.parameters("antecedents", 2, 1)
    assert np.array_equal(fis.with_parameters(rule, "antecedents", 2, 1).parameters(), fis.parameters())


def test_listing_is_the_rule_listing():
    fis = tskfuzzy.Model.read(DATA / "two_inputs_trimf_nomf.txt")
    assert fis.listing(4) == (DATA / "two_inputs_trimf_nomf_listing_p4.txt").read_text()


def test_repr_shows_the_structure():
    assert repr(tskfuzzy.Model.read(EXAMPLES / "plant.fis")) == (
        "<tskfuzzy.Model 'plant': 2 inputs (level, inflow), 2 outputs (rate: 3 rules, valve: 2 rules)>")


def test_a_fis_file_is_normalised_with_a_warning_per_change(tmp_path):
    # The toolkits' gbellmf is the library's bellmf; antecedent 0 is an untested input.
    path = tmp_path / "toolkit_names.fis"
    path.write_text("\n".join([
        "[System]", "Name='bell'", "Type='sugeno'", "NumInputs=2", "NumOutputs=1", "NumRules=2",
        "AndMethod='prod'", "OrMethod='probor'", "ImpMethod='prod'", "AggMethod='sum'",
        "DefuzzMethod='wtaver'", "", "[Input1]", "Name='x1'", "Range=[0 1]", "NumMFs=1",
        "MF1='b':'gbellmf',[0.3 2 0.5]", "", "[Input2]", "Name='x2'", "Range=[0 1]", "NumMFs=1",
        "MF1='t':'trimf',[0 0.5 1]", "", "[Output1]", "Name='y'", "Range=[0 1]", "NumMFs=2",
        "MF1='r1':'linear',[1 0 0]", "MF2='r2':'linear',[0 1 0.5]", "", "[Rules]",
        "1 0, 1 (1) : 1", "1 1, 2 (1) : 1", ""]))
    with pytest.warns(tskfuzzy.ModelWarning):
        fis = tskfuzzy.Model.read(path)
    x1, x2 = 0.3, 0.6
    w1 = SHAPES["bellmf"](x1, 0.3, 2, 0.5)
    w2 = w1 * SHAPES["trimf"](x2, 0, 0.5, 1)
    expected = (w1 * x1 + w2 * (x2 + 0.5)) / (w1 + w2)
    np.testing.assert_allclose(fis.evaluate([x1, x2]), [expected], rtol=1e-14)


@pytest.mark.parametrize("call, error", [
    (lambda m: m.evaluate(None), TypeError),
    (lambda m: m.evaluate("0.2 0.4"), TypeError),
    (lambda m: m.evaluate(np.array([object(), object()])), TypeError),
    (lambda m: m.evaluate([["a", "b"]]), TypeError),
    (lambda m: m.evaluate(np.zeros((2, 2, 2))), ValueError),
    (lambda m: m.evaluate(np.zeros((3, 5))), ValueError),
    (lambda m: m.evaluate([0.1, 0.2], threads=0), ValueError),
    (lambda m: m.evaluate([0.1, 0.2], threads="4"), TypeError),
    (lambda m: m.linearize([0.1]), ValueError),
    (lambda m: m.linearize([0.1, 0.2], step=0), ValueError),
    (lambda m: m.linearize([0.1, 0.2], step=1e-320), ValueError),
    (lambda m: m.firing(3, [0.1, 0.2]), ValueError),
    (lambda m: m.firing(1.0, [0.1, 0.2]), TypeError),
    (lambda m: m.parameters("weights"), ValueError),
    (lambda m: m.parameters("antecedents", 1), ValueError),
    (lambda m: m.with_parameters([1.0], "consequents"), ValueError),
    (lambda m: m.subsystem(None, [1]), TypeError),
    (lambda m: m.subsystem([[[1]]], [[[1]]]), ValueError),
    (lambda m: m.listing(0), ValueError),
])
def test_bad_arguments_raise_clear_errors(call, error):
    fis = tskfuzzy.Model.read(EXAMPLES / "plant.fis")
    with pytest.raises(error):
        call(fis)


@pytest.mark.parametrize("name, message", [
    ("model.dat", "ends in .fis, .txt, .fll or .fcl"),
    ("malformed_line.fis", "malformed_line.fis:16: Range must read [min max]"),
    ("mamdani.fis", "mamdani"),
])
def test_bad_files_name_the_file_and_the_fault(name, message):
    with pytest.raises(ValueError) as refused:
        tskfuzzy.Model.read(DATA / name)
    assert message.lower() in str(refused.value).lower()


def test_the_readme_session_runs_as_written(capsys, monkeypatch):
    readme = (EXAMPLES.parent / "README.md").read_text()
    block = readme.split("```python\n", 1)[1].split("```", 1)[0]
    monkeypatch.chdir(EXAMPLES)
    exec(compile(block, "README.md", "exec"), {})
    printed = capsys.readouterr().out.splitlines()
    shown = [line.split("# ", 1)[1] for line in block.splitlines() if "print(" in line]
    assert printed[0] == shown[0]
    assert printed[-3:] == ["Error in inputs arguments, see the help.",
                            "At least, 1 rule for each output is needed.", "Check indices."]


def test_help_shows_python_signatures_and_documents_every_argument():
    import pydoc
    text = pydoc.render_doc(tskfuzzy.Model, renderer=pydoc.plaintext)
    for unwanted in ("handle", "object =", "Initialize self", "_tskfuzzy.Model"):
        assert unwanted not in text, unwanted
    assert "evaluate(self, X, threads=None, feeder=None, fast=False)" in text
    assert "fast: the evaluation plan's fast exp" in text
    for name in ("read", "write", "evaluate", "linearize", "firing", "subsystem", "parameters",
                 "with_parameters", "listing", "to_bytes", "from_bytes", "codegen"):
        assert getattr(tskfuzzy.Model, name).__doc__.strip(), name
        assert f"\n |  {name}(self" in text or f"\n |  {name}(path" in text or \
            f"\n |  {name}(data" in text, name


def test_the_version_is_the_project_s_one():
    cmake = (EXAMPLES.parent / "CMakeLists.txt").read_text()
    import re
    assert tskfuzzy.__version__ == re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", cmake)[1]


def test_a_txt_write_that_loses_digits_warns_and_points_to_fis(tmp_path):
    plant = tskfuzzy.Model.read(EXAMPLES / "plant.txt")  # 10 digits at most
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        plant.write(tmp_path / "same.txt")
        plant.write(tmp_path / "all.fis")
    p = plant.parameters("consequents")
    p[:2] = [1 / 3, 0.1 + 0.2]  # 16 and 17 significant digits
    with pytest.warns(tskfuzzy.ModelWarning) as caught:
        plant.with_parameters(p, "consequents").write(tmp_path / "less.txt")
    assert [str(w.message) for w in caught] == [
        f"{tmp_path / 'less.txt'}: a TXT model file keeps 10 significant digits, and 2 numbers "
        "of the model had more; a .fis file keeps every digit"]


def test_a_model_whose_and_is_min_reads_evaluates_and_travels(tmp_path):
    text = (EXAMPLES / "plant.fis").read_text().replace("AndMethod='prod'", "AndMethod='min'")
    fis = read_text(tmp_path, text, "min.fis")
    X = np.random.default_rng(4).uniform(-0.2, 1.2, (300, 2))
    # The plant's functions, its rules' least degrees and the weighted average.
    level = [SHAPES["trimf"](X[:, 0], -1, 0, 1), SHAPES["trimf"](X[:, 0], 0, 1, 2)]
    inflow = [SHAPES["gaussmf"](X[:, 1], 0.4, 0), SHAPES["gaussmf"](X[:, 1], 0.4, 1)]
    rules = {0: [(0, 1, [-0.5, 1, 0.2]), (1, 1, [-0.2, 0.5, 0]), (1, 0, [-1, 0, -0.1])],
             1: [(0, 0, [0, -0.5, 0.5]), (1, 1, [0.5, 0.5, 0.2])]}
    expected = np.zeros((300, 2))
    for o, terms in rules.items():
        w = [np.minimum(level[a], inflow[b]) for a, b, _ in terms]
        z = [c[0] * X[:, 0] + c[1] * X[:, 1] + c[2] for _, _, c in terms]
        expected[:, o] = sum(wi * zi for wi, zi in zip(w, z)) / sum(w)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", tskfuzzy.ModelWarning)  # no rule fires past 2
        np.testing.assert_allclose(fis.evaluate(X), expected, rtol=1e-12, atol=1e-12)
        assert np.array_equal(fis.evaluate(X[:1]), fis.evaluate(X)[:1])
    w, _ = fis.firing(1, [0.2, 0.4])
    np.testing.assert_allclose(w, [min(0.8, SHAPES["gaussmf"](0.4, 0.4, 1)),
                                   min(0.2, SHAPES["gaussmf"](0.4, 0.4, 1)),
                                   min(0.2, SHAPES["gaussmf"](0.4, 0.4, 0))], rtol=1e-15)
    A, _, y0 = fis.linearize([0.3, 0.6])
    h = 1e-6
    central = [(fis.evaluate([0.3 + h * (k == 0), 0.6 + h * (k == 1)]) -
                fis.evaluate([0.3 - h * (k == 0), 0.6 - h * (k == 1)])) / (2 * h) for k in (0, 1)]
    np.testing.assert_allclose(A, np.column_stack(central), atol=1e-6)
    np.testing.assert_array_equal(y0, fis.evaluate([0.3, 0.6]))
    # The min travels: a pickle, a selection, a .fis file; a .txt file cannot hold it.
    for model in (pickle.loads(pickle.dumps(fis)), fis.subsystem([1, 1, 1, 2, 2], [1, 2, 3, 1, 2])):
        assert np.array_equal(model.evaluate(X[:50]), fis.evaluate(X[:50]))
    fis.write(tmp_path / "again.fis")
    assert "AndMethod='min'" in (tmp_path / "again.fis").read_text()
    assert np.array_equal(tskfuzzy.Model.read(tmp_path / "again.fis").evaluate(X[:50]),
                          fis.evaluate(X[:50]))
    with pytest.raises(ValueError, match="AND method is min"):
        fis.write(tmp_path / "min.txt")
    assert not (tmp_path / "min.txt").exists()
