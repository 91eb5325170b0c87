// SPDX-License-Identifier: MIT
// Compressed reads against decompression alone (bench/read_compressed.sh):
//   read_compressed inflaters FILE.gz         ISA-L, zlib and libdeflate,
//                                             each inflating FILE to nothing
//   read_compressed alone FILE                FILE's format decompressed by
//                                             the library the sources library
//                                             uses, in 32 KiB blocks, to nothing
//   read_compressed read FILE FIELDS LINES    read_ascii_image_file of FILE
// Each prints the best of RUNS (default 5) as seconds and MB/s of content.
// The compressed file is read into memory first, so that no case waits for
// the disk; the read's is the page cache's.
#define _POSIX_C_SOURCE 200809L
#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <lzma.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>
#include <zstd.h>

#include "quor_ascii_image_sources.h"

// Times decompressors and whole library reads and prints the best run of each. main picks one of
// three modes from the first argument. Two of them load the file with file_bytes and hand it to
// time_decompressor, which runs any function of the decompressor type and takes a returned size of
// 0 as failure. The streaming decompressors overwrite the same g_block with each block and keep
// only a running count, so two of them must not run at once. The read mode uses none of these: it
// calls the library on the path and reports elapsed and processor time.
enum { k_block = 32 * 1024 };

static unsigned char g_block[k_block];

// The monotonic clock is not moved by changes to the system's date, so the difference of two calls
// is a true duration in seconds.
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The processor time of every thread of the process: a read that
// decompresses on a thread of its own should take about what it takes on
// one.
static double processor_time(void) {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The caller owns the returned bytes and frees them. A failure to open, allocate or read ends the
// process with status 2, so callers get no NULL to check.
static unsigned char *file_bytes(const char *path, size_t *size) {
    FILE *file = fopen(path, "rb");
    if (file == NULL) {
        perror(path);
        exit(2);
    }
    fseek(file, 0, SEEK_END);
    *size = (size_t)ftell(file);
    fseek(file, 0, SEEK_SET);
    // malloc(0) may return NULL, which the next test would take for a failure; an empty file
    // therefore asks for one byte.
    unsigned char *bytes = malloc(*size ? *size : 1);
    if (bytes == NULL || fread(bytes, 1, *size, file) != *size) {
        fprintf(stderr, "cannot read %s\n", path);
        exit(2);
    }
    fclose(file);
    return bytes;
}

// Each returns the content's size in bytes, 0 on a failure.
typedef size_t (*decompressor)(const unsigned char *in, size_t size);

static size_t isal_gzip(const unsigned char *in, size_t size) {
    // The state carries its own history window and tables, which makes it large for a stack; the
    // init below makes it fresh for each member.
    static struct inflate_state state;
    size_t total = 0;
    size_t at = 0;
    while (at < size) {
        // A gzip file may hold several members back to back, and each turn of this loop inflates
        // one. The init must come before the fields are set, since it resets them.
        isal_inflate_init(&state);
        state.crc_flag = ISAL_GZIP;
        state.next_in = (uint8_t *)(in + at);
        state.avail_in = (uint32_t)(size - at);
        while (state.block_state != ISAL_BLOCK_FINISH) {
            state.next_out = g_block;
            state.avail_out = k_block;
            if (isal_inflate(&state) < 0) {
                return 0;
            }
            total += k_block - state.avail_out;
            // Running out of input is not an error to isal_inflate, so a truncated member shows
            // only as a call with no input left and no output made. Without this test the loop
            // would never end.
            if (state.avail_in == 0 && state.avail_out == k_block && state.block_state != ISAL_BLOCK_FINISH) {
                return 0;
            }
        }
        // What the member left unread begins the next one: with size 100 and a first member of 60
        // bytes, avail_in is 40 and at becomes 60.
        at = size - state.avail_in;
    }
    return total;
}

static size_t zlib_gzip(const unsigned char *in, size_t size) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    // 15 allows the largest window, 32 KiB; adding 32 makes zlib detect a gzip or zlib header by
    // itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        return 0;
    }
    stream.next_in = (Bytef *)in;
    stream.avail_in = (uInt)size;
    size_t total = 0;
    for (;;) {
        stream.next_out = g_block;
        stream.avail_out = k_block;
        const int result = inflate(&stream, Z_NO_FLUSH);
        total += k_block - stream.avail_out;
        if (result == Z_STREAM_END) {
            // The end of a member is the end of the data only when no input is left. Otherwise the
            // reset prepares for the next member and leaves next_in and avail_in where they stand.
            if (stream.avail_in == 0) {
                break;
            }
            inflateReset(&stream);
        } else if (result != Z_OK) {
            // Truncated input ends here too: inflate reports Z_BUF_ERROR once it can make no
            // progress.
            total = 0;
            break;
        }
    }
    inflateEnd(&stream);
    return total;
}

// libdeflate has no streaming interface: the whole content at once, into a
// buffer as large as the trailer says (one member only).
static size_t libdeflate_gzip(const unsigned char *in, size_t size) {
    // A gzip trailer ends with the content's size modulo 2^32, lowest byte first: the bytes 00 00
    // 01 00 give 1 << 16, or 65536.
    const size_t content =
        (size_t)in[size - 4] | (size_t)in[size - 3] << 8 | (size_t)in[size - 2] << 16 | (size_t)in[size - 1] << 24;
    unsigned char *out = malloc(content + 1);
    struct libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    size_t made = 0;
    if (libdeflate_gzip_decompress(decompressor, in, size, out, content + 1, &made) != LIBDEFLATE_SUCCESS) {
        made = 0;
    }
    libdeflate_free_decompressor(decompressor);
    free(out);
    return made;
}

static size_t zstd_frames(const unsigned char *in, size_t size) {
    ZSTD_DStream *stream = ZSTD_createDStream();
    ZSTD_inBuffer input = {in, size, 0};
    size_t total = 0;
    // The decoder moves input.pos itself and goes on from one frame to the next. It can take the
    // last input while still holding decoded bytes that did not fit in the block, hence the second
    // loop.
    while (input.pos < input.size) {
        ZSTD_outBuffer output = {g_block, k_block, 0};
        if (ZSTD_isError(ZSTD_decompressStream(stream, &output, &input))) {
            total = 0;
            break;
        }
        total += output.pos;
    }
    for (;;) { // what the last frame still holds
        ZSTD_outBuffer output = {g_block, k_block, 0};
        const size_t left = ZSTD_decompressStream(stream, &output, &input);
        total += output.pos;
        if (ZSTD_isError(left) || output.pos == 0) {
            break;
        }
    }
    ZSTD_freeDStream(stream);
    return total;
}

static size_t xz_streams(const unsigned char *in, size_t size) {
    lzma_stream stream = LZMA_STREAM_INIT;
    // UINT64_MAX sets no memory limit. With LZMA_CONCATENATED the decoder continues through all
    // the streams in the file, and reports LZMA_STREAM_END only if lzma_code is given LZMA_FINISH,
    // as below.
    if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
        return 0;
    }
    stream.next_in = in;
    stream.avail_in = size;
    size_t total = 0;
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        stream.next_out = g_block;
        stream.avail_out = k_block;
        result = lzma_code(&stream, LZMA_FINISH);
        total += k_block - stream.avail_out;
    }
    lzma_end(&stream);
    return result == LZMA_STREAM_END ? total : 0;
}

static size_t bzip2_streams(const unsigned char *in, size_t size) {
    size_t total = 0;
    size_t at = 0;
    // A bzip2 decoder stops at the end of one stream, so each concatenated stream gets a new one,
    // started where the last left off.
    while (at < size) {
        bz_stream stream;
        memset(&stream, 0, sizeof stream);
        BZ2_bzDecompressInit(&stream, 0, 0);
        stream.next_in = (char *)(in + at);
        stream.avail_in = (unsigned)(size - at);
        int result = BZ_OK;
        while (result == BZ_OK) {
            stream.next_out = (char *)g_block;
            stream.avail_out = k_block;
            result = BZ2_bzDecompress(&stream);
            total += k_block - stream.avail_out;
        }
        at = size - stream.avail_in;
        BZ2_bzDecompressEnd(&stream);
        // Tested after the decoder is released, so that a failed stream does not leak it.
        if (result != BZ_STREAM_END) {
            return 0;
        }
    }
    return total;
}

// atoi gives 0 for text that is no number, so RUNS=abc, RUNS=0 and RUNS=-3 all fall back to 5.
static int runs(void) {
    const char *text = getenv("RUNS");
    return text != NULL && atoi(text) > 0 ? atoi(text) : 5;
}

// The minimum is kept because other load on the machine can only lengthen a run. Content that is
// truly empty also counts as a failure, as 0 is the failure value. MB are decimal: 50,000,000
// bytes in 0.1 s print as 500.0 MB/s.
static void time_decompressor(const char *name, decompressor decompress, const unsigned char *in, size_t size) {
    double best = 1e30;
    size_t content = 0;
    for (int run = 0; run < runs(); ++run) {
        const double start = now();
        content = decompress(in, size);
        const double took = now() - start;
        best = took < best ? took : best;
    }
    if (content == 0) {
        fprintf(stderr, "%s failed\n", name);
        exit(1);
    }
    printf("%-12s %8.3f s %8.1f MB/s\n", name, best, (double)content / best / 1e6);
}

// NULL means that there is nothing to decompress with; the caller must test for it before timing.
static decompressor of_format(int32_t format) {
    switch (format) {
    case ASCII_IMAGE_GZIP:
        return isal_gzip;
    case ASCII_IMAGE_ZSTD:
        return zstd_frames;
    case ASCII_IMAGE_XZ:
        return xz_streams;
    case ASCII_IMAGE_BZIP2:
        return bzip2_streams;
    default:
        return NULL;
    }
}

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "inflaters") == 0) {
        size_t size = 0;
        unsigned char *in = file_bytes(argv[2], &size);
        time_decompressor("isa-l", isal_gzip, in, size);
        time_decompressor("zlib", zlib_gzip, in, size);
        time_decompressor("libdeflate", libdeflate_gzip, in, size);
        free(in);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "alone") == 0) {
        size_t size = 0;
        unsigned char *in = file_bytes(argv[2], &size);
        // The format is judged from the first bytes alone, ten at most, or fewer if the file is
        // shorter.
        const decompressor decompress = of_format(ascii_image_content_format(in, size < 10 ? size : 10));
        if (decompress == NULL) {
            fprintf(stderr, "%s is not compressed\n", argv[2]);
            return 2;
        }
        time_decompressor("alone", decompress, in, size);
        free(in);
        return 0;
    }
    if (argc == 5 && strcmp(argv[1], "read") == 0) {
        const int32_t fields = atoi(argv[3]);
        const int32_t lines = atoi(argv[4]);
        double *values = malloc(sizeof(double) * (size_t)fields * (size_t)lines);
        double best = 1e30;
        double best_processor = 1e30;
        for (int run = 0; run < runs(); ++run) {
            const double start = now();
            const double processor_start = processor_time();
            const int32_t status = read_ascii_image_file(argv[2], fields, 0, 0, lines, 1, values);
            const double took = now() - start;
            const double processor_took = processor_time() - processor_start;
            // The two minima are taken separately and may come from different runs. Processor time
            // above elapsed time means that threads worked side by side.
            best_processor = processor_took < best_processor ? processor_took : best_processor;
            if (status != ASCII_IMAGE_OK) {
                fprintf(stderr, "%s: %s\n", argv[2], ascii_image_source_status_name(status));
                return 1;
            }
            best = took < best ? took : best;
        }
        printf("%-12s %8.3f s %8.3f s of processor time\n", "read", best, best_processor);
        free(values);
        return 0;
    }
    // Status 2 stands for bad arguments or an unusable file, 1 for a decompression or read that
    // failed.
    fprintf(stderr, "usage: read_compressed inflaters FILE.gz | alone FILE | read FILE FIELDS LINES\n");
    return 2;
}
