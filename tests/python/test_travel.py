"""Models that travel between processes: pickling and Model.to_bytes give a
model back bit for bit; bytes of another version or of no model are
refused; a process pool and Dask's distributed workers evaluate as one call
here does."""

import concurrent.futures
import multiprocessing
import os
import pickle
import struct
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import tskfuzzy

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64)


@pytest.fixture(scope="module")
def odd_model():
    """The plant with parameters whose bits a decimal text would change: a
    third, a subnormal, -0.0, and values of 17 significant digits."""
    plant = tskfuzzy.Model.read(EXAMPLES / "plant.fis")
    p = plant.parameters("consequents")
    p = p + np.array([1 / 3, 5e-324, 0.0, 0.1 + 0.2, -np.pi, 2**-40] * len(p))[:len(p)]
    p[2] = -0.0
    return plant.with_parameters(p, "consequents")


def same_model(a, b):
    assert a.to_bytes() == b.to_bytes()
    assert (a.name, a.input_names, a.output_names) == (b.name, b.input_names, b.output_names)
    assert a.input_ranges == b.input_ranges and a.output_ranges == b.output_ranges
    for kind in ("antecedents", "consequents"):
        assert np.array_equal(bits(a.parameters(kind)), bits(b.parameters(kind)))
    X = np.random.default_rng(5).uniform(-0.2, 1.2, (300, a.inputs))
    assert np.array_equal(bits(a.evaluate(X)), bits(b.evaluate(X)))


@pytest.mark.parametrize("protocol", range(2, pickle.HIGHEST_PROTOCOL + 1))
def test_a_pickled_model_comes_back_bit_for_bit(odd_model, protocol):
    back = pickle.loads(pickle.dumps(odd_model, protocol=protocol))
    same_model(odd_model, back)
    assert bits(back.parameters("consequents"))[2] == bits(-0.0)


def test_bytes_read_back_on_a_txt_model_and_a_selection(tmp_path):
    fis = tskfuzzy.Model.read(EXAMPLES / "greenhouse.fis")
    for model in (tskfuzzy.Model.read(EXAMPLES / "plant.txt"), fis.subsystem([1, 2], [2, 1])):
        same_model(model, tskfuzzy.Model.from_bytes(model.to_bytes()))
    assert tskfuzzy.Model.from_bytes(bytearray(fis.to_bytes())).to_bytes() == fis.to_bytes()
    assert tskfuzzy.Model.from_bytes(memoryview(fis.to_bytes())).to_bytes() == fis.to_bytes()


def test_bytes_of_another_version_are_refused_naming_both(odd_model):
    data = bytearray(odd_model.to_bytes())
    data[8:12] = struct.pack("<I", 2)
    with pytest.raises(ValueError) as refused:
        pickle.loads(pickle.dumps(odd_model).replace(odd_model.to_bytes(), bytes(data)))
    assert str(refused.value) == ("the bytes are of a tskfuzzy model of format version 2; "
                                  "this library reads version 1")


def test_hostile_bytes_are_refused_with_a_value_error(odd_model):
    data = odd_model.to_bytes()
    for size in range(0, len(data), 7):
        with pytest.raises(ValueError, match="^not the bytes of a tskfuzzy model"):
            tskfuzzy.Model.from_bytes(data[:size])
    with pytest.raises(ValueError, match="more bytes follow"):
        tskfuzzy.Model.from_bytes(data + b"\0")
    # Counts of inputs far beyond what the bytes hold.
    name = struct.unpack_from("<I", data, 13)[0]
    with pytest.raises(ValueError, match="they end within the variables"):
        tskfuzzy.Model.from_bytes(data[:17 + name] + b"\xff\xff\xff\xff" + data[21 + name:])
    with pytest.raises(TypeError, match="must be bytes, not str"):
        tskfuzzy.Model.from_bytes("TSKMODEL")
    rng = np.random.default_rng(3)
    for _ in range(300):
        hostile = bytearray(data)
        for at in rng.integers(0, len(data), 3):
            hostile[at] ^= 1 << int(rng.integers(0, 8))
        try:
            tskfuzzy.Model.from_bytes(bytes(hostile))
        except ValueError:
            pass


def evaluate_rows(model, X):
    return model.evaluate(X, threads=1)


@pytest.mark.parametrize("start", ["spawn", "fork"])
def test_a_process_pool_evaluates_as_one_call(odd_model, start):
    X = np.random.default_rng(9).uniform(0, 1, (4000, 2))
    context = multiprocessing.get_context(start)
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=context) as pool:
        parts = list(pool.map(evaluate_rows, [odd_model] * 4, np.array_split(X, 4)))
    assert np.array_equal(bits(np.vstack(parts)), bits(odd_model.evaluate(X)))


def run_example(*arguments):
    done = subprocess.run([sys.executable, str(EXAMPLES / "dask_evaluate.py"), *arguments],
                          capture_output=True, text=True, timeout=300, env=os.environ)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_the_dask_example_runs_on_threads_and_on_worker_processes():
    pytest.importorskip("dask.array")
    pytest.importorskip("dask.distributed")
    # The example checks its result against one call itself.
    assert run_example().startswith("200000 points in 8 blocks on threads; mean outputs")
    assert run_example("processes").startswith("200000 points in 8 blocks on processes; ")


def test_the_dask_example_runs_on_a_scheduler_given_by_its_address():
    distributed = pytest.importorskip("dask.distributed")
    with distributed.LocalCluster(n_workers=1, threads_per_worker=2, processes=True,
                                  dashboard_address=None) as cluster:
        assert f"blocks on {cluster.scheduler_address};" in run_example(cluster.scheduler_address)
