"""Evaluation over many points, split by rows with Dask: each block of a
dask.array of points goes through Model.evaluate, which releases the GIL, so
the blocks run in parallel on Dask's threads (or on a cluster's workers).

    python3 examples/dask_evaluate.py          (from the repository's root)
"""

from pathlib import Path

import dask.array as da
import numpy as np

import tskfuzzy

model = tskfuzzy.Model.read(Path(__file__).resolve().parent / "greenhouse.fis")
lo, hi = np.array(model.input_ranges).T
points = da.random.RandomState(0).uniform(lo, hi, size=(200_000, model.inputs),
                                          chunks=(25_000, model.inputs))
outputs = points.map_blocks(lambda block: model.evaluate(block, threads=1),
                            chunks=(25_000, model.outputs), dtype=float)
result = outputs.compute()

# The same as one call on all the points.
assert np.array_equal(result, model.evaluate(points.compute()))
print(f"{result.shape[0]} points in {points.numblocks[0]} blocks; "
      f"mean outputs {np.round(result.mean(axis=0), 4).tolist()}")
