// SPDX-License-Identifier: MIT
// quor_ascii_image.dll as a Windows host sees it: loaded by file name, its one
// function found by name and by ordinal 1, and its version resource; on
// 64-bit x86 a large file read through it on the batch kernels that the
// processor has.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/batch_kernel_sets.h"
#include "quor_ascii_image.h"
#include "read_image.h"
#include "support/bits.h"
#include "support/image_files.h"

namespace {

using read_ascii_image_fn = decltype(&read_ascii_image);

class WindowsDll : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = LoadLibraryA("quor_ascii_image.dll");
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    FARPROC find(const char *name) const { return GetProcAddress(module_, name); }
    FARPROC find(WORD ordinal) const { return GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)); }
    HMODULE module() const { return module_; }

  private:
    HMODULE module_ = nullptr;
};

TEST_F(WindowsDll, ExportsReadAsciiImageByNameAtOrdinalOne) {
    const FARPROC by_name = find("read_ascii_image");
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(find(WORD{1}), by_name);
    EXPECT_EQ(find(WORD{2}), nullptr);
    // Undecorated: neither the C nor the stdcall decoration of x86.
    EXPECT_EQ(find("_read_ascii_image"), nullptr);
    EXPECT_EQ(find("read_ascii_image@28"), nullptr);
    EXPECT_EQ(find("_read_ascii_image@28"), nullptr);
}

TEST_F(WindowsDll, ReadsTheSampleThroughTheExport) {
    // Through void (*)(), the generic function pointer type that the cast
    // check accepts, as GetProcAddress's FARPROC is not the real type.
    auto *const read_image =
        reinterpret_cast<read_ascii_image_fn>(reinterpret_cast<void (*)()>(find("read_ascii_image")));
    ASSERT_NE(read_image, nullptr);
    std::array<double, 12> values{};
    values.fill(-1);
    EXPECT_EQ(read_image(SAMPLE, 1, 1, 1, 2, 2, values.data()), ASCII_IMAGE_OK);
    EXPECT_EQ(values, (std::array<double, 12>{1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, -1}));
}

TEST_F(WindowsDll, CallsOnManyThreadsAtOnce) {
    auto *const read_image =
        reinterpret_cast<read_ascii_image_fn>(reinterpret_cast<void (*)()>(find("read_ascii_image")));
    ASSERT_NE(read_image, nullptr);
    constexpr int k_threads = 8;
    constexpr int k_calls = 100;
    std::array<int, k_threads> wrong{};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([read_image, &wrong, t] {
            const std::array<double, 12> expected{1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, -1};
            for (int call = 0; call < k_calls; ++call) {
                std::array<double, 12> values{};
                values.fill(-1);
                if (read_image(SAMPLE, 1, 1, 1, 2, 2, values.data()) != ASCII_IMAGE_OK || values != expected) {
                    ++wrong[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, (std::array<int, k_threads>{}));
}

// A processor with AVX2 gets a batch kernel set in the 64-bit DLL, the
// same as these tests' own objects, built alike, choose; on a file of
// short numbers large enough for the read to choose one, the DLL stores
// the bits that the reading in turn stores. (The 32-bit DLL has no such
// set: on 32-bit x86 the reader keeps the baseline.)
TEST_F(WindowsDll, ReadsALargeFileOnTheBatchKernels) {
#if QUOR_X86_64
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) {
        EXPECT_NE(quor::choose_batch_kernels(), quor::batch_kernel_choice::none);
    }
#endif
    std::string text = "# x y z\n";
    std::int32_t lines = 0;
    for (; text.size() < (std::size_t{4} << 20); ++lines) {
        const int n = lines * 7919 % 100003;
        text += std::to_string(n % 1000) + " -" + std::to_string(n % 97) + "." + std::to_string(n % 1000) + " " +
                std::to_string(n) + (lines % 1000 == 0 ? " 1.5e3\n" : "\n");
    }
    const quor_test::temp_folder folder;
    const std::string path = folder.write("large.txt", text);
    auto *const read_image =
        reinterpret_cast<read_ascii_image_fn>(reinterpret_cast<void (*)()>(find("read_ascii_image")));
    ASSERT_NE(read_image, nullptr);
    std::vector<double> values(static_cast<std::size_t>(lines) * 3, -1.0);
    std::vector<double> in_turn = values;
    ASSERT_EQ(read_image(path.c_str(), 3, 0, 0, lines, 1, values.data()), ASCII_IMAGE_OK);
    ASSERT_EQ(quor::read_image(path.c_str(), 3, 0, 0, lines, 1, in_turn.data(), quor::k_no_kernel_choice),
              ASCII_IMAGE_OK);
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(quor_test::bits_of(values[i]), quor_test::bits_of(in_turn[i])) << i;
    }
}

TEST_F(WindowsDll, CarriesTheProjectVersion) {
    std::array<char, MAX_PATH> path{};
    ASSERT_NE(GetModuleFileNameA(module(), path.data(), static_cast<DWORD>(path.size())), 0U);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.data(), &ignored);
    ASSERT_NE(size, 0U) << GetLastError();
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.data(), 0, size, info.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD{QUOR_VERSION_MAJOR} << 16 | QUOR_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD{QUOR_VERSION_PATCH} << 16);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_DLL});
}

// Hosts on Windows change the floating-point control word: other rounding
// modes, x87 precision of 24 or 64 bits on x86, exceptions unmasked (the
// trap of any inexact operation). The numbers come out bit for bit the same,
// and no trap fires.
class WindowsFloatingPointControl : public WindowsDll {
  protected:
    void SetUp() override {
        WindowsDll::SetUp();
        std::array<char, MAX_PATH> temp{};
        ASSERT_NE(GetTempPathA(static_cast<DWORD>(temp.size()), temp.data()), 0U);
        path_ = std::string(temp.data()) + "quor_ascii_image_fp_" + std::to_string(GetCurrentProcessId()) + ".txt";
        std::string text = "# numbers near the edges of rounding and of the double range\n";
        for (const char *number : k_numbers) {
            text += number;
            text += '\n';
        }
        HANDLE file =
            CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        CloseHandle(file);
    }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        WindowsDll::TearDown();
    }

    // Reads the numbers under the control word `control` (for the bits in
    // `mask`), restoring the caller's control word before anything else.
    std::vector<std::uint64_t> read_under(unsigned int control, unsigned int mask, std::int32_t *status) {
        auto *const read_image =
            reinterpret_cast<read_ascii_image_fn>(reinterpret_cast<void (*)()>(find("read_ascii_image")));
        std::vector<double> values(std::size(k_numbers), -1.0);
        const auto lines = static_cast<std::int32_t>(values.size());
        const unsigned int saved = _control87(0, 0);
        _clearfp();
        _control87(control, mask);
        *status = read_image(path_.c_str(), 1, 0, 0, lines, 1, values.data());
        _clearfp();
        _control87(saved, 0xffffffffU);
        std::vector<std::uint64_t> bits(values.size());
        std::memcpy(bits.data(), values.data(), values.size() * sizeof(double));
        return bits;
    }

    static constexpr const char *k_numbers[] = {
        "0.1",
        "-93.7",
        "0.000001",
        "0.30000000000000004",
        "1e23",
        "8.988465674311579e307",
        "9007199254740993",
        "9223372036854775809",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1e400",
        "2.2250738585072011e-308",
        "2.2250738585072012e-308",
        "4.9406564584124654e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "1e-400",
        "-0",
        "123456789012345678901234567890.5e-10",
        "7.0420557077594588669468784357561207962098443483187940792729600000e-310",
        "0.500000000000000166533453693773481063544750213623046875",
    };

  private:
    std::string path_;
};

TEST_F(WindowsFloatingPointControl, SameBitsUnderEveryControlWord) {
    std::int32_t status = 0;
    const std::vector<std::uint64_t> expected = read_under(0, 0, &status);
    ASSERT_EQ(status, ASCII_IMAGE_OK);
    ASSERT_EQ(expected.front(), quor_test::bits_of(0.1));
    struct control_case {
        const char *name;
        unsigned int control;
        unsigned int mask;
    };
    std::vector<control_case> cases = {
        {"round up", _RC_UP, _MCW_RC},
        {"round down", _RC_DOWN, _MCW_RC},
        {"round toward zero", _RC_CHOP, _MCW_RC},
        {"every exception unmasked", 0, _MCW_EM},
    };
#if defined(_M_IX86) || defined(__i386__)
    cases.push_back({"x87 64-bit precision, round up", _PC_64 | _RC_UP, _MCW_PC | _MCW_RC});
    cases.push_back({"x87 24-bit precision", _PC_24, _MCW_PC});
#endif
    for (const control_case &c : cases) {
        EXPECT_EQ(read_under(c.control, c.mask, &status), expected) << c.name;
        EXPECT_EQ(status, ASCII_IMAGE_OK) << c.name;
    }
}

} // namespace
