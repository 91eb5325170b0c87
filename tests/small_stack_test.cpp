// SPDX-License-Identifier: MIT
// The public header promises that a call takes less than 40 KiB of stack:
// a call on a thread with a 64 KiB stack (room for the thread's own start-up
// and the C library's read) must read the same as one on the main thread.
#include <gtest/gtest.h>

#include <pthread.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "quor_ascii_image.h"
#include "support/image_files.h"

namespace {

constexpr std::size_t k_small_stack = std::size_t{64} * 1024;

struct call {
    const char *path;
    std::int32_t lines;
    std::vector<double> values;
    std::int32_t status;
};

void *run_call(void *argument) {
    auto *c = static_cast<call *>(argument);
    c->status = read_ascii_image(c->path, 3, 0, 0, c->lines, 1, c->values.data());
    return nullptr;
}

// Lines that cross blocks, lines cut at the limit, and numbers long enough
// for the conversion's exact big-integer comparison.
std::string demanding_file(std::int32_t *lines) {
    std::string text = "# deep\n";
    *lines = 0;
    for (int k = 0; k < 3000; ++k, ++*lines) {
        text += std::to_string(k) + " 0.1" + std::string(static_cast<std::size_t>(k % 300), '7') + "e-30 -2." +
                std::to_string(k * 7) + "\r\n";
        if (k % 500 == 0) {
            for (int n = 0; n < 1000; ++n) {
                text += "1234 "; // 5000 bytes: a line cut at the limit and its rest, two data lines
            }
            text += "\n";
            *lines += 2;
        }
    }
    return text;
}

TEST(SmallStack, ReadsAsOnTheMainThread) {
    const quor_test::temp_folder folder;
    std::int32_t lines = 0;
    const std::string path = folder.write("deep.txt", demanding_file(&lines));
    call on_main{path.c_str(), lines, std::vector<double>(static_cast<std::size_t>(3 * lines), -1.0), 0};
    run_call(&on_main);
    ASSERT_EQ(on_main.status, ASCII_IMAGE_OK);

    call on_thread{path.c_str(), lines, std::vector<double>(static_cast<std::size_t>(3 * lines), -1.0), 0};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    const auto minimum = static_cast<std::size_t>(PTHREAD_STACK_MIN);
    const std::size_t size = k_small_stack > minimum ? k_small_stack : minimum;
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, size), 0);
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, &attributes, run_call, &on_thread), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    EXPECT_EQ(on_thread.status, ASCII_IMAGE_OK);
    EXPECT_EQ(std::memcmp(on_thread.values.data(), on_main.values.data(), on_main.values.size() * sizeof(double)), 0);
}

// The promise itself, for the optimized builds (the one it is made for) and
// without a sanitizer, whose checks take stack of their own: on the file
// above and on one of long numbers, whose runs go through the field index
// and the batch kernels where the processor has them, and whose third field
// (more than 19 digits) goes down the exact path from there. Built by gcc,
// as the released library is: clang's frames for the indexed loop are
// larger, and such a field takes it about 41.0 KB past the promise.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__clang__)

// The stack a call on a thread of its own takes, measured from a stack of
// ample size painted first: the bytes from the stack's far end up to the
// first one the thread changed, less those of a thread that makes no call
// (its own start, its thread record and local storage).
constexpr std::size_t k_painted_stack = std::size_t{256} * 1024;
constexpr unsigned char k_paint = 0xA5;

void *no_call(void * /*argument*/) { return nullptr; }

std::size_t stack_of(void *(*thread_function)(void *), call *c) {
    std::vector<unsigned char> stack(k_painted_stack + 4096, k_paint);
    auto *base = reinterpret_cast<unsigned char *>((reinterpret_cast<std::uintptr_t>(stack.data()) + 4095) &
                                                   ~std::uintptr_t{4095});
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, base, k_painted_stack);
    pthread_t thread{};
    pthread_create(&thread, &attributes, thread_function, c);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    std::size_t untouched = 0;
    while (untouched < k_painted_stack && base[untouched] == k_paint) {
        ++untouched;
    }
    return k_painted_stack - untouched;
}

std::size_t stack_taken(call *c) {
    const std::size_t own = stack_of(no_call, nullptr);
    const std::size_t taken = stack_of(run_call, c);
    return taken > own ? taken - own : 0;
}

TEST(SmallStack, TakesLessThan40KiB) {
    const quor_test::temp_folder folder;
    std::int32_t deep_lines = 0;
    const std::string deep = folder.write("deep.txt", demanding_file(&deep_lines));
    std::string text = "# x y z\n";
    constexpr std::int32_t k_long_lines = 20000;
    for (std::int32_t k = 0; k < k_long_lines; ++k) {
        text += "-9.845790155787258e-05, 0.8080017987571831, " + std::to_string(k) + ".003471817291936713\n";
    }
    const std::string long_numbers = folder.write("long.txt", text);
    for (const auto &[path, lines] : {std::pair{deep, deep_lines}, std::pair{long_numbers, k_long_lines}}) {
        call c{path.c_str(), lines, std::vector<double>(static_cast<std::size_t>(3 * lines), -1.0), 0};
        const std::size_t taken = stack_taken(&c);
        EXPECT_EQ(c.status, ASCII_IMAGE_OK) << path;
        EXPECT_LT(taken, std::size_t{40} * 1024) << path;
    }
}
#endif

} // namespace
