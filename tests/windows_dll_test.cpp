// quor_ascii_image.dll as a Windows host sees it: loaded by file name, its one
// function found by name and by ordinal 1, and its version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "quor_ascii_image.h"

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

} // namespace
