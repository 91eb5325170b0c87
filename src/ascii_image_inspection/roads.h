// SPDX-License-Identifier: MIT
// The two roads of a data line into the tallies. The word road takes a run
// of whole lines from the masks of its 64-byte words (the reader's field
// index and the batch kernels' text masks) and adds a word whose lines are
// like the ones before it at once; the line road takes each line on its
// own. Both find the same facts, which the tests hold them to.
#ifndef QUOR_ASCII_IMAGE_INSPECTION_ROADS_H
#define QUOR_ASCII_IMAGE_INSPECTION_ROADS_H

#include "tallies.h"
#include "text/line_reader.h"

namespace quor::inspection {

// The data lines of a run of whole lines, [begin, end), from its masks;
// false where they do not describe it (a tab, or a zero byte, which hides
// the rest of its line): then nothing is added.
bool inspect_indexed(inspector *state, const unsigned char *begin, const unsigned char *end,
                     const unsigned char *readable);

// The same run line by line.
void inspect_lines(inspector *state, const line_reader &reader, const unsigned char *begin, const unsigned char *end);

// A line that read_line yields: a header line, or a data line that is not
// part of a run of whole lines in the block.
void inspect_line(inspector *state, const line_reader &reader, const line_view &line);

} // namespace quor::inspection

#endif
