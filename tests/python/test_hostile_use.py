"""tskfuzzy under the input a careless or hostile caller gives: each case ends
in a result or a specific Python exception, never in a crash, a hang, a read
of memory that is not the model's, or a lost file."""

import copy
import os
import pickle
import signal
import subprocess
import sys
import threading
from pathlib import Path

import numpy as np
import pytest

import tskfuzzy
from test_tskfuzzy import DATA, EXAMPLES, oracle, random_model

PLANT = EXAMPLES / "plant.fis"


@pytest.fixture(scope="module")
def plant():
    return tskfuzzy.Model.read(PLANT)


class RaisingArray:
    def __array__(self, dtype=None):
        raise RuntimeError("no array here")


class RaisingLength:
    def __len__(self):
        raise RuntimeError("no length here")

    def __getitem__(self, k):
        return 0.5


class Subclass(np.ndarray):
    pass


# --- Arrays ---

X = np.random.default_rng(11).uniform(0, 1, (6, 2))


@pytest.mark.parametrize("given", [
    pytest.param(lambda: X[::-1][::-1], id="negative strides twice"),
    pytest.param(lambda: np.ascontiguousarray(X[::-1])[::-1], id="negative strides"),
    pytest.param(lambda: np.asfortranarray(X), id="Fortran order"),
    pytest.param(lambda: np.repeat(X, 3, axis=1)[:, ::3], id="strided columns"),
    pytest.param(lambda: np.repeat(X, 2, axis=0)[::2], id="strided rows"),
    pytest.param(lambda: np.frombuffer(X.tobytes()).reshape(6, 2), id="read-only"),
    pytest.param(lambda: np.frombuffer(b"\0" + X.tobytes(), offset=1).reshape(6, 2),
                 id="misaligned"),
    pytest.param(lambda: X.astype(">f8"), id="big-endian"),
    pytest.param(lambda: X.view(Subclass), id="a subclass"),
    pytest.param(lambda: np.matrix(X), id="np.matrix",
                 marks=pytest.mark.filterwarnings("ignore::PendingDeprecationWarning")),
    pytest.param(lambda: X.tolist(), id="lists of lists"),
    pytest.param(lambda: [tuple(row) for row in X], id="a list of tuples"),
    pytest.param(lambda: [[np.float32(v) for v in row] for row in X.astype(np.float32)],
                 id="NumPy scalars"),
])
def test_any_layout_of_the_points_gives_the_rows_results(plant, given):
    points = given()
    expected = np.array([plant.evaluate(np.array(row, dtype=float)) for row in
                         np.asarray(points, dtype=float)])
    assert np.array_equal(plant.evaluate(points), expected)


@pytest.mark.parametrize("points, error, message", [
    (X.astype(complex), TypeError, "not an array of dtype complex128"),
    (X.astype(object), TypeError, "not an array of dtype object"),
    (X.astype(str), TypeError, "not an array of dtype <U"),
    (np.zeros(2, dtype="datetime64[s]"), TypeError, "dtype datetime64[s]"),
    (np.zeros(2, dtype=[("a", float), ("b", float)]), TypeError, "not an array of dtype"),
    ([[0.1, 0.2], [0.3]], TypeError, "X must be real numbers: ValueError"),
    (b"\x00" * 16, TypeError, "not bytes"),
    (None, TypeError, "not NoneType"),
    (np.float64(0.5), ValueError, "2 values per point (one per input); it has 1"),
    (np.zeros(0), ValueError, "it has 0"),
    (np.zeros((0, 3)), ValueError, "it has 3"),
    (np.zeros((2, 1, 2)), ValueError, "it has 3 dimensions"),
    (X.T, ValueError, "it has 6"),
    (RaisingArray(), RuntimeError, "no array here"),
    (RaisingLength(), TypeError, "dtype object"),
])
def test_points_that_are_not_real_rows_of_two_are_refused(plant, points, error, message):
    with pytest.raises(error) as refused:
        plant.evaluate(points)
    assert message in str(refused.value)


def test_a_huge_shape_is_refused_by_the_memory_it_would_take(plant):
    # A zero-stride view claims 1.6 TB: the conversion refuses it.
    with pytest.raises(MemoryError):
        plant.evaluate(np.broadcast_to(0.5, (10**11, 2)))


def test_values_numpy_holds_in_other_types_are_taken_as_reals(plant):
    values = np.array([[1, 0], [0, 1]])
    expected = plant.evaluate(values.astype(float))
    for dtype in (np.int8, np.uint64, np.float16, np.float32, np.longdouble, bool):
        assert np.array_equal(plant.evaluate(values.astype(dtype)), expected), dtype


def test_a_warning_points_at_the_line_that_made_the_call(plant):
    huge = plant.with_parameters(plant.parameters("consequents") * 1e300, "consequents")
    with pytest.warns(tskfuzzy.ModelWarning) as warned:
        huge.evaluate([0.2, 0.4]); line = sys._getframe().f_lineno  # noqa: E702
    assert [(w.filename, w.lineno) for w in warned] == [(__file__, line)]


def test_nan_and_infinite_points_give_nan_rows_beside_sound_ones(plant):
    y = plant.evaluate([[np.nan, 0.5], [0.2, 0.4], [np.inf, -np.inf]])
    assert np.isnan(y[0]).all()
    assert np.array_equal(y[1], plant.evaluate([0.2, 0.4]))


# --- Numbers where an int or a real is due ---

@pytest.mark.parametrize("call, error, message", [
    (lambda m: m.evaluate([0.1, 0.2], threads=2**70), ValueError, "from 1 to 1024"),
    (lambda m: m.evaluate([0.1, 0.2], threads=-(2**70)), ValueError, "from 1 to 1024"),
    (lambda m: m.evaluate([0.1, 0.2], threads=True), TypeError, "not bool"),
    (lambda m: m.evaluate([0.1, 0.2], threads=2.0), TypeError, "not float"),
    (lambda m: m.firing(2**70, [0.1, 0.2]), ValueError, "from 1 to 2; it is 1180591620717411303424"),
    (lambda m: m.firing(True, [0.1, 0.2]), TypeError, "output must be an int, not bool"),
    (lambda m: m.parameters("consequents", 1, 2**64), ValueError, "from 1 to 3; it is 18446744073709551616"),
    (lambda m: m.parameters("consequents", 1, np.int64(-1)), ValueError, "it is -1"),
    (lambda m: m.listing(2**64), ValueError, "from 1 to 17 digits"),
    (lambda m: m.listing(4.0), TypeError, "precision must be an int or None, not float"),
    (lambda m: m.linearize([0.1, 0.2], step=10**400), ValueError, "finite and not 0"),
    (lambda m: m.linearize([0.1, 0.2], step=float("nan")), ValueError, "finite and not 0"),
    (lambda m: m.linearize([0.1, 0.2], step=True), TypeError, "not bool"),
    (lambda m: m.linearize([0.1, 0.2], step=1e-3j), TypeError, "not complex"),
    (lambda m: m.linearize([0.1, 0.2], step="0.001"), TypeError, "not str"),
])
def test_numbers_out_of_any_range_or_of_the_wrong_kind_are_refused(plant, call, error, message):
    with pytest.raises(error) as refused:
        call(plant)
    assert message in str(refused.value)


def test_numpy_integers_and_reals_are_taken_where_ints_and_reals_are_due(plant):
    assert np.array_equal(plant.evaluate(X, threads=np.int64(3)), plant.evaluate(X))
    assert np.array_equal(plant.firing(np.int32(2), X[0])[0], plant.firing(2, X[0])[0])
    assert plant.listing(np.uint8(4)) == plant.listing(4)
    for a, b in zip(plant.linearize(X[0], step=np.float32(0.25)), plant.linearize(X[0], step=0.25)):
        assert np.array_equal(a, b)


# --- Model objects ---

@pytest.mark.parametrize("make", [
    pytest.param(lambda: tskfuzzy.Model(), id="Model()"),
    pytest.param(lambda: tskfuzzy.Model.__new__(tskfuzzy.Model), id="Model.__new__"),
    pytest.param(lambda: type("Sub", (tskfuzzy.Model,), {})(), id="a subclass"),
    pytest.param(lambda: object.__new__(tskfuzzy.Model), id="object.__new__"),
])
def test_a_model_is_only_made_from_a_file_or_another_model(make):
    with pytest.raises(TypeError):
        make()


def test_an_instance_made_around_the_guard_is_refused_not_read():
    # The base of every pybind11 class makes an instance without a model.
    hollow = tskfuzzy.Model.__base__.__new__(tskfuzzy.Model)
    for call in (repr, lambda m: m.inputs, lambda m: m.evaluate([0.1, 0.2]),
                 lambda m: m.listing(), lambda m: m.write("x.fis")):
        with pytest.raises(RuntimeError, match="non-held"):
            call(hollow)
    with pytest.raises(RuntimeError, match="non-held"):
        tskfuzzy.Model.read(PLANT).evaluate([[0.1, 0.2]], feeder=hollow)


def test_copies_are_the_model_itself_and_a_pickle_a_new_equal_one(plant):
    assert copy.copy(plant) is plant
    assert copy.deepcopy([plant])[0] is plant
    back = pickle.loads(pickle.dumps(plant))
    assert back is not plant and back.to_bytes() == plant.to_bytes()


# --- Files read ---

LATIN1 = PLANT.read_text().replace("level", "niv\xe9").encode("latin-1")


def write_bytes(path, content):
    path.write_bytes(content)
    return path


@pytest.mark.parametrize("where, error, message", [
    (lambda d: d / "missing.fis", FileNotFoundError, "No such file or directory"),
    (lambda d: d / "missing.txt", FileNotFoundError, "No such file or directory"),
    (lambda d: (d / "folder.fis").mkdir() or d / "folder.fis", IsADirectoryError, "Is a directory"),
    (lambda d: (d / "folder.txt").mkdir() or d / "folder.txt", IsADirectoryError, "Is a directory"),
    (lambda d: str(d / ("x" * 300 + ".fis")), OSError, "File name too long"),
    (lambda d: "model\0.fis", ValueError, "the path holds a NUL byte"),
    (lambda d: 3, TypeError, "not int"),
    (lambda d: write_bytes(d / "empty.fis", b""), ValueError, "empty.fis: there is no section [System]"),
    (lambda d: write_bytes(d / "empty.txt", b""), ValueError,
     "empty.txt: line 1: the file ends where the number of inputs is due"),
    (lambda d: write_bytes(d / "cut.fis", PLANT.read_bytes()[:300]), ValueError, "cut.fis"),
    (lambda d: write_bytes(d / "cut.txt", (DATA / "two_outputs_three_rules.txt").read_bytes()[:40]),
     ValueError, "cut.txt:"),
    (lambda d: write_bytes(d / "binary.fis", bytes(range(256)) * 4), ValueError, "binary.fis"),
    (lambda d: os.symlink("/dev/zero", d / "zero.fis") or d / "zero.fis", ValueError,
     "zero.fis: not a regular file (a FIFO, a device or a socket)"),
    (lambda d: os.symlink("/dev/null", d / "null.txt") or d / "null.txt", ValueError,
     "null.txt: not a regular file"),
])
def test_unreadable_model_files_raise_the_error_of_what_is_wrong(tmp_path, where, error, message):
    with pytest.raises(error) as refused:
        tskfuzzy.Model.read(where(tmp_path))
    assert message in str(refused.value)


def test_a_fifo_is_refused_at_once_not_waited_on(tmp_path):
    # In a process of its own: a reader that waited for a writer would hang.
    for name in ("pipe.fis", "pipe.txt"):
        os.mkfifo(tmp_path / name)
    script = ("import tskfuzzy, sys\n"
              "for name in sys.argv[1:]:\n"
              "    try:\n"
              "        tskfuzzy.Model.read(name)\n"
              "    except ValueError as e:\n"
              "        print(e)\n")
    done = subprocess.run([sys.executable, "-c", script, str(tmp_path / "pipe.fis"),
                           str(tmp_path / "pipe.txt")], capture_output=True, text=True, timeout=120)
    assert done.stdout.splitlines() == [
        f"{tmp_path / name}: not a regular file (a FIFO, a device or a socket)"
        for name in ("pipe.fis", "pipe.txt")]


def test_a_fis_file_over_256_mib_is_refused_without_reading_it(tmp_path):
    path = tmp_path / "huge.fis"
    with open(path, "wb") as f:
        f.truncate((256 << 20) + 1)  # sparse: no disk, no memory
    with pytest.raises(ValueError, match="huge.fis: the file is larger than 256 MiB"):
        tskfuzzy.Model.read(path)


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads any file")
def test_a_file_without_read_permission_raises_permission_error(tmp_path):
    path = tmp_path / "locked.fis"
    path.write_bytes(PLANT.read_bytes())
    path.chmod(0)
    with pytest.raises(PermissionError):
        tskfuzzy.Model.read(path)


class Place:
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


@pytest.mark.parametrize("spell", [
    pytest.param(lambda p: p, id="pathlib"),
    pytest.param(str, id="str"),
    pytest.param(os.fsencode, id="bytes"),
    pytest.param(lambda p: Place(str(p)), id="os.PathLike of str"),
    pytest.param(lambda p: Place(os.fsencode(p)), id="os.PathLike of bytes"),
])
@pytest.mark.parametrize("name", [b"plain.fis", b"plain.txt", b"caf\xe9.fis", b"\xff\xfe.txt"])
def test_paths_in_every_spelling_write_and_read_the_same_file(plant, tmp_path, spell, name):
    path = Path(os.fsdecode(os.fsencode(tmp_path) + b"/" + name))
    plant.write(spell(path))
    assert path.exists()
    again = tskfuzzy.Model.read(spell(path))
    np.testing.assert_allclose(again.evaluate(X), plant.evaluate(X), rtol=1e-8)


def test_a_refused_path_that_is_not_utf8_is_shown_with_escapes(tmp_path):
    path = os.fsencode(tmp_path) + b"/caf\xe9.fis"
    with pytest.raises(FileNotFoundError) as refused:
        tskfuzzy.Model.read(path)
    assert refused.value.filename == path
    (tmp_path / "caf\udce9.fis").write_text("[System]\n")
    with pytest.raises(ValueError) as refused:
        tskfuzzy.Model.read(path)
    assert str(refused.value).startswith(
        "cannot read the model " + os.fsdecode(tmp_path) + "/caf\\xe9.fis:1: ")


def test_names_that_are_not_utf8_are_shown_with_escapes(tmp_path):
    model = tskfuzzy.Model.read(write_bytes(tmp_path / "latin1.fis", LATIN1))
    assert model.input_names == ["niv\\xe9", "inflow"]
    assert repr(model).startswith("<tskfuzzy.Model 'plant': 2 inputs (niv\\xe9, inflow)")
    assert model.listing().startswith("IF niv\\xe9 is TRIMF(-1;0;1)")
    # Written back, the name keeps its byte.
    model.write(tmp_path / "again.fis")
    assert b"Name='niv\xe9'" in (tmp_path / "again.fis").read_bytes()


# --- Files written ---

def test_a_failed_write_raises_the_os_error_and_leaves_the_target(plant, tmp_path):
    folder = tmp_path / "folder.fis"
    folder.mkdir()
    (folder / "inside").write_text("kept")
    for target, error in [(folder, IsADirectoryError), (tmp_path / "no" / "m.txt", FileNotFoundError),
                          (tmp_path / "full.fis", OSError)]:
        if target.name == "full.fis":
            os.symlink("/dev/full", target)
        with pytest.raises(error) as refused:
            plant.write(target)
        assert refused.value.filename == str(target)
    assert (folder / "inside").read_text() == "kept"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["folder.fis", "full.fis"]


def test_a_write_through_a_link_replaces_the_file_it_names(plant, tmp_path):
    target = tmp_path / "target.fis"
    target.write_text("old")
    link = tmp_path / "link.fis"
    os.symlink(target.name, link)
    plant.write(link)
    assert link.is_symlink()
    assert tskfuzzy.Model.read(target).rules == plant.rules


def test_a_write_to_a_fifo_lets_other_threads_read_it_and_ctrl_c_ends_it(tmp_path):
    # In a process of its own: a write holding the GIL would never end. It
    # takes Ctrl-C as Python's default does even when started as a shell's
    # background job, which ignores SIGINT.
    os.mkfifo(tmp_path / "pipe.fis")
    script = ("import os, signal, sys, threading, tskfuzzy\n"
              "signal.signal(signal.SIGINT, signal.default_int_handler)\n"
              "m = tskfuzzy.Model.read(sys.argv[1])\n"
              "got = []\n"
              "reader = threading.Thread(target=lambda: got.append(open(sys.argv[2], 'rb').read()))\n"
              "reader.start()\n"
              "m.write(sys.argv[2])\n"
              "reader.join()\n"
              "print(got[0].splitlines()[1].decode())\n"
              "threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT)).start()\n"
              "try:\n"
              "    m.write(sys.argv[2])\n"
              "except KeyboardInterrupt:\n"
              "    print('interrupted')\n")
    done = subprocess.run([sys.executable, "-c", script, str(PLANT), str(tmp_path / "pipe.fis")],
                          capture_output=True, text=True, timeout=120)
    assert (done.stdout, done.returncode) == ("Name='plant'\ninterrupted\n", 0), done.stderr


def test_an_untested_input_is_written_as_the_toolkits_read_it(tmp_path):
    model = tskfuzzy.Model.read(DATA / "two_inputs_trimf_nomf.txt")
    model.write(tmp_path / "m.fis")
    text = (tmp_path / "m.fis").read_text()
    assert "nomf" not in text and "'constmf',[1]" in text
    points = np.random.default_rng(2).uniform([0, -1], [1, 1], (20, 2))
    np.testing.assert_allclose(tskfuzzy.Model.read(tmp_path / "m.fis").evaluate(points),
                               model.evaluate(points), rtol=1e-14)


# --- Threads and interrupts ---

def test_many_python_threads_at_once_get_the_results_of_one(tmp_path):
    rng = np.random.default_rng(21)
    text, model, ranges = random_model(rng, 3, 2, 20)
    (tmp_path / "r.fis").write_text(text)
    fis = tskfuzzy.Model.read(tmp_path / "r.fis")
    points = np.column_stack([rng.uniform(lo, hi, 3000) for lo, hi in ranges])
    expected = oracle(model, points)
    failures = []

    def run(k):
        try:
            for i in range(8):
                got = fis.evaluate(points, threads=[None, 1, 4][(k + i) % 3])
                np.testing.assert_allclose(got, expected, rtol=1e-12, atol=1e-12)
                fis.subsystem([1, 2], [1 + k % 20, 1])
                fis.linearize(points[i, :2], u=points[i, 2:])
        except Exception as e:  # noqa: BLE001 - reported below
            failures.append(e)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(12)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


class Interrupted(Exception):
    pass


def test_an_interrupt_ends_a_long_batch(tmp_path):
    rng = np.random.default_rng(5)
    text, _, _ = random_model(rng, 6, 2, 400)
    (tmp_path / "big.fis").write_text(text)
    fis = tskfuzzy.Model.read(tmp_path / "big.fis")
    points = rng.uniform(-1, 1, (200_000, 6))  # seconds of work on one thread

    def interrupted(signum, frame):
        raise Interrupted()

    previous = signal.signal(signal.SIGINT, interrupted)
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    try:
        timer.start()
        with pytest.raises(Interrupted):
            fis.evaluate(points, threads=1)
    finally:
        timer.cancel()
        signal.signal(signal.SIGINT, previous)
    assert fis.evaluate(points[:3]).shape == (3, 2)
