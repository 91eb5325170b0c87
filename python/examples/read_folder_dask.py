# SPDX-License-Identifier: MIT
"""Reads a folder of ASCII images of one shape as one dask array of shape
(files, fields, lines), one file per task, on a local cluster of worker
processes: python3 read_folder_dask.py FOLDER"""
import pathlib
import sys

import dask
import dask.array
from dask.distributed import Client, LocalCluster

from quor_ascii_image import inspect, read_ascii_image


def read_folder(folder):
    paths = sorted(pathlib.Path(folder).glob("*.txt"))
    info = inspect(paths[0])  # the counts of every file
    if not info.reads_all:  # no counts read every number: say which line to mend
        raise ValueError("%s: %s" % (paths[0], info.why_not_all()))
    counts = (info.fields_per_line, info.data_line_count)
    read = dask.delayed(read_ascii_image, pure=True)
    images = [dask.array.from_delayed(read(str(path), *counts), info.shape, dtype="float64") for path in paths]
    return dask.array.stack(images)


if __name__ == "__main__":
    with LocalCluster(n_workers=4, threads_per_worker=1) as cluster, Client(cluster):
        images = read_folder(sys.argv[1])
        print(images.shape, "mean of each field:", images.mean(axis=(0, 2)).compute())
