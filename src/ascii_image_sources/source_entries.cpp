// SPDX-License-Identifier: MIT
// The exported calls of the sources library: a file, a buffer or a
// caller's read function opened as a raw source, its content decoded
// (decoded_source.h), then read, inspected or checked by the reader's and
// the inspection's own code over that content.
#include "quor_ascii_image_sources.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decoded_source.h"
#include "image_inspection.h"
#include "inspection_hand_out.h"
#include "platform/file_source.h"
#include "read_image.h"
#include "stream_format.h"

// Each exported call wraps its input in a raw_input, a byte source with its end and failure rules,
// and passes that to one of three workers: read_content, inspect_content or locate_in_content.
// These open a decoded_source on their own stack, let the reader or the inspection pull content
// through it, close it, and only then ask damage_status what ended the content. Inputs live in the
// exported call's or with_file's frame and are reached by pointer, so they must outlast that
// close. The assertion ties the internal format numbers to the public constants, which
// ascii_image_content_format relies on when it casts.
static_assert(static_cast<int>(quor::stream_format::gzip) == ASCII_IMAGE_GZIP &&
              static_cast<int>(quor::stream_format::xz) == ASCII_IMAGE_XZ &&
              static_cast<int>(quor::stream_format::zstd) == ASCII_IMAGE_ZSTD &&
              static_cast<int>(quor::stream_format::bzip2) == ASCII_IMAGE_BZIP2 &&
              quor::k_signature_size == ASCII_IMAGE_SIGNATURE_SIZE);

namespace {

using quor::byte_source;
using quor::decoded_source;

// The unread rest of the caller's buffer. The bytes are not copied here, so the buffer must stay
// valid and unchanged until the exported call returns.
struct memory_input {
    const unsigned char *next;
    std::size_t left;
};

// Hands out the buffer in order, then 0 for its end: with 10 bytes left and a capacity of 4, the
// calls return 4, 4, 2 and 0.
std::ptrdiff_t read_memory(void *context, unsigned char *buffer, std::size_t capacity) {
    auto *input = static_cast<memory_input *>(context);
    const std::size_t count = input->left < capacity ? input->left : capacity;
    // A null buffer arrives with nothing left, so this test also keeps a null pointer away from
    // memcpy.
    if (count > 0) {
        std::memcpy(buffer, input->next, count);
        input->next += count;
        input->left -= count;
    }
    return static_cast<std::ptrdiff_t>(count);
}

// The caller's function with a flag that outlives its failure: the decoding layer treats a failed
// raw read like an end of input, so only `failed` still tells the two apart afterwards.
struct callback_input {
    ascii_image_read_function read;
    void *context;
    bool failed;
};

// A count above the capacity breaks the function's contract: taken as its
// failure, before any byte of it is used.
std::ptrdiff_t read_callback(void *context, unsigned char *buffer, std::size_t capacity) {
    // For a long compressed content this runs on the decoding worker's thread, so the caller's
    // function and its context must not depend on the thread that made the exported call.
    auto *input = static_cast<callback_input *>(context);
    const std::int64_t count = input->read(input->context, buffer, capacity);
    // A count equal to the capacity is valid and 0 is the end. For a capacity of 4096, both -1 and
    // 4097 are failures.
    if (count < 0 || static_cast<std::uint64_t>(count) > capacity) {
        input->failed = true;
        return -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

// One opened raw source and what ends its content early besides its end.
struct raw_input {
    // Its context points at the memory_input, callback_input or file_source it was built from, so
    // copying a raw_input copies no read position.
    byte_source source;
    bool regular;              // the input ends where its content does (a disk file, a buffer, a callback)
    const bool *source_failed; // the caller's function failed; null for a file or buffer
};

// A buffer cannot fail to be read, hence the null flag pointer.
raw_input memory_raw_input(memory_input *input) {
    return raw_input{byte_source{read_memory, input, quor::file_kind::stream}, true, nullptr};
}

// Passes the address of the flag, not its value, as the failure happens only later, during the
// reads.
raw_input callback_raw_input(callback_input *input) {
    return raw_input{byte_source{read_callback, input, quor::file_kind::stream}, true, &input->failed};
}

// What ended the content, where the reader was told it ended early: 0
// where it was not. Called once the source is closed, its worker (which
// reads the raw source) joined. A caller's function that failed after the
// last byte the read took, read ahead of it, ends nothing.
std::int32_t damage_status(const raw_input &raw, const decoded_source &decoded) {
    // Tested before the damage, because a failed read inside a compressed member also looks like a
    // stream cut short. Without this order the caller would hear of a corrupt stream instead of
    // its own failure.
    if (raw.source_failed != nullptr && *raw.source_failed && decoded.end_seen) {
        return ASCII_IMAGE_SOURCE_FAILED;
    }
    // Looks at what the reader was told, not at `damage` itself: the worker may have met damage in
    // a block the reader never asked for, and that must not spoil a read that had all it needed.
    if (!decoded.damage_seen) {
        return 0;
    }
    switch (decoded.damage) {
    case quor::source_damage::out_of_memory:
        return ASCII_IMAGE_OUT_OF_MEMORY;
    case quor::source_damage::unsupported:
        return ASCII_IMAGE_UNSUPPORTED_COMPRESSION;
    default:
        return ASCII_IMAGE_CORRUPT_STREAM;
    }
}

// Filled by position from the exported calls' arguments, so the member order must match theirs:
// all five are the same type and a swap would still compile.
struct image_counts {
    std::int32_t field_count_1;
    std::int32_t field_count_2;
    std::int32_t field_count_3;
    std::int32_t extent_1;
    std::int32_t extent_2;
};

// Damage takes precedence over the reader's status, which was reached on content that ended too
// early and would blame the text for it.
std::int32_t read_content(const raw_input &raw, const image_counts &counts, double *values) {
    decoded_source decoded; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by the open
    if (!quor::open_decoded_source(raw.source, &decoded)) {
        return ASCII_IMAGE_OUT_OF_MEMORY;
    }
    const std::int32_t status = quor::read_image_source(quor::decoded_byte_source(&decoded), counts.field_count_1,
                                                        counts.field_count_2, counts.field_count_3, counts.extent_1,
                                                        counts.extent_2, values, quor::k_runs_before_kernel_choice);
    // Closing frees the buffers and joins the worker but leaves the flags in `decoded`, which
    // damage_status reads next.
    quor::close_decoded_source(&decoded);
    const std::int32_t damage = damage_status(raw, decoded);
    return damage != 0 ? damage : status;
}

// A damaged content still fills `result` with what was found before the damage, and the returned
// status reports the damage. When memory runs out, `result` is not filled.
std::int32_t inspect_content(const raw_input &raw, ascii_image_inspection *result) {
    decoded_source decoded; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by the open
    if (!quor::open_decoded_source(raw.source, &decoded)) {
        return ASCII_IMAGE_OUT_OF_MEMORY;
    }
    quor::image_inspection facts{};
    const bool inspected = quor::inspect_image_source(quor::decoded_byte_source(&decoded), raw.regular, &facts);
    quor::close_decoded_source(&decoded);
    const std::int32_t damage = damage_status(raw, decoded);
    if (!inspected) {
        return ASCII_IMAGE_OUT_OF_MEMORY;
    }
    quor::hand_out_inspection(facts, result);
    return damage != 0 ? damage : ASCII_IMAGE_INSPECTION_OK;
}

// Unlike the other two, this reports damage inside `failure` and returns OK, since the damage is
// itself the answer to why a read failed.
std::int32_t locate_in_content(const raw_input &raw, std::int64_t fields_per_line, std::int64_t data_line_count,
                               ascii_image_failure *failure) {
    decoded_source decoded; // NOLINT(cppcoreguidelines-pro-type-member-init): filled by the open
    if (!quor::open_decoded_source(raw.source, &decoded)) {
        return ASCII_IMAGE_OUT_OF_MEMORY;
    }
    quor::read_failure found =
        quor::locate_failure_source(quor::decoded_byte_source(&decoded), fields_per_line, data_line_count);
    quor::close_decoded_source(&decoded);
    const std::int32_t damage = damage_status(raw, decoded);
    // The damage replaces the status found in the text, and the field counts are cleared because
    // they belong to that status. The rest of `found` stays as the search left it.
    if (damage != 0) {
        found.status = damage;
        found.fields = 0;
        found.fields_needed = 0;
    }
    quor::hand_out_failure(found, failure);
    return ASCII_IMAGE_INSPECTION_OK;
}

// Opens `path` as read_ascii_image() does and runs `action` over it.
template <typename action> std::int32_t with_file(const char *path, std::int32_t open_failed, action &&run) {
    quor::file_source file{};
    // Null is tested before the first character is looked at. `open_failed` comes from the caller
    // because reading and inspecting have different codes for it.
    if (path == nullptr || path[0] == '\0' || !quor::open_file_source(path, &file)) {
        return open_failed;
    }
    const std::int32_t status = run(raw_input{quor::file_byte_source(&file), file.regular, nullptr});
    // Must follow `run`, which has closed its decoded source by then: until that point a worker
    // may still be reading the file.
    quor::close_file_source(&file);
    return status;
}

} // namespace

extern "C" {

int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_file(const char *path, int32_t field_count_1, int32_t field_count_2,
                                                    int32_t field_count_3, int32_t extent_1, int32_t extent_2,
                                                    double *values) {
    const image_counts counts{field_count_1, field_count_2, field_count_3, extent_1, extent_2};
    return with_file(path, ASCII_IMAGE_OPEN_FAILED,
                     [&](const raw_input &raw) { return read_content(raw, counts, values); });
}

int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_buffer(const void *data, size_t size, int32_t field_count_1,
                                                      int32_t field_count_2, int32_t field_count_3, int32_t extent_1,
                                                      int32_t extent_2, double *values) {
    // A null `data` counts as an empty buffer whatever `size` says, so it is read as empty content
    // and not refused as a failed open.
    memory_input input{static_cast<const unsigned char *>(data), data == nullptr ? 0 : size};
    return read_content(memory_raw_input(&input), {field_count_1, field_count_2, field_count_3, extent_1, extent_2},
                        values);
}

int32_t QUOR_ASCII_IMAGE_CALL read_ascii_image_callback(ascii_image_read_function read, void *context,
                                                        int32_t field_count_1, int32_t field_count_2,
                                                        int32_t field_count_3, int32_t extent_1, int32_t extent_2,
                                                        double *values) {
    if (read == nullptr) {
        return ASCII_IMAGE_OPEN_FAILED;
    }
    callback_input input{read, context, false};
    return read_content(callback_raw_input(&input), {field_count_1, field_count_2, field_count_3, extent_1, extent_2},
                        values);
}

int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image_file(const char *path, struct ascii_image_inspection *result) {
    // The struct is checked before the path is touched, so a bad struct is reported even where the
    // file could not be opened either.
    if (!quor::takes_inspection(result)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    return with_file(path, ASCII_IMAGE_INSPECTION_OPEN_FAILED,
                     [&](const raw_input &raw) { return inspect_content(raw, result); });
}

int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image_buffer(const void *data, size_t size,
                                                         struct ascii_image_inspection *result) {
    if (!quor::takes_inspection(result)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    memory_input input{static_cast<const unsigned char *>(data), data == nullptr ? 0 : size};
    return inspect_content(memory_raw_input(&input), result);
}

int32_t QUOR_ASCII_IMAGE_CALL inspect_ascii_image_callback(ascii_image_read_function read, void *context,
                                                           struct ascii_image_inspection *result) {
    if (!quor::takes_inspection(result)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    if (read == nullptr) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    // Lives in this frame, which is enough because inspect_content joins the worker before it
    // returns.
    callback_input input{read, context, false};
    return inspect_content(callback_raw_input(&input), result);
}

int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure_file(const char *path, int64_t fields_per_line,
                                                              int64_t data_line_count,
                                                              struct ascii_image_failure *failure) {
    if (!quor::takes_failure(failure)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    // Capturing by reference is sound here, as with_file runs the lambda before it returns and
    // does not keep it.
    return with_file(path, ASCII_IMAGE_INSPECTION_OPEN_FAILED, [&](const raw_input &raw) {
        return locate_in_content(raw, fields_per_line, data_line_count, failure);
    });
}

int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure_buffer(const void *data, size_t size, int64_t fields_per_line,
                                                                int64_t data_line_count,
                                                                struct ascii_image_failure *failure) {
    if (!quor::takes_failure(failure)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    memory_input input{static_cast<const unsigned char *>(data), data == nullptr ? 0 : size};
    return locate_in_content(memory_raw_input(&input), fields_per_line, data_line_count, failure);
}

int32_t QUOR_ASCII_IMAGE_CALL locate_ascii_image_failure_callback(ascii_image_read_function read, void *context,
                                                                  int64_t fields_per_line, int64_t data_line_count,
                                                                  struct ascii_image_failure *failure) {
    if (!quor::takes_failure(failure)) {
        return ASCII_IMAGE_INSPECTION_BAD_STRUCT;
    }
    if (read == nullptr) {
        return ASCII_IMAGE_INSPECTION_OPEN_FAILED;
    }
    callback_input input{read, context, false};
    return locate_in_content(callback_raw_input(&input), fields_per_line, data_line_count, failure);
}

int32_t QUOR_ASCII_IMAGE_CALL ascii_image_content_format(const void *first_bytes, size_t size) {
    // The final `true` says that no more bytes will follow, so the guess rests on these bytes
    // alone, where opening a source would read on while they only begin a signature.
    const quor::format_guess guess = quor::guess_stream_format(static_cast<const unsigned char *>(first_bytes),
                                                               first_bytes == nullptr ? 0 : size, true);
    return static_cast<int32_t>(guess.format);
}

} // extern "C"
