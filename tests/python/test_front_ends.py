"""The same cases through every front end: the C++ API (front_end_probe),
tsk, the Python module and, where its MEX files are built, Octave's tsk
functions. Each row is a case; each column must give the row's one answer,
worked out here from the model's rules where it is a number."""
import math
import os
import shutil
import subprocess

import numpy
import pytest

import tskfuzzy

PROBE = os.environ.get("TSK_API_PROBE")
TSK = os.environ.get("TSK_PROGRAM")
OCTAVE = os.environ.get("TSK_OCTAVE_CLI")
MEX_DIR = os.environ.get("TSK_OCTAVE_MEX_DIR")
EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")

pytestmark = pytest.mark.skipif(not PROBE or not TSK, reason="needs front_end_probe and tsk")

# fed_state.fis: one state s and two externals; feeder_two_outputs.fis: one
# input and two outputs, more outputs than inputs, which is fine in series.
DATA = os.environ.get("TSK_TEST_DATA", os.path.join(os.path.dirname(__file__), "..", "data"))

STATES = [0.0, 0.3, 0.8]


def fed_output(s):
    gauss = lambda x, sigma, c: math.exp(-((x - c) ** 2) / (2 * sigma * sigma))
    u1, u2 = 2 * s + 0.5, -s + 1
    w1 = gauss(s, 0.5, 0) * gauss(u1, 1, 0)
    w2 = gauss(s, 0.5, 1) * gauss(u2, 2, 1)
    return (w1 * (s + u1 + u2) + w2 * (-s + 2 * u1 + 1)) / (w1 + w2)


def run(command, stdin=""):
    done = subprocess.run(command, input=stdin, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def octave(code, toolkit=True):
    if not OCTAVE or not MEX_DIR:
        pytest.skip("Octave's MEX files are not built")
    status, out, err = run([OCTAVE, "--quiet", "--no-history", "--no-init-file",
                            "--no-window-system", "--eval",
                            "%saddpath('%s'); %s"
                            % ("pkg load fuzzy-logic-toolkit; " if toolkit else "",
                               MEX_DIR.replace("'", "''"), code)])
    assert status == 0, err
    return out


@pytest.fixture
def models(tmp_path):
    shutil.copy(os.path.join(DATA, "fed_state.fis"), tmp_path / "fed.fis")
    shutil.copy(os.path.join(DATA, "feeder_two_outputs.fis"), tmp_path / "feeder.fis")
    # Two inputs named alike: the second is labelled Input2 everywhere.
    plant = open(os.path.join(EXAMPLES, "plant.fis")).read()
    (tmp_path / "twins.fis").write_text(plant.replace("Name='inflow'", "Name='level'"))
    shutil.copy(os.path.join(EXAMPLES, "plant.fis"), tmp_path / "plant.fis")
    shutil.copy(os.path.join(EXAMPLES, "plant.fis"), tmp_path / "plant.FIS")
    shutil.copy(os.path.join(EXAMPLES, "plant.fis"), tmp_path / "plantfis")
    return tmp_path


# --- Row: a feeder with more outputs than inputs evaluates in series ---

def test_feeder_with_more_outputs_than_inputs(models):
    expected = [fed_output(s) for s in STATES]
    fed, feeder = str(models / "fed.fis"), str(models / "feeder.fis")
    status, out, err = run([PROBE, "eval", fed, feeder] + [repr(s) for s in STATES])
    assert status == 0, out
    assert [float(v) for v in out.split()] == pytest.approx(expected, rel=1e-13)
    status, out, err = run([TSK, "eval", fed, "--feed", feeder], "\n".join(map(repr, STATES)))
    assert status == 0, err
    assert [float(v) for v in out.split()] == pytest.approx(expected, rel=1e-13)
    y = tskfuzzy.Model.read(fed).evaluate([[s] for s in STATES],
                                          feeder=tskfuzzy.Model.read(feeder))
    assert list(y.ravel()) == pytest.approx(expected, rel=1e-13)
    out = octave("disp(num2str(tskeval('%s', [%s]', '%s'), 17))" %
                 (fed, " ".join(map(repr, STATES)), feeder))
    assert [float(v) for v in out.split()] == pytest.approx(expected, rel=1e-13)


# --- Row: the ranges (and names) a reduced model keeps ---

def test_reduced_model_keeps_the_sources_ranges(models, tmp_path):
    plant = str(models / "plant.fis")
    source = tskfuzzy.Model.read(plant)
    expected = source.input_ranges + source.output_ranges
    status, out, err = run([PROBE, "subsystem", plant, "1", "2", "2", "1"])
    assert status == 0, out
    lines = out.splitlines()[1:]
    assert [(float(l.split()[1]), float(l.split()[2])) for l in lines] == expected
    txt = str(tmp_path / "reduced.txt")
    status, out, err = run([TSK, "subsystem", plant, "[1 2]", "[2 1]", "-o", txt])
    assert status == 0, err
    assert tskfuzzy.Model.read(txt).input_ranges + tskfuzzy.Model.read(txt).output_ranges == expected
    reduced = source.subsystem([1, 2], [2, 1])
    assert reduced.input_ranges + reduced.output_ranges == expected
    out = octave("s = readfis('%s'); f = tskrestore(subsystem(s, [1 2], [2 1]), s); "
                 "disp(num2str(vertcat(f.input.range, f.output.range), 17))" % plant)
    rows = [tuple(float(v) for v in line.split()) for line in out.strip().splitlines()]
    assert rows == expected


# --- Row: repeated variable names get the label of their place ---

def test_repeated_names_get_labels(models):
    twins = str(models / "twins.fis")
    expected = ["level", "Input2"]
    status, out, err = run([PROBE, "read", twins])
    assert [l.split()[0] for l in out.splitlines()[1:3]] == expected
    status, out, err = run([TSK, "list", twins])
    assert status == 0, err
    assert "Input2" in out and "level" in out
    assert tskfuzzy.Model.read(twins).input_names == expected
    out = octave("disp(tsklist('%s'))" % twins)
    assert "Input2" in out
    out = octave("f = tskread('%s'); s = tskparams(f, tskparams(f, 'consequents'), 'consequents'); "
                 "printf('%%s\\n', s.input.name)" % twins)
    assert out.splitlines() == expected


# --- Row: one rule for model file names ---

@pytest.mark.parametrize("name", ["plant.FIS", "plantfis"])
def test_one_extension_rule(models, name):
    path = str(models / name)
    status, out, err = run([PROBE, "read", path])
    assert status == 0, out
    assert out.splitlines()[0] == "2 2"
    status, out, err = run([TSK, "show", path])
    assert status == 0, err
    assert tskfuzzy.Model.read(path).inputs == 2
    out = octave("f = tskparams('%s', tskparams('%s', 'antecedents'), 'antecedents'); "
                 "disp(numel(f.input))" % (path, path))
    assert out.split() == ["2"]


# --- Row: a FIS file for the toolkits, untested inputs as constmf 1, is one file ---

# An AND-min model with names, its second rule not testing its second input.
MIN_UNTESTED = """[System]
Name='min_untested'
Type='sugeno'
NumInputs=2
NumOutputs=1
NumRules=2
AndMethod='min'
OrMethod='max'
ImpMethod='prod'
AggMethod='sum'
DefuzzMethod='wtaver'

[Input1]
Name='level'
Range=[0 1]
NumMFs=2
MF1='lo':'trimf',[-1 0 1]
MF2='hi':'gaussmf',[0.25 1]

[Input2]
Name='flow'
Range=[-1 1]
NumMFs=1
MF1='any':'trapmf',[-2 -1 0.5 2]

[Output1]
Name='valve'
Range=[0 10]
NumMFs=2
MF1='r1':'linear',[2 -1 0.5]
MF2='r2':'linear',[-1 3 0.25]

[Rules]
1 1, 1 (1) : 1
2 0, 2 (1) : 1
"""


@pytest.mark.parametrize("name", ["two_inputs_trimf_nomf.txt", "min_untested.fis"])
def test_fis_file_for_the_toolkits_is_one_file(tmp_path, name):
    source = os.path.join(DATA, name)
    if name == "min_untested.fis":
        source = str(tmp_path / name)
        with open(source, "w") as f:
            f.write(MIN_UNTESTED)
    from_python, from_octave = tmp_path / "python.fis", tmp_path / "octave.fis"
    tskfuzzy.Model.read(source).write(from_python)
    text = from_python.read_text()
    assert "nomf" not in text and "'constmf',[1]" in text
    octave("tskwrite('%s', '%s')" % (source, from_octave), toolkit=False)
    assert from_octave.read_bytes() == from_python.read_bytes()


# --- Row: a .fis name needs no toolkit: the library reads it ---

def test_fis_name_read_without_the_toolkit(models):
    plant = str(models / "plant.fis")
    x = [0.4, 1.5]
    expected = tskfuzzy.Model.read(plant).evaluate([x])[0]
    out = octave("disp(num2str(tskeval('%s', [%r %r]), 17))" % (plant, x[0], x[1]),
                 toolkit=False)
    assert [float(v) for v in out.split()] == pytest.approx(list(expected), rel=1e-15)


# --- Row: a refused selection gives subsystem's report everywhere ---

def test_refused_selection_is_subsystems_report(models):
    plant = str(models / "plant.fis")
    report = ("Error in inputs arguments, see the help.\n"
              "At least, 1 rule for each output is needed.\nCheck indices.")
    status, out, err = run([PROBE, "subsystem", plant, "1", "1", "1", "2"])
    assert status == 1 and out == "refused: " + report + "\n"
    status, out, err = run([TSK, "subsystem", plant, "[1 1]", "[1 2]"])
    assert status == 3 and err == "tsk: " + report + "\n"
    with pytest.raises(tskfuzzy.SelectionError) as refused:
        tskfuzzy.Model.read(plant).subsystem([1, 1], [1, 2])
    assert str(refused.value) == report
    out = octave("try, subsystem('%s', [1 1], [1 2]); catch e, disp(e.message); end" % plant)
    assert "At least, 1 rule for each output is needed." in out


# --- Row: a model of fewer inputs than outputs is refused for that reason ---

def test_model_with_fewer_inputs_than_outputs_is_refused_alike(models):
    feeder = str(models / "feeder.fis")
    reason = "the model cannot be evaluated: it has 1 input, fewer than its 2 outputs"
    status, out, err = run([PROBE, "eval", feeder, "-", "0.3"])
    assert status == 1 and out == "refused: " + reason + "\n"
    status, out, err = run([TSK, "eval", feeder], "0.3\n")
    assert status == 3 and err == "tsk: " + feeder + ": " + reason + "\n"
    model = tskfuzzy.Model.read(feeder)
    for call in (lambda: model.evaluate([0.3]), lambda: model.linearize([0.3, 0.1])):
        with pytest.raises(ValueError) as refused:
            call()
        assert str(refused.value) == reason


# --- Row: the same data and options give the same fitted model ---

def test_fit_gives_one_model(tmp_path):
    power = os.path.join(EXAMPLES, "power.csv")
    written = str(tmp_path / "fitted.fis")
    status, out, err = run([TSK, "fit", power, "--functions", "3", "--epochs", "6",
                            "-o", written])
    assert status == 0, err
    expected = tskfuzzy.Model.read(written)
    vectors = lambda m: [list(m.parameters(k)) for k in ("antecedents", "consequents")]
    out = octave("d = dlmread('%s', ',', 1, 0); fis = tskfit(d(:, 1:2), d(:, 3), "
                 "'Functions', 3, 'Epochs', 6); "
                 "printf('%%.17g\\n', tskparams(fis, 'antecedents')); disp('--'); "
                 "printf('%%.17g\\n', tskparams(fis, 'consequents'))" % power)
    antecedents, consequents = out.strip().split("--")
    assert [[float(v) for v in antecedents.split()],
            [float(v) for v in consequents.split()]] == vectors(expected)
    data = numpy.loadtxt(power, delimiter=",", skiprows=1)
    # A strided view of the table and a column-major copy: the same model.
    for x in (data[:, :2], numpy.asfortranarray(data[:, :2])):
        fitted, history = tskfuzzy.fit(x, data[:, 2], structure="grid", functions=3, epochs=6,
                                       input_names=["speed", "load"], output_names=["power"])
        assert fitted.input_names == expected.input_names == ["speed", "load"]
        assert vectors(fitted) == vectors(expected)


# --- Row: a discrete closed loop gives one trajectory ---

def test_simulation_gives_one_trajectory(tmp_path):
    tank = os.path.join(EXAMPLES, "tank.fis")
    controller = os.path.join(EXAMPLES, "level_controller.fis")
    csv = str(tmp_path / "run.csv")
    status, out, err = run([TSK, "simulate", tank, "--controller", controller, "--x0", "0.2",
                            "--steps", "12", "-o", csv])
    assert status == 0, err
    expected = numpy.loadtxt(csv, delimiter=",", skiprows=1)
    t, x, u, y = tskfuzzy.Model.read(tank).simulate(
        [0.2], steps=12, controller=tskfuzzy.Model.read(controller))
    assert numpy.column_stack([t, x, u, y]).tolist() == expected.tolist()
    out = octave("[t, x, u, y] = tsksim('%s', 0.2, 'Controller', '%s', 'Steps', 12); "
                 "printf('%%.17g %%.17g %%.17g %%.17g\\n', [t x u y]')" % (tank, controller))
    assert [[float(v) for v in line.split()] for line in out.strip().splitlines()] == \
        expected.tolist()
