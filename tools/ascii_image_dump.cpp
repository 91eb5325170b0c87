// SPDX-License-Identifier: MIT
// ascii_image_dump: reads an ASCII image the way a host application does
// (the library loaded by name at run time, read_ascii_image called) and
// writes the values as text, CSV or .npy; or inspects a file and suggests
// the counts to read it with. `ascii_image_dump --help` and the manual page
// (ascii_image_dump.1) say how it is used.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>

#include "base/byte_class.h"
#include "base/line_limit.h"
#include "fix_command.h"
#include "image_input.h"
#include "inspection_report.h"
#include "library_loader.h"
#include "open_failure.h"
#include "output_stream.h"
#include "quor_ascii_image.h"
#include "quor_ascii_image_inspection.h"
#include "read_failure.h"
#include "spooled_input.h"
#include "threaded_read.h"
#include "value_output.h"

namespace {

// Turns the command line into an options value and runs one of two jobs on it. An inspection calls
// inspect_ascii_image directly and prints its report; a read takes its function from the library
// loaded at run time, fills an array of doubles and hands that to the chosen format. Both jobs
// open the output only after the input has been dealt with, so a failed read or inspection leaves
// an existing output file as it was. Errors go through fail, which prints one line and gives back
// the exit status that each caller returns up to main.
constexpr const char *k_program = "ascii_image_dump";

constexpr const char *k_usage =
    "usage: ascii_image_dump [--format text|csv|npy] [-j N] [-o FILE] IMAGE F1 F2 F3 E1 E2\n"
    "       ascii_image_dump --inspect [--json] [-o FILE] IMAGE\n"
    "       ascii_image_dump --fix -o FILE IMAGE\n"
    "       ascii_image_dump --help | --version\n"
    "\n"
    "Reads IMAGE with read_ascii_image, taking F1 + F2 + F3 fields from each of\n"
    "E1 * E2 data lines (32-bit integers), and writes the values: one row per\n"
    "data line, each value in the shortest form that reads back to the same\n"
    "double, nan where the file gave no number. On a failure it writes nothing\n"
    "and says on stderr what failed.\n"
    "\n"
    "  --inspect        read IMAGE by the library's rules and report its header\n"
    "                   and data lines, fields per line, likely mistakes with\n"
    "                   their fix, and the counts that read every number (or\n"
    "                   what the best ones leave out)\n"
    "  --fix            write a corrected copy of IMAGE into FILE (lines without a\n"
    "                   number among the data removed, an unmarked header marked,\n"
    "                   tabs as spaces, empty cells as nan, decimal commas as\n"
    "                   points, a byte-order mark dropped), never over IMAGE,\n"
    "                   and report the copy with the counts that read it\n"
    "  --json           the inspection as JSON (keys in docs/inspect.md, in the\n"
    "                   documentation installed with this program)\n"
    "  --format FORMAT  text (default), csv, or npy (float64, shape (fields, lines))\n"
    "  -o, --output FILE  write to FILE instead of standard output\n"
    "  -j, --threads N  read IMAGE on N threads, in parts, with the same result;\n"
    "                   default: one for every 2 MiB of a regular file, at most\n"
    "                   the processors this program may use; 1: one thread.\n"
    "                   While a read of 256 MiB or more runs, a progress line\n"
    "                   goes to stderr when it is a terminal\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Where quor_ascii_image_sources is installed beside it, IMAGE may be\n"
    "compressed with gzip, xz, zstd or bzip2 (told by its first bytes), and\n"
    "- reads standard input (on POSIX systems).\n"
    "\n"
    "The library is loaded from beside the program, or from the path in\n"
    "QUOR_ASCII_IMAGE_LIBRARY. Exit status: 0 done, 1 the read or the output\n"
    "failed, 2 wrong usage or no library.\n";

// These must agree with the statuses that k_usage tells the user. A library that cannot be loaded
// also leaves with 2.
constexpr int k_exit_failure = 1;
constexpr int k_exit_usage = 2;

// One line on stderr, and the exit status to leave with.
int fail(int status, const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", k_program, message.c_str());
    return status;
}

// 0 once what was written to stdout is out; else 1, said on stderr (a full
// disk, a closed pipe).
int flushed_standard_output() {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return 0;
    }
    return fail(k_exit_failure, std::string("writing standard output failed: ") + std::strerror(errno));
}

int usage_error(const std::string &message) { return fail(k_exit_usage, message + " (see " + k_program + " --help)"); }

struct options {
    bool help = false;
    bool version = false;
    bool inspect = false;
    bool fix = false;
    bool json = false;
    quor::value_format format = quor::value_format::text;
    const char *output = nullptr;
    int threads = 0; // 0: the parallel library's choice
    const char *operands[6] = {};
    int operand_count = 0;
};

bool is_option(const char *argument) {
    // "-" alone and negative numbers ("-2") are operands.
    return argument[0] == '-' && argument[1] != '\0' && !quor::is_digit(static_cast<unsigned char>(argument[1]));
}

bool parse_format(const char *text, quor::value_format *format) {
    const std::string name = text;
    if (name == "text") {
        *format = quor::value_format::text;
    } else if (name == "csv") {
        *format = quor::value_format::csv;
    } else if (name == "npy") {
        *format = quor::value_format::npy;
    } else {
        return false;
    }
    return true;
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
const char *option_value(const std::string &name, int argc, char **argv, int *k) {
    // In the two-argument form k moves on to the value, so the caller's loop does not take it for
    // an operand. Null means that the name was the last argument.
    if (argv[*k] == name) {
        return *k + 1 < argc ? argv[++*k] : nullptr;
    }
    // Relies on matches() having found the "=": for "--format=csv" this skips 8 + 1 characters and
    // leaves "csv".
    return argv[*k] + name.size() + 1;
}

// Searching back from position 0 tests for a prefix only. "--format=csv" matches "--format", while
// "--formats" does not.
bool matches(const std::string &argument, const std::string &name) {
    return argument == name || argument.rfind(name + "=", 0) == 0;
}

bool parse_threads(const char *text, int *threads) {
    if (text == nullptr) {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < 1 || parsed > 256) {
        return false;
    }
    *threads = static_cast<int>(parsed);
    return true;
}

// Returns 0, or the exit status of a usage error already reported.
int parse_options(int argc, char **argv, options *chosen) {
    bool operands_only = false;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (operands_only || !is_option(argv[k])) {
            if (chosen->operand_count == 6) {
                return usage_error("too many operands");
            }
            chosen->operands[chosen->operand_count++] = argv[k];
        } else if (argument == "--") {
            operands_only = true;
        } else if (argument == "--help" || argument == "-h") {
            chosen->help = true;
        } else if (argument == "--version") {
            chosen->version = true;
        } else if (argument == "--inspect") {
            chosen->inspect = true;
        } else if (argument == "--fix") {
            chosen->fix = true;
        } else if (argument == "--json") {
            chosen->json = true;
        } else if (matches(argument, "--format")) {
            const char *const value = option_value("--format", argc, argv, &k);
            if (value == nullptr || !parse_format(value, &chosen->format)) {
                return usage_error("--format takes text, csv or npy");
            }
        } else if (argument == "-o" || matches(argument, "--output")) {
            const char *const value =
                argument == "-o" ? (k + 1 < argc ? argv[++k] : nullptr) : option_value("--output", argc, argv, &k);
            if (value == nullptr || value[0] == '\0') {
                return usage_error(argument + " takes a file name");
            }
            chosen->output = value;
        } else if (argument.rfind("-j", 0) == 0 || matches(argument, "--threads")) {
            const char *const value = argument.rfind("-j", 0) == 0
                                          ? (argument.size() > 2 ? argv[k] + 2 : (k + 1 < argc ? argv[++k] : nullptr))
                                          : option_value("--threads", argc, argv, &k);
            if (!parse_threads(value, &chosen->threads)) {
                return usage_error(argument + " takes a count of threads from 1 to 256");
            }
        } else {
            return usage_error("unknown option " + argument);
        }
    }
    return 0;
}

// Accepts a whole decimal number in the 32-bit range and leaves *value alone otherwise. errno is
// cleared first because strtoll sets it on overflow but does not reset it. "12x" fails as text is
// left over, "" as nothing was read, and 2147483648 by the range check.
bool parse_int32(const char *text, int32_t *value) {
    char *end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}

// Reads errno, so call it right after the failed close, before another call can change it.
int write_failure(const quor::output_stream &out) {
    return fail(k_exit_failure, "writing " + out.name() + " failed: " + std::strerror(errno));
}

int open_failure(const char *path) {
    return fail(k_exit_failure, std::string("cannot open ") + path + ": " + quor::open_failure_reason(path));
}

// Opens the output that `output` names (standard output when null), has
// `write` fill it, and closes it: 0, or the exit status of a failure, said
// on stderr.
template <typename writer> int write_output(const char *output, const writer &write) {
    quor::output_stream out(output);
    std::FILE *const stream = out.open();
    if (stream == nullptr) {
        return fail(k_exit_failure, "cannot write " + out.name() + ": " + std::strerror(errno));
    }
    return out.close(write(stream)) ? 0 : write_failure(out);
}

int run_inspection(const options &chosen) {
    if (chosen.operand_count != 1) {
        return usage_error("--inspect takes one file");
    }
    const char *const path = chosen.operands[0];
    const quor::image_input input = quor::choose_image_input(path);
    const quor::loaded_sources sources;
    ascii_image_inspection inspection{};
    inspection.struct_size = sizeof inspection;
    const int32_t status = quor::inspect_image_input(input, sources, &inspection);
    if (status == ASCII_IMAGE_INSPECTION_OPEN_FAILED) {
        return open_failure(input.path);
    }
    if (status != ASCII_IMAGE_INSPECTION_OK) {
        return fail(k_exit_failure, std::string(path) + ": " + ascii_image_source_status_name(status) + ": " +
                                        ascii_image_source_status_text(status));
    }
    return write_output(chosen.output, [&](std::FILE *stream) {
        return chosen.json ? quor::write_inspection_json(stream, path, inspection)
                           : quor::write_inspection_text(stream, path, inspection);
    });
}

int run_fix(const options &chosen) {
    if (chosen.operand_count != 1 || chosen.output == nullptr || chosen.inspect || chosen.json) {
        return usage_error("--fix takes -o FILE and one file to fix");
    }
    std::string error;
    return quor::run_fix_command(chosen.operands[0], chosen.output, &error) ? 0 : fail(k_exit_failure, error);
}

// A read as the operands ask for it: the file, the five counts, and the
// fields per line and data lines they make (exact, in 64 bits).
struct read_request {
    const char *path;
    quor::image_input input;
    int32_t counts[5];
    int64_t fields;
    int64_t lines;

    // Whether the read stores any value: with no field or no data line it
    // only looks for the first data line.
    bool stores() const { return fields > 0 && lines > 0; }
};

int parse_read_request(const options &chosen, read_request *request) {
    if (chosen.operand_count != 6) {
        return usage_error("a read takes a file and five counts");
    }
    request->path = chosen.operands[0];
    request->input = quor::choose_image_input(request->path);
    for (int k = 0; k < 5; ++k) {
        if (!parse_int32(chosen.operands[k + 1], &request->counts[k])) {
            return usage_error(std::string("not a 32-bit integer: ") + chosen.operands[k + 1]);
        }
    }
    const int32_t *const counts = request->counts;
    request->fields = int64_t{counts[0]} + counts[1] + counts[2];
    request->lines = int64_t{counts[3]} * counts[4];
    return 0;
}

// The pointer to the inspection that would suggest counts, ending every
// message about counts that do not fit the file.
std::string suggest_counts(const char *path) {
    return std::string(" (") + k_program + " --inspect " + path + " suggests counts)";
}

// Counts that no read of this file can satisfy are refused before the
// values are allocated. A read returns OK only when each of the data lines
// gives fields_per_line - 1 fields or more: a line with k >= 1 of them
// holds at least 2k - 1 bytes (one byte a field, a delimiter between two),
// and any line at least one byte. Only a regular file's size is known.
std::string unreadable_counts(const char *path, const quor::image_input &input, const quor::loaded_sources &sources,
                              int64_t fields, int64_t lines) {
    // One field may be missing from every line of a read that returns OK.
    const auto max_fields = static_cast<int64_t>(quor::k_line_field_limit) + 1;
    if (fields > max_fields) {
        return "a line gives at most " + std::to_string(quor::k_line_field_limit) + " fields, so " +
               std::to_string(fields) + " fields per line cannot be read";
    }
    int64_t size = 0;
    if (!quor::input_size_bounds_lines(input, sources, &size)) {
        return "";
    }
    const int64_t line_bytes = fields >= 2 ? 2 * (fields - 1) - 1 : 1;
    if (lines > size / line_bytes) {
        return std::string(path) + " holds " + std::to_string(size) + " bytes, too few for " + std::to_string(lines) +
               " data lines of " + std::to_string(fields) + (fields == 1 ? " field" : " fields");
    }
    return "";
}

// An input of no known size asked for many values is read from a copy,
// whose size then bounds the counts (spooled_input.h).
int spool_unbounded_input(read_request *request, const quor::loaded_sources &sources, quor::spooled_input *spool) {
    int64_t size = 0;
    if (!request->stores() || quor::input_size_bounds_lines(request->input, sources, &size) ||
        static_cast<uint64_t>(request->lines) * static_cast<uint64_t>(request->fields) <=
            quor::k_spool_above / sizeof(double)) {
        return 0;
    }
    struct stat info {};
    if (stat(request->input.path, &info) == 0 && S_ISREG(info.st_mode)) {
        return 0; // a compressed file: its content's size is not its own
    }
    std::string error;
    if (!spool->copy(request->input.path, &error)) {
        return fail(k_exit_failure, error);
    }
    request->input = quor::image_input{spool->path(), false};
    return 0;
}

int refuse_unreadable_counts(const read_request &request, const quor::loaded_sources &sources) {
    if (!request.stores()) {
        return 0;
    }
    const std::string refusal = unreadable_counts(request.path, request.input, sources, request.fields, request.lines);
    return refusal.empty() ? 0 : fail(k_exit_failure, refusal + suggest_counts(request.path));
}

// The values array, every slot NaN until the read stores a number into it
// (one slot at least, so that a read that stores nothing still gets an
// array). Null, said on stderr, when this machine cannot hold it.
std::unique_ptr<double[]> allocate_values(const read_request &request) {
    // Checked before the product is formed: two extents of -2^31 make 2^62
    // data lines.
    const std::size_t max_slots = std::numeric_limits<std::size_t>::max() / sizeof(double);
    if (request.stores() && static_cast<uint64_t>(request.lines) > max_slots / static_cast<uint64_t>(request.fields)) {
        fail(k_exit_failure, "too many values for this machine's memory");
        return nullptr;
    }
    const auto slots = static_cast<std::size_t>(request.stores() ? request.fields * request.lines : 0);
    std::unique_ptr<double[]> values(new (std::nothrow) double[slots > 0 ? slots : 1]);
    if (values == nullptr) {
        fail(k_exit_failure, "out of memory for " + std::to_string(slots) + " values");
        return nullptr;
    }
    std::fill(values.get(), values.get() + slots, std::numeric_limits<double>::quiet_NaN());
    return values;
}

// A failed read in words: the status, and the line at fault where the
// inspection finds it.
int word_read_failure(const read_request &request, const quor::loaded_sources &sources, int32_t status) {
    if (status == ASCII_IMAGE_OPEN_FAILED) {
        return open_failure(request.input.path);
    }
    const std::string where = quor::read_failure_text(request.input, sources, request.fields, request.lines, status);
    return fail(k_exit_failure, std::string(request.path) + ": " + ascii_image_source_status_name(status) + ": " +
                                    (where.empty() ? ascii_image_source_status_text(status) : where) +
                                    suggest_counts(request.path));
}

int run_read(const options &chosen) {
    read_request request{};
    if (const int status = parse_read_request(chosen, &request); status != 0) {
        return status;
    }
    const quor::loaded_sources sources;
    quor::spooled_input spool;
    if (const int status = spool_unbounded_input(&request, sources, &spool); status != 0) {
        return status;
    }
    if (const int status = refuse_unreadable_counts(request, sources); status != 0) {
        return status;
    }
    const quor::loaded_library library;
    if (library.read_image() == nullptr) {
        return fail(k_exit_usage, library.error());
    }
    const std::unique_ptr<double[]> values = allocate_values(request);
    if (values == nullptr) {
        return k_exit_failure;
    }
    // A plain regular file is read in parts unless one thread is asked
    // for; standard input and compressed files as they stream.
    std::int64_t size = 0;
    const bool in_parts = chosen.threads != 1 && quor::input_size_bounds_lines(request.input, sources, &size);
    const int32_t status = in_parts
                               ? quor::read_on_threads(request.input.path, request.counts, values.get(), chosen.threads,
                                                       quor::shows_progress(request.input.path))
                               : quor::read_image_input(request.input, library, sources, request.counts, values.get());
    if (status != ASCII_IMAGE_OK) {
        return word_read_failure(request, sources, status);
    }
    return write_output(chosen.output, [&](std::FILE *stream) {
        return quor::write_values(stream, chosen.format, values.get(), request.fields, request.lines);
    });
}

} // namespace

int main(int argc, char **argv) {
    options chosen;
    if (const int status = parse_options(argc, argv, &chosen); status != 0) {
        return status;
    }
    if (chosen.help) {
        std::fputs(k_usage, stdout);
        return flushed_standard_output();
    }
    if (chosen.version) {
        std::printf("%s %d.%d.%d\n", k_program, QUOR_ASCII_IMAGE_VERSION_MAJOR, QUOR_ASCII_IMAGE_VERSION_MINOR,
                    QUOR_ASCII_IMAGE_VERSION_PATCH);
        return flushed_standard_output();
    }
    if (chosen.json && !chosen.inspect) {
        return usage_error("--json goes with --inspect");
    }
    if (chosen.fix) {
        return run_fix(chosen);
    }
    return chosen.inspect ? run_inspection(chosen) : run_read(chosen);
}
