# SPDX-License-Identifier: MIT
octave-cli --eval "read_sample('sample.txt')"
