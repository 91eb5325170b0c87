# SPDX-License-Identifier: MIT
import sys

import matplotlib

matplotlib.use("Agg")  # draw into a file, no window
import matplotlib.pyplot as plt  # noqa: E402

from quor_ascii_image import read_ascii_image  # noqa: E402

# x, y and height from each of 40 x 30 data lines, x running fastest
values = read_ascii_image("examples/rings.txt", (1, 1, 1), (40, 30))
height = values[2].reshape(30, 40)  # plane 2 as an image: one row per y
plt.imshow(height, origin="lower", cmap="viridis")
plt.colorbar(label="height")
plt.title("examples/rings.txt, plane 2")
plt.savefig(sys.argv[1] if len(sys.argv) > 1 else "plane.png", dpi=60)
