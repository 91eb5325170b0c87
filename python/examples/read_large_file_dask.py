# SPDX-License-Identifier: MIT
"""Reads one large ASCII image as one dask array of shape (fields, lines), a
block of lines per task, on a local cluster of worker processes, and checks
it against one read: python3 read_large_file_dask.py FILE"""
import sys

from dask.distributed import Client, LocalCluster

from quor_ascii_image import inspect, read_ascii_image
from quor_ascii_image.dask import read_dask_array

if __name__ == "__main__":
    path = sys.argv[1]
    info = inspect(path)  # the counts, as for a folder
    if not info.reads_all:
        raise ValueError("%s: %s" % (path, info.why_not_all()))
    with LocalCluster(n_workers=4, threads_per_worker=1) as cluster, Client(cluster):
        planes = read_dask_array(path, info.fields_per_line, info.data_line_count, lines_per_block=1_000_000)
        print(planes.shape, planes.numblocks, "mean of each field:", planes.mean(axis=1).compute())
        same = planes.compute().tobytes() == read_ascii_image(path, threads=1).tobytes()
        print("the same bits as one read:", same)
