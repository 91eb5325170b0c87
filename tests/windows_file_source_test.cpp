// SPDX-License-Identifier: MIT
// The Win32 file layer: what opens, what a handle is taken for, how pipes
// end, and that the reader shares the file with everyone and lets it go.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_source.h"
#include "quor_ascii_image.h"

namespace {

// A fresh folder under the user's temporary folder, removed with its files.
class WindowsFiles : public ::testing::Test {
  protected:
    // The process id and the test's name keep tests that run at once in separate processes out of
    // each other's folder. CreateDirectoryA fails on an existing folder, so no test starts on
    // leftovers.
    void SetUp() override {
        std::array<char, MAX_PATH> temp{};
        ASSERT_NE(GetTempPathA(static_cast<DWORD>(temp.size()), temp.data()), 0U);
        folder_ = std::string(temp.data()) + "quor_ascii_image_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr)) << GetLastError();
    }
    // The files go first, since RemoveDirectoryA removes only an empty folder. Results are
    // ignored: a test may have deleted a file already, and a name written twice is listed twice.
    void TearDown() override {
        for (const std::string &name : files_) {
            DeleteFileA(name.c_str());
        }
        RemoveDirectoryA(folder_.c_str());
    }
    // Writes the bytes as given, without line end translation, and closes the handle before
    // returning. CREATE_ALWAYS empties an existing file, so a test may write the same name again.
    std::string write_file(const char *name, const std::string &content) {
        std::string path = folder_ + "\\" + name;
        HANDLE file =
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
        EXPECT_EQ(written, content.size());
        CloseHandle(file);
        files_.push_back(path);
        return path;
    }
    const std::string &folder() const { return folder_; }

  private:
    std::string folder_;
    std::vector<std::string> files_;
};

// Read as two fields by two lines this gives {1, 2, 10, 20}: the first field of both lines, then
// the second.
const char k_sample[] = "# sample\n1 10\n2 20\n";

TEST_F(WindowsFiles, OpenFailsOnWhatIsNoReadableFile) {
    const std::string missing = folder() + "\\missing.txt";
    const std::string in_missing_folder = folder() + "\\missing\\image.txt";
    const std::string folder_with_slash = folder() + "\\";
    for (const char *path : {missing.c_str(), in_missing_folder.c_str(), folder().c_str(), folder_with_slash.c_str(),
                             "", static_cast<const char *>(nullptr)}) {
        // Two fields (1 + 1 + 0) by two lines (2 * 1) take four slots. The -1 in each shows below
        // that a failed open writes none.
        std::array<double, 4> values{-1, -1, -1, -1};
        EXPECT_EQ(read_ascii_image(path, 1, 1, 0, 2, 1, values.data()), ASCII_IMAGE_OPEN_FAILED)
            << (path ? path : "(null)");
        EXPECT_EQ(values, (std::array<double, 4>{-1, -1, -1, -1}));
    }
}

TEST_F(WindowsFiles, KindOfEachSource) {
    const std::string path = write_file("image.txt", k_sample);
    quor::file_source source{};
    ASSERT_TRUE(quor::open_file_source(path.c_str(), &source));
    EXPECT_EQ(source.kind, quor::file_kind::stream);
    quor::close_file_source(&source);

    for (const char *device : {"NUL", "nul", "\\\\.\\NUL"}) {
        ASSERT_TRUE(quor::open_file_source(device, &source)) << device;
        EXPECT_EQ(source.kind, quor::file_kind::character_device) << device;
        quor::close_file_source(&source);
    }
}

TEST_F(WindowsFiles, NulDeviceHoldsNoDataLine) {
    for (const char *device : {"NUL", "\\\\.\\NUL"}) {
        std::array<double, 2> values{-1, -1};
        // The null device opens but ends at its first read, so the status is that of a source
        // without data lines, not that of a failed open.
        EXPECT_EQ(read_ascii_image(device, 1, 0, 0, 2, 1, values.data()), ASCII_IMAGE_NO_DATA_LINE) << device;
        EXPECT_EQ(values, (std::array<double, 2>{-1, -1}));
    }
}

TEST_F(WindowsFiles, HandleIsNotInherited) {
    const std::string path = write_file("image.txt", k_sample);
    quor::file_source source{};
    ASSERT_TRUE(quor::open_file_source(path.c_str(), &source));
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(source.handle), &flags));
    // An inheritable handle could pass to a child process, which would keep the file open after
    // the reader has closed its own.
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U);
    quor::close_file_source(&source);
}

// Another party holds the file open for writing, or for deleting, and shares
// only reading: the reader's open must share writing and deleting to succeed.
TEST_F(WindowsFiles, ReadsWhileOthersWriteOrDelete) {
    const std::string path = write_file("image.txt", k_sample);
    for (DWORD access : {DWORD{GENERIC_WRITE}, DWORD{DELETE}, DWORD{GENERIC_READ | GENERIC_WRITE | DELETE}}) {
        // Sharing is checked both ways: with FILE_SHARE_READ here, the reader's open also fails if
        // it asks for more than reading.
        HANDLE other = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << GetLastError();
        std::array<double, 4> values{};
        EXPECT_EQ(read_ascii_image(path.c_str(), 1, 1, 0, 2, 1, values.data()), ASCII_IMAGE_OK) << access;
        EXPECT_EQ(values, (std::array<double, 4>{1, 2, 10, 20}));
        CloseHandle(other);
    }
}

// Whatever the status, the file is closed when the call returns: it then
// opens for exclusive use, renames and deletes.
TEST_F(WindowsFiles, FileIsFreeAfterEveryStatus) {
    struct status_case {
        const char *content;
        int32_t status;
    };
    // Each content is read as three fields by two lines. Two fields a line are still OK, since the
    // last field may be missing. A single line is too short a file, and the line "2" lacks its
    // second field as well as its third.
    const status_case cases[] = {
        {"1 10\n2 20\n", ASCII_IMAGE_OK},
        {"# header only\n", ASCII_IMAGE_NO_DATA_LINE},
        {"1 10\n", ASCII_IMAGE_SHORT_FILE},
        {"1 10 100\n2\n", ASCII_IMAGE_MISSING_FIELD},
    };
    for (const status_case &c : cases) {
        const std::string path = write_file("image.txt", c.content);
        std::array<double, 6> values{};
        EXPECT_EQ(read_ascii_image(path.c_str(), 1, 1, 1, 2, 1, values.data()), c.status) << c.content;
        // A share mode of 0 conflicts with a reading handle still open on the file, however that
        // handle shares it, so this succeeds only after the reader's close.
        HANDLE exclusive =
            CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(exclusive, INVALID_HANDLE_VALUE) << c.content << ": " << GetLastError();
        CloseHandle(exclusive);
        const std::string renamed = folder() + "\\renamed.txt";
        EXPECT_TRUE(MoveFileA(path.c_str(), renamed.c_str())) << GetLastError();
        EXPECT_TRUE(DeleteFileA(renamed.c_str())) << GetLastError();
    }
}

// A named pipe whose server end writes `pieces` one by one, then closes.
class PipeWriter {
  public:
    // The pipe exists before the constructor returns, so a test can open path() at once. pipe_ is
    // set before the thread starts, and from then on the thread alone uses it.
    explicit PipeWriter(std::vector<std::string> pieces) {
        static int serial = 0;
        name_ = "\\\\.\\pipe\\quor_ascii_image_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++serial);
        pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                 nullptr);
        EXPECT_NE(pipe_, INVALID_HANDLE_VALUE) << GetLastError();
        writer_ = std::thread([this, pieces = std::move(pieces)] {
            // A client may open the pipe between its creation and this call. ConnectNamedPipe then
            // returns FALSE with ERROR_PIPE_CONNECTED, though the connection is ready for use.
            if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
                return;
            }
            for (const std::string &piece : pieces) {
                DWORD written = 0;
                if (!WriteFile(pipe_, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr)) {
                    break; // the reader has stopped reading and closed its end
                }
            }
            FlushFileBuffers(pipe_); // until the reader has it all, or has gone
            CloseHandle(pipe_);
        });
    }
    PipeWriter(const PipeWriter &) = delete;
    PipeWriter &operator=(const PipeWriter &) = delete;
    // Waits for the thread, which ends normally once a client has opened the pipe and has read
    // everything or closed its end.
    ~PipeWriter() { writer_.join(); }
    const char *path() const { return name_.c_str(); }

  private:
    std::string name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::thread writer_;
};

TEST(WindowsPipe, IsAStreamThatEndsWhenTheWriterCloses) {
    PipeWriter writer({"abc", "def"});
    quor::file_source source{};
    ASSERT_TRUE(quor::open_file_source(writer.path(), &source));
    EXPECT_EQ(source.kind, quor::file_kind::stream);
    std::string received;
    std::array<unsigned char, 16> buffer{};
    std::ptrdiff_t count = 0;
    // The two pieces may arrive in one read or in several, so they are joined first and only the
    // whole text is compared.
    while ((count = quor::read_file_source(&source, buffer.data(), buffer.size())) > 0) {
        received.append(reinterpret_cast<const char *>(buffer.data()), static_cast<std::size_t>(count));
    }
    EXPECT_EQ(count, 0) << "the writer's close is the end of input, not a failure";
    EXPECT_EQ(received, "abcdef");
    quor::close_file_source(&source);
}

TEST(WindowsPipe, ReadsAnImageWrittenInPieces) {
    // Line ends in CR LF, some pairs split between two writes.
    PipeWriter writer({"# sample\r\n1 10", " 100\r", "\n2 20 200\r\n3", " 30\r", "\n"});
    // The third line has two of its three fields. Its last slot, 2 * 3 + 2 = 8, keeps the -1 and
    // the status is still OK.
    std::array<double, 9> values{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(read_ascii_image(writer.path(), 1, 1, 1, 3, 1, values.data()), ASCII_IMAGE_OK);
    EXPECT_EQ(values, (std::array<double, 9>{1, 2, 3, 10, 20, 30, 100, 200, -1}));
}

TEST(WindowsPipe, EndOfFileByteEndsThePipe) {
    PipeWriter writer({"1 10\n2 20", "\x1a", "\n3 30\n"});
    // The 0x1A byte ends the input inside the second line: "2 20" counts without a line feed, and
    // "3 30" is not read. Two lines of the three asked for make a short file, and slots 2 and 5
    // keep their -1.
    std::array<double, 6> values{-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(read_ascii_image(writer.path(), 1, 1, 0, 3, 1, values.data()), ASCII_IMAGE_SHORT_FILE);
    EXPECT_EQ(values, (std::array<double, 6>{1, 2, -1, 10, 20, -1}));
}

TEST(WindowsPipe, EndsBeforeTheFirstDataLine) {
    PipeWriter writer({"# header\n", "* header\n"});
    std::array<double, 1> values{-1};
    EXPECT_EQ(read_ascii_image(writer.path(), 1, 0, 0, 1, 1, values.data()), ASCII_IMAGE_NO_DATA_LINE);
}

} // namespace
