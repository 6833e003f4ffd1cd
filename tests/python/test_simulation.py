"""Tests of Model.simulate and Model.equilibria: the continuous run against
SciPy's solve_ivp on the model's own evaluation, the discrete run against a
plain loop of evaluate, the closed loop against the two-model evaluation, and
the equilibria's Jacobian and eigenvalues against central differences and
NumPy."""

import warnings
from pathlib import Path

import numpy as np
import pytest
from scipy.integrate import solve_ivp

import tskfuzzy

CLI_DATA = Path(__file__).resolve().parents[1] / "cli" / "data"

# Two rules on the state, one external input; dx/dt = f(x, u).
TWO_RULES = """[System]
Name='two'
Type='sugeno'
Version=2.0
NumInputs=2
NumOutputs=1
NumRules=2
AndMethod='prod'
OrMethod='probor'
ImpMethod='prod'
AggMethod='sum'
DefuzzMethod='wtaver'

[Input1]
Name='x'
Range=[-2 2]
NumMFs=2
MF1='neg':'gaussmf',[0.8 -1]
MF2='pos':'gaussmf',[0.8 1]

[Input2]
Name='u'
Range=[-1 1]
NumMFs=1
MF1='any':'constmf',[1]

[Output1]
Name='dx'
Range=[-5 5]
NumMFs=2
MF1='a':'linear',[-1.5 0.5 0.4]
MF2='b':'linear',[-0.3 1 -0.8]

[Rules]
1 1, 1 (1) : 1
2 1, 2 (1) : 1
"""


@pytest.fixture
def two(tmp_path):
    path = tmp_path / "two.fis"
    path.write_text(TWO_RULES)
    return tskfuzzy.Model.read(str(path))


@pytest.mark.parametrize("x0,u,rtol", [(1.5, 0.2, 1e-8), (-1.8, -0.5, 1e-6), (0.1, 0.9, 1e-10)])
def test_a_continuous_run_agrees_with_solve_ivp(two, x0, u, rtol):
    atol = rtol * 1e-2
    table = np.array([[0.0, u]])
    t, x, uu, y = two.simulate([x0], until=4.0, dt=0.25, reading="continuous", u=table,
                               rtol=rtol, atol=atol)
    assert t.shape == (17,) and x.shape == (17, 1) and uu.shape == (17, 1)
    assert np.all(uu == u)
    reference = solve_ivp(lambda _, s: two.evaluate(np.array([s[0], u])), (0, 4), [x0],
                          method="DOP853", t_eval=t, rtol=1e-12, atol=1e-14)
    # Both integrators to their tolerances: a few times the looser one.
    np.testing.assert_allclose(x[:, 0], reference.y[0], rtol=0, atol=50 * (rtol + atol))
    # y is the derivative at each row.
    np.testing.assert_array_equal(y[:, 0], [two.evaluate(np.array([a, u]))[0] for a in x[:, 0]])


def test_a_discrete_run_is_a_plain_loop_of_evaluate(two):
    table = np.array([[0, 0.3], [2, -0.4], [5, 0.1]])
    t, x, u, y = two.simulate([0.5], steps=8, u=table)
    state = 0.5
    for k in range(9):
        held = table[np.searchsorted(table[:, 0], k, side="right") - 1, 1]
        assert x[k, 0] == state and u[k, 0] == held
        state = two.evaluate(np.array([state, held]))[0]
        assert y[k, 0] == state


def test_the_closed_loop_is_the_two_model_evaluation():
    plant = tskfuzzy.Model.read(str(CLI_DATA / "tank.fis"))
    controller = tskfuzzy.Model.read(str(CLI_DATA / "level_controller.fis"))
    t, x, u, y = plant.simulate([0.2], steps=12, controller=controller)
    state = np.array([0.2])
    for k in range(13):
        assert x[k, 0] == state[0]
        assert u[k, 0] == controller.evaluate(state)[0]
        state = plant.evaluate(state, feeder=controller)
        assert y[k, 0] == state[0]


def test_a_divergence_stops_the_run_with_a_warning():
    doubling = tskfuzzy.Model.read(str(CLI_DATA / "doubling.txt"))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        t, x, u, y = doubling.simulate([0.3], steps=40)
    messages = [str(w.message) for w in caught]
    assert any(m.startswith("stopped at step 23 (t = 23)") for m in messages)
    assert len(t) == 23 and u.shape == (23, 0)


def central_jacobian(f, x, h=1e-6):
    columns = []
    for j in range(len(x)):
        step = np.zeros(len(x))
        step[j] = h
        columns.append((f(x + step) - f(x - step)) / (2 * h))
    return np.column_stack(columns)


def test_equilibria_match_central_differences_and_numpy():
    plant = tskfuzzy.Model.read(str(CLI_DATA / "tank.fis"))
    controller = tskfuzzy.Model.read(str(CLI_DATA / "level_controller.fis"))
    for found, loop in [
        (plant.equilibria(u=[0.5]), lambda s: plant.evaluate(np.r_[s, 0.5])),
        (plant.equilibria(controller=controller), lambda s: plant.evaluate(s, feeder=controller)),
    ]:
        assert len(found) == 1
        e = found[0]
        assert abs(loop(e["x"])[0]) < 1e-12
        np.testing.assert_allclose(e["jacobian"], central_jacobian(loop, e["x"]), atol=1e-7)
        np.testing.assert_allclose(np.sort_complex(e["eigenvalues"]),
                                   np.sort_complex(np.linalg.eigvals(e["jacobian"])), atol=1e-12)
        assert e["stability"] == "stable" and e["in_range"]


def test_bad_arguments_are_value_errors(two):
    with pytest.raises(ValueError, match="reading must be"):
        two.simulate([0.0], steps=3, reading="sideways", u=np.array([[0, 0]]))
    with pytest.raises(ValueError, match="rows of the time and 1 value"):
        two.simulate([0.0], steps=3, u=np.array([0.0, 1.0]))
    with pytest.raises(ValueError, match="external input"):
        two.simulate([0.0], steps=3)
    with pytest.raises(ValueError):
        two.equilibria(u=[1, 2])
