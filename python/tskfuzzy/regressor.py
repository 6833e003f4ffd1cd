"""TSKRegressor: tskfuzzy.fit as a scikit-learn estimator, for pipelines,
cross-validation and grid searches. Needs scikit-learn (Debian
python3-sklearn); the rest of tskfuzzy does not."""

import numpy as np
from sklearn.base import BaseEstimator, RegressorMixin
from sklearn.utils.validation import check_is_fitted

from ._tskfuzzy import fit as _fit


class TSKRegressor(RegressorMixin, BaseEstimator):
    """A first-order TSK fuzzy model identified from data by tskfuzzy.fit.

    The parameters are fit's options (see help(tskfuzzy.fit)). fit(X, y)
    sets model_ (a tskfuzzy.Model), history_ (fit's history) and
    n_features_in_; y may have several columns (one model of several
    outputs). Inputs that are constant in X are left out of the model (a
    partition of one value cannot be made); predict uses the others.
    """

    def __init__(self, structure="auto", functions=2, type="bellmf", radius=0.5,
                 clusters=4, exponent=2.0, shared=True, least_squares="global",
                 ridge=0.0, tuning="lm", epochs=100, step=0.01, patience=20,
                 threads=0, seed=1):
        self.structure = structure
        self.functions = functions
        self.type = type
        self.radius = radius
        self.clusters = clusters
        self.exponent = exponent
        self.shared = shared
        self.least_squares = least_squares
        self.ridge = ridge
        self.tuning = tuning
        self.epochs = epochs
        self.step = step
        self.patience = patience
        self.threads = threads
        self.seed = seed

    def _more_tags(self):
        return {"multioutput": True}

    def fit(self, X, y):
        X, y = self._validate_data(X, y, multi_output=True, y_numeric=True, dtype=np.float64)
        varying = np.ptp(X, axis=0) > 0
        if X.shape[0] < 2:
            raise ValueError("TSKRegressor needs at least 2 samples; got n_samples = %d" % X.shape[0])
        self.inputs_ = np.flatnonzero(varying)
        self._one_output = y.ndim == 1
        options = {k: v for k, v in self.get_params().items()}
        functions = options["functions"]
        if np.ndim(functions) == 1:
            options["functions"] = [functions[k] for k in self.inputs_]
        if self.inputs_.size == 0:
            # No input varies: the model is the mean.
            self.mean_ = np.mean(y, axis=0)
            self.model_ = None
            self.history_ = None
            return self
        self.model_, self.history_ = _fit(X[:, self.inputs_], y, **options)
        return self

    def predict(self, X):
        check_is_fitted(self, "inputs_")
        X = self._validate_data(X, reset=False, dtype=np.float64)
        if self.model_ is None:
            out = np.tile(self.mean_, (X.shape[0], 1)) if np.ndim(self.mean_) else \
                np.full(X.shape[0], float(self.mean_))
            return out
        y = self.model_.evaluate(np.ascontiguousarray(X[:, self.inputs_]))
        return y[:, 0] if self._one_output else y
