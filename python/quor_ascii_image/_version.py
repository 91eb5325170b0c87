# SPDX-License-Identifier: MIT
"""The package's version, which is the C library's.

In a source checkout it is read from the version macros of the public header,
include/quor_ascii_image.h, the one place the version is written. A built
package (wheel, install) carries this file rewritten by setup.py with the
version as a plain string.
"""

import pathlib
import re

_HEADER = pathlib.Path(__file__).resolve().parent.parent.parent / "include" / "quor_ascii_image.h"


def _version_from_header(header: pathlib.Path) -> str:
    try:
        text = header.read_text(encoding="ascii")
    except OSError as error:
        raise ImportError(
            "quor_ascii_image: no version: this copy of the package is neither built (setup.py writes the "
            "version in) nor inside a source checkout with %s" % header
        ) from error
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH"):
        match = re.search(r"^#define QUOR_ASCII_IMAGE_VERSION_%s (\d+)$" % part, text, re.MULTILINE)
        if match is None:
            raise ImportError("quor_ascii_image: %s defines no QUOR_ASCII_IMAGE_VERSION_%s" % (header, part))
        parts.append(match.group(1))
    return ".".join(parts)


__version__ = _version_from_header(_HEADER)
