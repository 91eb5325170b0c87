// SPDX-License-Identifier: MIT
// The data lines of an image into the caller's planes: lines read in turn,
// and runs of whole lines read in batches by the batch kernels where the
// processor has them.
#include "lines/data_lines.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/bit_scan.h"
#include "base/inline_hints.h"
#include "kernel/batch_kernel_sets.h"
#include "number/convert_field.h"
#include "number/power_of_five_table.h"
#include "platform/address_space.h"
#include "quor_ascii_image.h"
#include "text/field_index.h"
#include "text/field_splitter.h"
#include "text/header_line.h"

namespace quor {

slot_layout make_slot_layout(double *values, std::int64_t fields_per_line, std::int64_t data_line_count,
                             double *scratch) {
    // The caller's array holds fields_per_line * data_line_count doubles, both
    // within 32 bits. Beyond them the caller has miscounted (in 32 bits it
    // would have a wrapped, smaller count), and counts that would carry the
    // array past the end of the address space it starts in cannot describe a
    // real array: then nothing is stored.
    const bool in_range = fields_per_line <= INT32_MAX && data_line_count <= INT32_MAX;
    const bool addressable = in_range && values != nullptr &&
                             could_be_array(values, static_cast<std::uint64_t>(fields_per_line) *
                                                        static_cast<std::uint64_t>(data_line_count));
    if (!addressable) {
        return slot_layout{scratch, 0, 0};
    }
    return slot_layout{values, 1, static_cast<std::ptrdiff_t>(data_line_count)};
}

namespace {

// The zero bytes after the block and after a copied line leave every field
// room for the sign and the whole window the conversion may read.
static_assert(k_padding >= k_field_reach);

// Converts fields 0 .. fields_per_line - 1 of the line at `line_begin`.
// Returns where the scan stopped (at the line's end byte, or at the end of
// the last field taken), or nullptr when a field before the last is missing.
// The conversion may read ahead up to `padded_end`, beyond the fields' ends.
//
// A zero byte where a field would start leaves no field. A line feed there
// is a field without a number (the line ended with a delimiter); right after
// a field it ends the line.
QUOR_ALWAYS_INLINE const unsigned char *convert_data_line(const unsigned char *line_begin,
                                                          const unsigned char *padded_end, std::int64_t fields_per_line,
                                                          double *line_slot, std::ptrdiff_t field_stride) {
    const unsigned char *p = skip_delimiters(line_begin);
    for (std::int64_t j = 0;;) {
        if (*p == 0) {
            return j == fields_per_line - 1 ? p : nullptr;
        }
        // Indexed rather than stepped: a pointer stepped past the last field
        // of a line other than the first would point beyond the array.
        p = convert_padded_field<true>(p, padded_end, line_slot + j * field_stride).number_end;
        if (++j == fields_per_line) {
            return skip_field_rest(p);
        }
        // Mostly the number ends at the field's end, its delimiter.
        if (has_class(*p, k_delimiter)) {
            p = skip_delimiters(p + 1);
            continue;
        }
        p = skip_field_rest(p);
        if (*p == '\n') {
            return j == fields_per_line - 1 ? p : nullptr;
        }
        p = *p == 0 ? p : skip_delimiters(p + 1);
    }
}

// Just past the line feed of a line in the block whose fields were taken,
// the scan of which stopped at `stop`: usually at the line feed itself; short
// of it when the line holds more fields than were taken, or a zero byte.
const unsigned char *end_of_taken_line(const unsigned char *stop, const unsigned char *whole_lines) {
    if (*stop == '\n') {
        return stop + 1;
    }
    const void *line_feed = std::memchr(stop, '\n', static_cast<std::size_t>(whole_lines - stop));
    return static_cast<const unsigned char *>(line_feed) + 1;
}

// The same, for a line read alone (the first, and those that come through
// read_line): out of line, so that the loop over whole lines alone holds the
// conversion's code.
QUOR_NEVER_INLINE bool convert_line_alone(const line_reader *reader, const line_view &line,
                                          std::int64_t fields_per_line, double *line_slot,
                                          std::ptrdiff_t field_stride) {
    return convert_data_line(line.begin, padded_end(reader, line), fields_per_line, line_slot, field_stride) != nullptr;
}

// Converts the fields of the lines of a run of whole lines in the block,
// from reader->next up to `whole`, or until `*taken` reaches
// `data_line_count`; each line's slots start `line_stride` after the last
// line's, the first at `*line_slot`. The loop keeps its state in locals and
// leaves the reader past the lines taken. Returns false when a line misses a
// field.
QUOR_NEVER_INLINE bool convert_lines_in_turn(line_reader *reader, const unsigned char *whole,
                                             std::int64_t fields_per_line, std::int64_t data_line_count,
                                             const slot_layout &slots, double **line_slot, std::int64_t *taken) {
    const unsigned char *next = reader->next;
    const unsigned char *const padded_end = reader->limit + k_padding;
    double *slot = *line_slot;
    std::int64_t i = *taken;
    for (;;) {
        const unsigned char *const stop =
            convert_data_line(next, padded_end, fields_per_line, slot, slots.field_stride);
        if (stop == nullptr) {
            return false;
        }
        next = end_of_taken_line(stop, whole);
        if (++i == data_line_count || next == whole) {
            break;
        }
        slot += slots.line_stride;
    }
    reader->next = next;
    *line_slot = slot;
    *taken = i;
    return true;
}

// What the batch kernel left of fields it was given, and how many there
// were (a missing last field counted too).
struct kernel_share {
    std::size_t left;
    std::size_t fields;
};

// The line feed of the line that starts at `begin`; the run's lines are
// whole, so there is one.
QUOR_ALWAYS_INLINE std::size_t line_feed_from(const field_index &index, std::size_t begin) {
    for (std::size_t from = begin;; from += 64) {
        const std::uint64_t line_feeds = bits_from(index.line_feeds, from);
        if (line_feeds != 0) {
            return from + static_cast<std::size_t>(lowest_set_bit(line_feeds));
        }
    }
}

// The batches of the indexed reading: 32 lines, of at most this many
// fields each, valued eight lines at a time (a column of long numbers 32
// at a time). The starts of all 32 are found before the first eight are
// valued, so that the kernel's load of eight starts meets stores long done
// (a load of several stores just made waits for them to reach memory).
// (k_batch_lines and k_batch_fields: kernel/batch_kernels.h.)
inline constexpr std::size_t k_kernel_lines = 8;

// The powers of five as the long-number kernel takes them: the high word of
// 5^0's entry, the others two words apart.
static_assert(sizeof(power_of_five_entry) == 2 * sizeof(std::uint64_t));
constexpr const std::uint64_t *k_power_of_five_highs = &k_powers_of_five[-k_min_power_of_five].high;
static_assert(k_field_reach >= k_long_number_reach);
static_assert(k_long_number_run_lanes <= k_batch_lines && k_long_number_run_lanes % k_kernel_lines == 0);

// Where the short-number kernel left three or more of a field's eight
// lanes, the long-number kernel takes them, and the field's next
// k_short_skips eights go to it alone (a column of long numbers: it values
// short numbers too, only slower), four at a time where the batch holds
// them (store_long_number_run). Fewer lanes left, of the short-number
// kernel or of a batch's last lines, go to the field conversion, which is
// faster for them.
inline constexpr int k_short_skips = 64;

constexpr bool three_or_more(std::uint32_t lanes) {
    const std::uint32_t two_off = lanes & (lanes - 1);
    return (two_off & (two_off - 1)) != 0;
}

// The lanes of `present` valued by the kernels, the lanes left returned:
// short numbers first; where the set values long numbers too, the lanes
// that the short-number kernel leaves, and a column of long numbers
// (`short_skips`, the field's own count) straight away.
template <class kernels>
QUOR_ALWAYS_INLINE std::uint32_t store_by_kernels(const unsigned char *run, const std::uint16_t *offsets,
                                                  std::uint32_t present, double *slots, int *short_skips) {
    if constexpr (kernels::k_long_numbers) {
        if (*short_skips != 0) {
            --*short_skips;
            if (!three_or_more(present)) {
                return present;
            }
            return kernels::store_long_numbers(run, offsets, present, k_power_of_five_highs, slots);
        }
        const std::uint32_t left = kernels::store_short_numbers(run, offsets, present, slots);
        if (!three_or_more(left)) {
            return left;
        }
        *short_skips = k_short_skips;
        return kernels::store_long_numbers(run, offsets, left, k_power_of_five_highs, slots);
    } else {
        (void)short_skips;
        return kernels::store_short_numbers(run, offsets, present, slots);
    }
}

// The fields that the kernels left, lane k of `left` at run + offsets[k],
// through the field conversion.
QUOR_ALWAYS_INLINE void convert_left_lanes(const unsigned char *run, const std::uint16_t *offsets, std::uint32_t left,
                                           const unsigned char *padded_end, double *slots, kernel_share *share) {
    while (left != 0) {
        ++share->left;
        const auto lane = static_cast<std::size_t>(lowest_set_bit(left));
        left &= left - 1;
        convert_padded_field<true>(run + offsets[lane], padded_end, slots + static_cast<std::ptrdiff_t>(lane));
    }
}

// Where the fields of a batch of lines start: for field j, the offsets of
// its lines' starts in the run (16 bits, as the kernels take them). Every
// line of a batch has every field but perhaps its last (find_field_batch),
// so the lines that miss theirs are the only ones to note.
static_assert(k_run_stretches * k_stretch_size <= 65536);

struct field_batch {
    std::uint16_t offsets[k_batch_fields][k_batch_lines];
    std::uint32_t last_field_missing; // bit i: line i has no last field
    std::size_t lines;
};

// The index of a run and its current batch. They live in the line
// reader's line buffer, unused while a run of whole lines in the block is
// converted: on the stack they would add to the frame of the indexed loop,
// on which the long-number kernel's frame or the exact conversion's stands,
// and a call promises to take less than 40 KiB of stack.
struct indexed_run {
    field_index index;
    field_batch batch;
};
static_assert(sizeof(indexed_run) <= sizeof(line_reader::line_buffer));
static_assert(alignof(indexed_run) <= alignof(line_reader));

// The lines of the batch, bit i for line i, that hold field j of `fields`.
inline std::uint32_t lines_with_field(const field_batch &batch, std::size_t j, std::size_t fields) {
    const auto lines = static_cast<std::uint32_t>((std::uint64_t{1} << batch.lines) - 1);
    return j + 1 < fields ? lines : lines & ~batch.last_field_missing;
}

// Fills `batch` with the lines from offset *begin of the run on, at most
// `lines_left` of them, and moves *begin past them. Stops before a line that
// misses a field before its last, and then returns false.
QUOR_ALWAYS_INLINE bool find_field_batch(const field_index &index, std::size_t run_length, std::size_t fields,
                                         std::int64_t lines_left, std::size_t *begin, field_batch *batch) {
    std::size_t line = 0;
    std::size_t at = *begin;
    std::uint32_t last_missing = 0;
    bool complete = true;
    for (; line < k_batch_lines && static_cast<std::int64_t>(line) < lines_left && at < run_length; ++line) {
        const std::uint64_t line_feeds = bits_from(index.line_feeds, at);
        std::size_t line_feed = 0;
        std::size_t j = 0;
        if (line_feeds != 0) {
            // The line ends within 64 bytes: its starts are the bits up to
            // its line feed.
            line_feed = at + static_cast<std::size_t>(lowest_set_bit(line_feeds));
            std::uint64_t starts = bits_from(index.starts, at) & (line_feeds ^ (line_feeds - 1));
            for (; j < fields && starts != 0; ++j) {
                batch->offsets[j][line] =
                    static_cast<std::uint16_t>(at + static_cast<std::size_t>(lowest_set_bit(starts)));
                starts &= starts - 1;
            }
        } else {
            line_feed = line_feed_from(index, at);
            std::uint64_t starts = bits_from(index.starts, at);
            std::size_t base = at;
            for (; j < fields; ++j) {
                while (starts == 0 && base + 64 <= line_feed) {
                    base += 64;
                    starts = bits_from(index.starts, base);
                }
                const std::size_t start =
                    base + static_cast<std::size_t>(lowest_set_bit(starts | (std::uint64_t{1} << 63)));
                if (starts == 0 || start > line_feed) {
                    break;
                }
                starts &= starts - 1;
                batch->offsets[j][line] = static_cast<std::uint16_t>(start);
            }
        }
        if (j + 1 < fields) {
            complete = false;
            break;
        }
        last_missing |= j < fields ? 1U << line : 0;
        at = line_feed + 1;
    }
    batch->last_field_missing = last_missing;
    batch->lines = line;
    *begin = at;
    return complete;
}

// The starts and the line feeds of a batch's lines, listed in order: a
// word is listed while the count wanted is not reached, so that a list
// holds, besides that count less one, the reach of one list_bits; the
// starts' list is read as far as transpose_starts reads. A batch of more
// than four fields holds fewer lines, so that its starts are at most
// k_batch_starts: the lists lie on the stack beside the read's block, in
// the 40 KiB a call may take (tests/small_stack_test.cpp).
inline constexpr std::size_t k_batch_starts = k_batch_lines * 4;
inline constexpr std::size_t k_listed_starts = k_batch_starts + k_bit_list_reach;
inline constexpr std::size_t k_read_starts = start_list_reach(k_batch_starts);

struct batch_lists {
    std::uint16_t starts[k_listed_starts > k_read_starts ? k_listed_starts : k_read_starts];
    std::uint16_t line_feeds[k_batch_lines - 1 + k_bit_list_reach];
};

// The past-the-end start, above every offset of a run.
inline constexpr std::uint16_t k_no_start = 0xFFFF;
static_assert(k_run_stretches * k_stretch_size < k_no_start);

// find_field_batch for the common, even batch, whose lines each hold exactly
// `fields` starts (the last perhaps at the line feed: a field without a
// number): the starts of the batch listed in order are then its lines'
// starts one after the other, field j of line i the start i * fields + j,
// and the lines' structure is one test per line, that line i's line feed
// lies between its last start and the next line's first. The lists come
// from the index a word at a time (list_bits), so that no line waits for
// the line feed of the one before it. Returns false, with `batch` and
// *begin to be filled anew, where a line of the batch holds fewer or more
// starts.
template <class kernels>
QUOR_ALWAYS_INLINE bool find_even_batch(const field_index *index, std::size_t stretches, std::size_t fields,
                                        std::int64_t lines_left, std::size_t *begin, field_batch *batch) {
    const std::size_t most = k_batch_starts / fields < k_batch_lines ? k_batch_starts / fields : k_batch_lines;
    const std::size_t wanted =
        lines_left < static_cast<std::int64_t>(most) ? static_cast<std::size_t>(lines_left) : most;
    const std::size_t wanted_starts = wanted * fields + 1;
    batch_lists lists; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by list_bits
    std::size_t starts = 0;
    std::size_t line_feeds = 0;
    std::size_t w = *begin / 64;
    std::uint64_t from = ~std::uint64_t{0} << (*begin % 64);
    // The line feeds, a few a word, by the set's list_bits too: the
    // portable one for them alone gained nothing on long lines and lost on
    // short ones.
    for (; line_feeds < wanted && starts < wanted_starts && w < stretches; ++w) {
        const auto base = static_cast<std::uint16_t>(64 * w);
        starts += kernels::list_bits(index->starts[w] & from, base, lists.starts + starts);
        line_feeds += kernels::list_bits(index->line_feeds[w] & from, base, lists.line_feeds + line_feeds);
        from = ~std::uint64_t{0};
    }
    const std::size_t lines = line_feeds < wanted ? line_feeds : wanted;
    // A start not listed lies past every listed line feed.
    for (std::size_t k = starts; k <= lines * fields; ++k) {
        lists.starts[k] = k_no_start;
    }
    if (lines == 0 || !kernels::transpose_starts(lists.starts, lists.line_feeds, fields, lines, batch->offsets)) {
        return false;
    }
    batch->last_field_missing = 0;
    batch->lines = lines;
    *begin = static_cast<std::size_t>(lists.line_feeds[lines - 1]) + 1;
    return true;
}

// find_even_batch as a task of its own, compiled per set
// (batch_kernel_sets.h) and called rather than inlined: its lists take the
// stack only while it runs, not while a field's conversion goes down to the
// exact path.
struct even_batch {
    template <class kernels, class... types> QUOR_ALWAYS_INLINE static bool with(types... arguments) {
        return find_even_batch<kernels>(arguments...);
    }
};

// The next batch: listed where the set lists batches and the batch's lines
// are even, else found line by line.
template <class kernels>
QUOR_ALWAYS_INLINE bool find_next_batch(const field_index &index, std::size_t run_length, std::size_t fields,
                                        std::int64_t lines_left, std::size_t *begin, field_batch *batch) {
    if constexpr (kernels::k_listed_batches) {
        const std::size_t stretches = (run_length + k_stretch_size - 1) / k_stretch_size;
        if (kernels::template run<even_batch>(&index, stretches, fields, lines_left, begin, batch)) {
            return true;
        }
    }
    return find_field_batch(index, run_length, fields, lines_left, begin, batch);
}

// What the indexed reading carries from run to run: where the read stands,
// as convert_lines_in_turn moves it on, and what the kernels have done.
struct indexed_state {
    double *line_slot;               // the slots of the last line taken
    std::int64_t taken;              // the lines taken
    kernel_share share;              // the fields the kernels took and left
    int short_skips[k_batch_fields]; // each field's eights left to the long-number kernel alone
};

// The run of lines being read, and the end of the padding after it.
struct run_bytes {
    const unsigned char *begin;
    const unsigned char *padded_end;
};

// Field j of a batch's lines, those of `holding`, into its plane from
// plane_slot on: by the kernels, eight lines at a time, or where the set
// values long numbers and the field is a column of them, a run of lines at
// a time; what the kernels leave, by the field conversion.
template <class kernels>
QUOR_ALWAYS_INLINE void store_batch_field(const run_bytes &bytes, const field_batch &batch, std::size_t j,
                                          std::uint32_t holding, double *plane_slot, indexed_state *state) {
    const unsigned char *const run = bytes.begin;
    int *const short_skips = &state->short_skips[j];
    std::size_t first = 0;
    if constexpr (kernels::k_long_numbers) {
        // A column of long numbers, a whole run of lines at once where they
        // fill its last eight at least in part.
        for (;
             first + k_long_number_run_lanes - k_kernel_lines < batch.lines && *short_skips >= k_long_number_run_eights;
             first += k_long_number_run_lanes) {
            *short_skips -= k_long_number_run_eights;
            const std::uint32_t left =
                kernels::store_long_number_run(run, batch.offsets[j] + first, holding >> first, k_power_of_five_highs,
                                               plane_slot + static_cast<std::ptrdiff_t>(first));
            convert_left_lanes(run, batch.offsets[j] + first, left, bytes.padded_end,
                               plane_slot + static_cast<std::ptrdiff_t>(first), &state->share);
        }
    }
    for (; first < batch.lines; first += k_kernel_lines) {
        const std::uint32_t present = (holding >> first) & 0xFFU;
        const std::uint32_t left = store_by_kernels<kernels>(
            run, batch.offsets[j] + first, present, plane_slot + static_cast<std::ptrdiff_t>(first), short_skips);
        convert_left_lanes(run, batch.offsets[j] + first, left, bytes.padded_end,
                           plane_slot + static_cast<std::ptrdiff_t>(first), &state->share);
    }
}

// Converts the fields of the run's lines as convert_lines_in_turn does, in
// batches of eight lines whose fields' starts come from the run's field
// index (text/field_index.h): no number waits for the end of the one
// before it, and each field of the eight lines is valued at once
// (kernel/batch_kernels.h), the short plain numbers among them;
// the others go through the field conversion. A run that holds a zero
// byte, and a line that misses a field, go to convert_lines_in_turn.
// Written once for every batch kernel set, and compiled once for each
// (indexed_lines, kernel/batch_kernel_sets.h).
template <class kernels>
QUOR_ALWAYS_INLINE bool convert_indexed_lines(line_reader *reader, const unsigned char *whole,
                                              std::int64_t fields_per_line, std::int64_t data_line_count,
                                              const slot_layout &slots, indexed_state *state) {
    const unsigned char *const run = reader->next;
    indexed_run &scratch = *new (reader->line_buffer) indexed_run;
    const field_index &index = scratch.index;
    if (!find_field_index(run, whole, &scratch.index, kernels::classify_stretch)) {
        return convert_lines_in_turn(reader, whole, fields_per_line, data_line_count, slots, &state->line_slot,
                                     &state->taken);
    }
    const run_bytes bytes{run, reader->limit + k_padding};
    const auto run_length = static_cast<std::size_t>(whole - run);
    const auto fields = static_cast<std::size_t>(fields_per_line);
    double *slot = state->line_slot;
    std::int64_t i = state->taken;
    std::size_t begin = 0;
    for (;;) {
        field_batch &batch = scratch.batch;
        const bool complete = find_next_batch<kernels>(index, run_length, fields, data_line_count - i, &begin, &batch);
        for (std::size_t j = 0; j < fields; ++j) {
            state->share.fields += batch.lines;
            store_batch_field<kernels>(bytes, batch, j, lines_with_field(batch, j, fields),
                                       slot + static_cast<std::ptrdiff_t>(j) * slots.field_stride, state);
        }
        i += static_cast<std::int64_t>(batch.lines);
        slot += static_cast<std::ptrdiff_t>(batch.lines);
        if (!complete) {
            // The line that misses a field is read in turn, which stores its
            // fields up to the gap and ends the read.
            reader->next = run + begin;
            state->line_slot = slot;
            state->taken = i;
            return convert_lines_in_turn(reader, whole, fields_per_line, data_line_count, slots, &state->line_slot,
                                         &state->taken);
        }
        if (i == data_line_count || begin == run_length) {
            break;
        }
    }
    reader->next = run + begin;
    // The slots of the last line taken, as convert_lines_in_turn leaves them.
    state->line_slot = slot - 1;
    state->taken = i;
    return true;
}

// convert_indexed_lines as the task that batch_kernel_sets.h compiles per set.
struct indexed_lines {
    template <class kernels, class... types> QUOR_ALWAYS_INLINE static bool with(types... arguments) {
        return convert_indexed_lines<kernels>(arguments...);
    }
};

// How a read converts its runs of whole lines: in turn, or indexed where
// the build has batch kernels to choose at run time and the processor has
// them (kernel/batch_kernel_sets.h). Which set it has is asked once per
// read, after its first runs (read_image.h), so that a small file never
// pays for the question. Where the kernel valued less than half of the last
// k_share_sample fields or more (long numbers), the next k_runs_in_turn
// runs are read faster in turn; then the read tries the index again, to
// follow what the file holds. The sample spans runs: the few lines of a run
// at a block's end say little.
struct run_conversion {
    int runs_before_choice;
    batch_kernel_choice kernels;
    int runs_in_turn;
    // The kernels' share is sampled over runs, and each field's count of
    // eights left to the long-number kernel alone kept from run to run.
    indexed_state indexed;
};

inline constexpr std::size_t k_share_sample = 256;
inline constexpr int k_runs_in_turn = 256;

bool convert_whole_lines(line_reader *reader, const unsigned char *whole, std::int64_t fields_per_line,
                         std::int64_t data_line_count, const slot_layout &slots, double **line_slot,
                         std::int64_t *taken, run_conversion *conversion) {
    if constexpr (!k_run_time_batch_kernels_compiled) {
        return convert_lines_in_turn(reader, whole, fields_per_line, data_line_count, slots, line_slot, taken);
    }
    if (conversion->runs_before_choice > 0 && --conversion->runs_before_choice == 0) {
        const bool batches = slots.line_stride == 1 && fields_per_line <= static_cast<std::int64_t>(k_batch_fields);
        conversion->kernels = batches ? choose_batch_kernels() : batch_kernel_choice::none;
    }
    if (conversion->kernels != batch_kernel_choice::none) {
        if (conversion->runs_in_turn > 0) {
            --conversion->runs_in_turn;
        } else {
            indexed_state &state = conversion->indexed;
            state.line_slot = *line_slot;
            state.taken = *taken;
            const bool complete = run_with_batch_kernels<indexed_lines>(
                conversion->kernels, reader, whole, fields_per_line, data_line_count, slots, &state);
            *line_slot = state.line_slot;
            *taken = state.taken;
            kernel_share &sample = state.share;
            if (sample.fields >= k_share_sample) {
                conversion->runs_in_turn = sample.left * 2 > sample.fields ? k_runs_in_turn : 0;
                sample = kernel_share{0, 0};
            }
            return complete;
        }
    }
    return convert_lines_in_turn(reader, whole, fields_per_line, data_line_count, slots, line_slot, taken);
}

} // namespace

// Reads the data lines and converts their fields; line 0 is `first_line`,
// already read. A line wholly inside the block is split in place without a
// search for its line feed first: the split finds it. The others come through
// read_line.
std::int32_t read_data_lines(line_reader *reader, const line_view &first_line, std::int64_t fields_per_line,
                             std::int64_t data_line_count, const slot_layout &slots, int runs_before_kernel_choice) {
    double *line_slot = slots.first_slot;
    run_conversion conversion{runs_before_kernel_choice, batch_kernel_choice::none, 0, {nullptr, 0, {0, 0}, {}}};
    if (!convert_line_alone(reader, first_line, fields_per_line, line_slot, slots.field_stride)) {
        return ASCII_IMAGE_MISSING_FIELD;
    }
    for (std::int64_t i = 1; i < data_line_count;) {
        line_slot += slots.line_stride;
        const unsigned char *const whole = whole_lines_end(reader);
        if (reader->next < whole) {
            if (!convert_whole_lines(reader, whole, fields_per_line, data_line_count, slots, &line_slot, &i,
                                     &conversion)) {
                return ASCII_IMAGE_MISSING_FIELD;
            }
            continue;
        }
        line_view line{};
        if (!read_line(reader, &line)) {
            return ASCII_IMAGE_SHORT_FILE;
        }
        if (!convert_line_alone(reader, line, fields_per_line, line_slot, slots.field_stride)) {
            return ASCII_IMAGE_MISSING_FIELD;
        }
        ++i;
    }
    return ASCII_IMAGE_OK;
}

std::int32_t read_open_image(line_reader *reader, std::int64_t fields_per_line, std::int64_t data_line_count,
                             double *values, int runs_before_kernel_choice) {
    line_view line{};
    do {
        if (!read_line(reader, &line)) {
            return ASCII_IMAGE_NO_DATA_LINE;
        }
    } while (is_header_line(line));
    if (data_line_count <= 0) {
        return ASCII_IMAGE_OK;
    }
    if (fields_per_line <= 0) {
        for (std::int64_t i = 1; i < data_line_count; ++i) {
            if (!read_line(reader, &line)) {
                return ASCII_IMAGE_SHORT_FILE;
            }
        }
        return ASCII_IMAGE_OK;
    }
    double scratch = 0;
    const slot_layout slots = make_slot_layout(values, fields_per_line, data_line_count, &scratch);
    return read_data_lines(reader, line, fields_per_line, data_line_count, slots, runs_before_kernel_choice);
}

} // namespace quor
