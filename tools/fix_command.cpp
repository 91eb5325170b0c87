// SPDX-License-Identifier: MIT
#include "fix_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "inspection_report.h"
#include "open_failure.h"
#include "output_stream.h"
#include "quor_ascii_image_inspection.h"

namespace quor {
namespace {

// Writes a corrected copy of a text image and reports on it. The run first refuses an output that
// is the input itself, then streams the library's corrected bytes through a callback into the
// output. Closing the stream settles whether the copy stands, so only after that is the copy
// inspected by its path. The fix's counts and that inspection then go to standard output, and a
// step that fails ends the run with a message in the caller's string.
int32_t QUOR_ASCII_IMAGE_CALL write_piece(void *context, const char *bytes, uint64_t length) {
    auto *const stream = static_cast<std::FILE *>(context);
    // With an item size of 1, fwrite returns bytes, so a short write shows as a mismatch and gives
    // 1; a piece of length zero gives 0.
    return std::fwrite(bytes, 1, static_cast<std::size_t>(length), stream) == length ? 0 : 1;
}

// Whether `output` names the file `input` (by device and inode, or the
// file index on Windows): through a link as well.
bool same_file(const char *input, const char *output) {
    std::error_code failed;
    // An output that does not exist yet gives false here, not an exception, so a new name passes.
    return std::filesystem::equivalent(input, output, failed) && !failed;
}

// Builds one line per nonzero count: tabs_replaced of 3 gives "  tabs written as spaces: 3".
std::string changes(const ascii_image_fix &fix) {
    std::string out;
    const auto add = [&](std::uint64_t count, const char *what) {
        if (count != 0) {
            out += std::string("  ") + what + ": " + std::to_string(count) + "\n";
        }
    };
    add(fix.lines_removed, "lines without a number among the data removed");
    add(fix.header_lines_marked, "header lines marked with '#'");
    add(fix.empty_cells_filled, "empty cells written as nan");
    add(fix.tabs_replaced, "tabs written as spaces");
    add(fix.decimal_commas_replaced, "decimal commas written as points");
    add(fix.byte_order_mark_dropped, "byte-order mark dropped");
    // Tested before the text-after-number note is added, since that note tells of something left
    // unchanged and can follow "nothing to change".
    if (out.empty()) {
        out = "  nothing to change\n";
    }
    if (fix.text_after_number_lines != 0) {
        out += "left as it is: text after a number from line " + std::to_string(fix.text_after_number_line) + " (" +
               std::to_string(fix.text_after_number_lines) +
               " lines): " + ascii_image_mistake_fix(ASCII_IMAGE_MISTAKE_TEXT_AFTER_NUMBER) + "\n";
    }
    return out;
}

} // namespace

bool run_fix_command(const char *input, const char *output, std::string *error) {
    // Must come before the output is opened.
    if (same_file(input, output)) {
        *error = std::string(output) + " is " + input + ": the fix writes a copy, never over the file it reads";
        return false;
    }
    output_stream out(output);
    std::FILE *const stream = out.open();
    if (stream == nullptr) {
        *error = "cannot write " + out.name() + ": " + std::strerror(errno);
        return false;
    }
    ascii_image_fix fix{};
    fix.struct_size = sizeof fix;
    const int32_t status = fix_ascii_image(input, write_piece, stream, &fix);
    // Kept now because close() may overwrite errno; the message below uses this value when the fix
    // failed, and the current errno when only the close did.
    const int saved = errno;
    if (!out.close(status == ASCII_IMAGE_INSPECTION_OK)) {
        if (status == ASCII_IMAGE_INSPECTION_OPEN_FAILED) {
            *error = std::string("cannot open ") + input + ": " + open_failure_reason(input);
        } else if (status == ASCII_IMAGE_INSPECTION_NOT_FIXABLE) {
            *error = std::string(input) + ": not a regular file of text, or it changed while it was read";
        } else {
            *error = "writing " + out.name() +
                     " failed: " + std::strerror(status == ASCII_IMAGE_INSPECTION_OK ? errno : saved);
        }
        return false;
    }
    ascii_image_inspection inspection{};
    inspection.struct_size = sizeof inspection;
    if (inspect_ascii_image(output, &inspection) != ASCII_IMAGE_INSPECTION_OK) {
        *error = std::string("cannot open ") + output + " again: " + open_failure_reason(output);
        return false;
    }
    const std::string summary = std::string(input) + " fixed into " + output + ":\n" + changes(fix);
    if (std::fputs(summary.c_str(), stdout) < 0 || !write_inspection_text(stdout, output, inspection)) {
        *error = std::string("writing standard output failed: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace quor
