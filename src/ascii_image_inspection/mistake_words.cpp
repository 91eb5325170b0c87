// SPDX-License-Identifier: MIT
// The words of each kind of likely mistake: its name (the JSON key), what
// it does to a read, and what to change in the file. The tool, the Python
// package and every host show these, so one text serves them all.
#include "quor_ascii_image_inspection.h"

namespace {

// The three texts of one kind of mistake. They point at string literals, which last as long as the
// program: a caller may keep the pointers and must not free them.
struct mistake_words {
    const char *name;
    // Written as a phrase, in lower case and without a final full stop, so that whoever shows it
    // can set it into a sentence or after a label; `fix` is worded the same way.
    const char *explanation;
    const char *fix;
};

// Indexed by kind; entry 0 is no kind.
constexpr mistake_words k_words[] = {
    {"", "", ""},
    {"tab", "a tab inside a field: the tab is no delimiter, so \"1<TAB>2\" reads as the one number 1",
     "replace each tab with a space"},
    {"decimal_comma", "a decimal comma: the comma is a delimiter, so \"1,5\" reads as the two numbers 1 and 5",
     "use a point for decimals (1.5)"},
    {"unmarked_header",
     "a header line without '#' or '*', or a blank line, before the data: a read takes it as a data line, the first",
     "mark the line with '#' at its start, or remove it if it is blank"},
    {"carriage_return", "a carriage return not before a line feed: it ends no line",
     "end every line with a line feed (or carriage return and line feed)"},
    {"end_of_file_byte", "a byte 0x1A ends the input here: nothing after it is read", "remove the byte 0x1A"},
    {"zero_byte", "a zero byte hides the rest of its line", "remove the zero byte"},
    {"cut_line", "a line longer than 4095 bytes is cut there: its rest reads as a line of its own",
     "break the line into lines of at most 4095 bytes"},
    {"trailing_lines", "lines after the last data line hold no number: they are not counted",
     "nothing, or remove them"},
    {"byte_order_mark", "a UTF-8 byte-order mark before the first data line: its first field holds no number",
     "save the file without a byte-order mark"},
    {"line_without_number",
     "a blank line or a line of text among the data lines: a read takes it as a data line like any other",
     "remove the line ('#' marks a header line only before the first data line)"},
    {"few_fields",
     "a data line with fewer fields than the other lines need: a read with enough fields for "
     "the others fails on it",
     "give every data line the same fields, or split the file where the count changes"},
    {"input_limit", "a pipe or device went on past the input limit: only its first 256 MiB were inspected",
     "inspect a regular file"},
    {"empty_cell",
     "an empty cell (\",,\", \", ,\" or a \",\" that starts the line): no field stands for it, so every number "
     "after it moves one field to the left",
     "write nan in each empty cell"},
    {"text_after_number",
     "text after a number in a field (a date, hex, a unit, a Fortran 'D' exponent): a read takes the field's "
     "leading number alone",
     "write each cell as one plain decimal number, or split the text into fields of its own"},
    {"not_text", "not a text file: its bytes are those of a compressed or binary format, not of numbers",
     "decompress or convert the file to text first"},
};

// Taken from the table, entry 0 included: 16 rows make 15 the last valid kind. A row added at the
// end widens the range by itself, while one put in between shifts the texts of every kind after
// it.
constexpr int32_t k_kind_count = static_cast<int32_t>(sizeof k_words / sizeof k_words[0]);

// Brings any int32_t to a row of the table, so the three functions below need no check of their
// own. Kind 2 gives the decimal_comma row; -1 and 16 both fall back to entry 0. The type is
// signed, so the lower bound is needed as much as the upper one.
const mistake_words &words_of(int32_t kind) { return k_words[kind > 0 && kind < k_kind_count ? kind : 0]; }

} // namespace

extern "C" {

// Does not return null: a kind outside the table gets the name in entry 0.
const char *QUOR_ASCII_IMAGE_CALL ascii_image_mistake_name(int32_t kind) { return words_of(kind).name; }

// Some of these texts hold double quotes, as the one for kind 2 does around its example, so a
// caller that puts them into JSON or another quoted form has to escape them.
const char *QUOR_ASCII_IMAGE_CALL ascii_image_mistake_explanation(int32_t kind) { return words_of(kind).explanation; }

// Comes from the same row as the name and the explanation of that kind, so the three agree for any
// value, a kind out of range included.
const char *QUOR_ASCII_IMAGE_CALL ascii_image_mistake_fix(int32_t kind) { return words_of(kind).fix; }

} // extern "C"
