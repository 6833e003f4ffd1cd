"""Model.codegen: the generated C code, compiled with the machine's C compiler
and loaded with ctypes, against Model.evaluate and Model.linearize."""

import ctypes
import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

import tskfuzzy

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
CC = shutil.which("cc") or shutil.which("gcc")


def compiled(source, folder):
    library = folder / (source.stem + ".so")
    subprocess.run([CC, "-std=c99", "-O2", "-ffp-contract=off", "-fPIC", "-shared",
                    "-o", str(library), str(source), "-lm"], check=True)
    return ctypes.CDLL(str(library))


def doubles(values):
    values = np.ascontiguousarray(values, dtype=np.float64)
    return values, values.ctypes.data_as(ctypes.POINTER(ctypes.c_double))


@pytest.mark.skipif(CC is None, reason="no C compiler")
def test_generated_code_evaluates_and_linearizes_as_the_model(tmp_path):
    model = tskfuzzy.Model.read(EXAMPLES / "greenhouse.fis")
    model.codegen(tmp_path / "greenhouse.c", jacobian=True)
    assert (tmp_path / "greenhouse.h").exists()
    code = compiled(tmp_path / "greenhouse.c", tmp_path)

    rng = np.random.default_rng(5)
    low = np.array([r[0] for r in model.input_ranges])
    high = np.array([r[1] for r in model.input_ranges])
    points = rng.uniform(low - 0.2 * (high - low), high + 0.2 * (high - low),
                         size=(500, model.inputs))
    points[0, 1] = np.nan
    expected = model.evaluate(points)
    for point, want in zip(points, expected):
        x, x_pointer = doubles(point)
        y, y_pointer = doubles(np.full(model.outputs, -1.0))
        assert code.greenhouse_evaluate(x_pointer, y_pointer) == 1
        np.testing.assert_array_equal(y, want)

    states = model.outputs
    point = points[3]
    A, B, y0 = model.linearize(point[:states], point[states:], form="declared")
    x, x_pointer = doubles(point[:states])
    u, u_pointer = doubles(point[states:])
    a, a_pointer = doubles(np.zeros(states * states))
    b, b_pointer = doubles(np.zeros(states * (model.inputs - states)))
    y, y_pointer = doubles(np.zeros(states))
    assert code.greenhouse_jacobian(x_pointer, u_pointer, a_pointer, b_pointer, y_pointer) == 1
    np.testing.assert_array_equal(a.reshape(A.shape), A)
    np.testing.assert_array_equal(b.reshape(B.shape), B)
    np.testing.assert_array_equal(y, y0)


def test_codegen_refusals(tmp_path):
    model = tskfuzzy.Model.read(EXAMPLES / "plant.fis")
    with pytest.raises(ValueError, match="must end in .c"):
        model.codegen(tmp_path / "plant.h")
    with pytest.raises(ValueError, match="not a C identifier"):
        model.codegen(tmp_path / "my-plant.c")
    with pytest.raises(ValueError, match="not a C identifier"):
        model.codegen(tmp_path / "plant.c", name="int")
    with pytest.raises(FileNotFoundError):
        model.codegen(tmp_path / "no" / "plant.c")
    model.codegen(os.fspath(tmp_path / "my-plant.c"), name="plant", single_precision=True)
    header = (tmp_path / "my-plant.h").read_text()
    assert "int plant_evaluate(const float x[2], float y[2]);" in header
