"""First-order Takagi-Sugeno-Kang fuzzy models, with NumPy arrays in and out.

    >>> import tskfuzzy
    >>> m = tskfuzzy.Model.read("examples/plant.fis")
    >>> r = m.subsystem([1, 1, 2], [1, 2, 1])    # rules 1, 2 of output 1, rule 1 of output 2
    >>> y = r.evaluate([[0.2, 0.4]])             # N x n in, N x m out

Model.read takes a .fis file (normalised as the fuzzy toolkits write it; each
change is a ModelWarning) or a .txt model file; a file that cannot be opened
raises the OSError of the cause, one that holds no model ValueError.
Selections that subsystem's checks refuse raise SelectionError, whose message
is subsystem's report.
"""

from ._tskfuzzy import Model, ModelWarning, SelectionError, __version__, fit, generate

__all__ = ["Model", "ModelWarning", "SelectionError", "TSKRegressor", "__version__", "fit",
           "generate"]


def _model_from_bytes(data):
    """Model.from_bytes by a name that pickle can keep: a pickled Model is
    this call on the model's bytes."""
    return Model.from_bytes(data)


def __getattr__(name):
    # TSKRegressor needs scikit-learn, which the rest of the module does not:
    # it is imported on first use.
    if name == "TSKRegressor":
        from .regressor import TSKRegressor

        return TSKRegressor
    raise AttributeError("module 'tskfuzzy' has no attribute '%s'" % name)
