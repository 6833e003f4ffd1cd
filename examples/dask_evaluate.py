"""Evaluation over many points, split by rows with Dask: each block of a
dask.array of points goes through Model.evaluate. On Dask's threads the
blocks run in parallel because evaluate releases the GIL; on dask.distributed
each worker process gets the model pickled (bit for bit) with the task.

    python3 examples/dask_evaluate.py                  Dask's threads
    python3 examples/dask_evaluate.py processes        worker processes on this machine
    python3 examples/dask_evaluate.py tcp://HOST:8786  a cluster's scheduler

For a cluster, start `dask scheduler` on one machine and `dask worker
tcp://HOST:8786` on each of the others (each with tskfuzzy installed); the
code is the same as for the processes of one machine.
"""

import sys
from pathlib import Path

import dask.array as da
import numpy as np

import tskfuzzy


def evaluate_in_blocks(model, points):
    return points.map_blocks(lambda block: model.evaluate(block, threads=1),
                             chunks=(points.chunks[0], model.outputs), dtype=float)


def main(where):
    model = tskfuzzy.Model.read(Path(__file__).resolve().parent / "greenhouse.fis")
    lo, hi = np.array(model.input_ranges).T
    points = da.random.RandomState(0).uniform(lo, hi, size=(200_000, model.inputs),
                                              chunks=(25_000, model.inputs))
    outputs = evaluate_in_blocks(model, points)
    if where == "threads":
        result = outputs.compute(scheduler="threads")
    else:
        from dask.distributed import Client, LocalCluster

        if where == "processes":
            cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   dashboard_address=None)
        else:
            cluster = where  # a scheduler's address
        with Client(cluster) as client:
            result = client.compute(outputs).result()
        if where == "processes":
            cluster.close()

    # The same as one call on all the points.
    assert np.array_equal(result, model.evaluate(points.compute()))
    print(f"{result.shape[0]} points in {points.numblocks[0]} blocks on {where}; "
          f"mean outputs {np.round(result.mean(axis=0), 4).tolist()}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "threads")
