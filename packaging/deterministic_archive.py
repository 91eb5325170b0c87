# SPDX-License-Identifier: MIT
"""Archives whose bytes depend only on the files' names, contents and
executable bits: entries sorted by name, every time SOURCE_DATE_EPOCH, owner
and group 0, modes 755 or 644, and a gzip header with no name and no time.

    python3 deterministic_archive.py tar.gz|zip ARCHIVE PARENT FOLDER

ARCHIVE holds PARENT/FOLDER with FOLDER as its one top folder.
"""

import gzip
import os
import stat
import sys
import tarfile
import time
import zipfile


def entries(parent, folder):
    """(path in the archive, path on disk) of FOLDER and all below it, sorted."""
    found = [(folder, os.path.join(parent, folder))]
    for root, dirs, files in os.walk(os.path.join(parent, folder)):
        dirs.sort()
        inside = os.path.relpath(root, parent).replace(os.sep, "/")
        for name in sorted(dirs + files):
            found.append((inside + "/" + name, os.path.join(root, name)))
    return sorted(found)


def mode_of(status):
    """755 for folders and programs, 644 for any other file."""
    executable = stat.S_ISDIR(status.st_mode) or status.st_mode & 0o111
    return 0o755 if executable else 0o644


def write_tar_gz(archive, parent, folder, epoch):
    with open(archive, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0) as packed:
        with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as tar:
            for name, path in entries(parent, folder):
                info = tar.gettarinfo(path, arcname=name)
                info.mtime = epoch
                info.uid = info.gid = 0
                info.uname = info.gname = ""
                if not info.issym():
                    info.mode = mode_of(os.lstat(path))
                if info.isreg():
                    with open(path, "rb") as content:
                        tar.addfile(info, content)
                else:
                    tar.addfile(info)


def write_zip(archive, parent, folder, epoch):
    # Zip times are local calendar times from 1980 on; UTC is the one that
    # is the same on every machine.
    date_time = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(archive, "w") as zipped:
        for name, path in entries(parent, folder):
            status = os.lstat(path)
            if stat.S_ISLNK(status.st_mode):
                sys.exit("a zip holds no symbolic link: " + path)
            folder_entry = stat.S_ISDIR(status.st_mode)
            info = zipfile.ZipInfo(name + "/" if folder_entry else name, date_time)
            info.create_system = 3  # Unix, whose mode bits follow
            info.external_attr = ((stat.S_IFDIR if folder_entry else stat.S_IFREG) | mode_of(status)) << 16
            if folder_entry:
                info.external_attr |= 0x10  # the MS-DOS folder bit
                zipped.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as content:
                    zipped.writestr(info, content.read(), compresslevel=9)


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("tar.gz", "zip"):
        sys.exit(__doc__)
    kind, archive, parent, folder = sys.argv[1:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    (write_tar_gz if kind == "tar.gz" else write_zip)(archive, parent, folder, epoch)


if __name__ == "__main__":
    main()
