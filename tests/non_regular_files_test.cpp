// SPDX-License-Identifier: MIT
// Files that are not plain disk files: named pipes fed by a writer thread, a
// pseudo-terminal as the character device, /dev/null, a file that changes
// while it is read, symbolic links, overlong paths and unreadable files; and
// the descriptor of the call: closed after every status, never inherited.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "quor_ascii_image.h"
#include "support/image_files.h"

namespace {

using quor_test::read_image;
using quor_test::read_result;
using quor_test::temp_folder;
using quor_test::write_all;

using quor_test::expect_values;
using quor_test::U;

void pause_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Bytes waiting in a pipe or in a terminal's input queue.
int queued_bytes(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// Waits until `fd`'s queue holds `count` bytes: the reader has taken what
// came before (count 0), or what was written has arrived.
bool wait_for_queue(int fd, int count) {
    for (int round = 0; round < 10000; ++round) {
        if (queued_bytes(fd) == count) {
            return true;
        }
        pause_ms(1);
    }
    return false;
}

// One piece of what a writer sends. With `after_drain`, it is written only
// once the reader has taken everything before it and had a moment to wait in
// its next read, so that the piece arrives in a read of its own.
struct piece {
    std::string bytes;
    bool after_drain;
    int pause_before_ms;
};

// Writes the pieces into `fd`, watching the queue on `queue_fd`.
void feed(int fd, int queue_fd, const std::vector<piece> &pieces) {
    for (const piece &p : pieces) {
        if (p.after_drain) {
            wait_for_queue(queue_fd, 0);
            pause_ms(20);
        }
        if (p.pause_before_ms > 0) {
            pause_ms(p.pause_before_ms);
        }
        write_all(fd, p.bytes);
    }
}

// Opens the write end of a named pipe once a reader has opened it, giving up
// after ten seconds instead of blocking for ever.
int open_fifo_writer(const std::string &path) {
    for (int round = 0; round < 10000; ++round) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        pause_ms(1);
    }
    return -1;
}

// A named pipe in a fresh folder and a thread that feeds it to whoever opens
// it for reading.
class fed_pipe {
  public:
    explicit fed_pipe(std::vector<piece> pieces) : path_(folder_.path() + "/pipe") {
        if (mkfifo(path_.c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
        }
        writer_ = std::thread([this, pieces = std::move(pieces)] {
            const int fd = open_fifo_writer(path_);
            if (fd < 0) {
                return;
            }
            feed(fd, fd, pieces);
            close(fd);
        });
    }
    ~fed_pipe() { writer_.join(); }
    fed_pipe(const fed_pipe &) = delete;
    fed_pipe &operator=(const fed_pipe &) = delete;
    const std::string &path() const { return path_; }

  private:
    temp_folder folder_;
    std::string path_;
    std::thread writer_;
};

class SpecialFiles : public testing::Test {
  protected:
    // A writer whose reader has gone must see EPIPE, not die of SIGPIPE.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(SpecialFiles, PipeEndsForGoodAtEofByte) {
    // After the 0x1A nothing more is read, although more lines arrive.
    const fed_pipe pipe({{"1\n2\x1A tail\n", false, 0}, {"\n3\n4\n", true, 0}});
    const read_result result = read_image(pipe.path(), 1, 4);
    EXPECT_EQ(result.status, ASCII_IMAGE_SHORT_FILE);
    expect_values(result, {1, 2, U, U});
}

// The same bytes as a disk file and as a pipe whose writer sends them a few
// bytes at a time give the same result.
TEST_F(SpecialFiles, PipeFedInSmallPiecesReadsLikeTheFile) {
    std::string bytes = "# slow writer\r\n* fields: a b c\r\n";
    for (int line = 0; line < 40; ++line) {
        bytes += std::to_string(line) + (line % 2 != 0 ? ",," : " ") + std::to_string(line * 10) + ";" +
                 std::to_string(line * 100) + (line % 3 == 0 ? "\r\n" : "\n");
    }
    std::vector<piece> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += 1 + at % 3) {
        pieces.push_back({bytes.substr(at, 1 + at % 3), false, 1});
    }
    const temp_folder folder;
    const read_result from_file = read_image(folder.write("image.txt", bytes), 3, 40);
    ASSERT_EQ(from_file.status, ASCII_IMAGE_OK);
    const fed_pipe pipe(pieces);
    const read_result from_pipe = read_image(pipe.path(), 3, 40);
    EXPECT_EQ(from_pipe.status, ASCII_IMAGE_OK);
    EXPECT_EQ(from_pipe.values, from_file.values);
    EXPECT_EQ(from_pipe.values[39], 39);
    EXPECT_EQ(from_pipe.values[40 + 39], 390);
}

// A carriage return at the end of one read and its line feed at the start of
// the next are still one line end, and the carriage return is dropped: the
// line of 4094 bytes, CR and LF is one line of 4095 bytes, not cut in two.
TEST_F(SpecialFiles, PipeCarriageReturnAndLineFeedInTwoReads) {
    const std::string first = "7" + std::string(4093, 'x') + "\r"; // one atomic pipe write
    const fed_pipe pipe({{first, false, 0}, {"\n8\n", true, 0}});
    const read_result result = read_image(pipe.path(), 1, 2);
    EXPECT_EQ(result.status, ASCII_IMAGE_OK);
    expect_values(result, {7, 8});
}

// A pseudo-terminal in raw mode: the slave's name is the path, so the reader
// sees a character device; the test writes into the master.
class raw_terminal {
  public:
    raw_terminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, name, sizeof name) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            return;
        }
        path_ = name;
        // Kept open by the test: it holds the raw mode and shows the queue.
        slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave_ < 0 || tcgetattr(slave_, &mode) != 0) {
            ADD_FAILURE() << "cannot open " << name << ": " << std::strerror(errno);
            return;
        }
        cfmakeraw(&mode);
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        EXPECT_EQ(tcsetattr(slave_, TCSANOW, &mode), 0);
    }
    ~raw_terminal() {
        if (feeder_.joinable()) {
            feeder_.join();
        }
        hang_up();
        if (slave_ >= 0) {
            close(slave_);
        }
    }
    raw_terminal(const raw_terminal &) = delete;
    raw_terminal &operator=(const raw_terminal &) = delete;

    const std::string &path() const { return path_; }

    // Bytes that are waiting before the call starts: its first read takes
    // them all at once.
    void preload(const std::string &bytes) {
        write_all(master_, bytes);
        EXPECT_TRUE(wait_for_queue(slave_, static_cast<int>(bytes.size())));
    }

    // Sends the pieces from a thread while the call reads. Once they are
    // sent and read, or after a few seconds, the terminal hangs up, so that a
    // reader that waits for more than it should still returns.
    void feed_while_reading(std::vector<piece> pieces) {
        feeder_ = std::thread([this, pieces = std::move(pieces)] {
            feed(master_, slave_, pieces);
            wait_for_queue(slave_, 0);
            for (int round = 0; round < 3000 && !call_done_.load(); ++round) {
                pause_ms(1);
            }
            hang_up();
        });
    }
    void call_returned() { call_done_.store(true); }

  private:
    void hang_up() {
        const int fd = master_.exchange(-1);
        if (fd >= 0) {
            close(fd);
        }
    }

    std::atomic<int> master_{-1};
    int slave_ = -1;
    std::string path_;
    std::thread feeder_;
    std::atomic<bool> call_done_{false};
};

// On a terminal, 0x1A drops the rest of the read it came in, and later reads
// carry on: "xx" is lost, the line "1" goes on in the next read.
TEST_F(SpecialFiles, TerminalEofByteDropsTheRestOfItsRead) {
    raw_terminal terminal;
    ASSERT_FALSE(terminal.path().empty());
    terminal.preload("# h\n1\x1Axx\n");
    terminal.feed_while_reading({{"\n5\n", true, 0}});
    const read_result result = read_image(terminal.path(), 1, 2);
    terminal.call_returned();
    EXPECT_EQ(result.status, ASCII_IMAGE_OK);
    expect_values(result, {1, 5});
}

// A read that begins with 0x1A is an end of input that ends the line "2"
// without a line feed; the next read carries on with the line "3".
TEST_F(SpecialFiles, TerminalReadStartingWithEofByteEndsOnlyThatRead) {
    raw_terminal terminal;
    ASSERT_FALSE(terminal.path().empty());
    terminal.preload("1\n2");
    terminal.feed_while_reading({{"\x1Ajunk", true, 0}, {"3\n", true, 0}});
    const read_result result = read_image(terminal.path(), 1, 3);
    terminal.call_returned();
    EXPECT_EQ(result.status, ASCII_IMAGE_OK);
    expect_values(result, {1, 2, 3});
}

TEST_F(SpecialFiles, DevNullHasNoDataLine) {
    EXPECT_EQ(read_image("/dev/null", 1, 1).status, ASCII_IMAGE_NO_DATA_LINE);
    EXPECT_EQ(read_image("/dev/null", 0, 0).status, ASCII_IMAGE_NO_DATA_LINE);
}

// Another thread truncates and rewrites the file while it is read. Whatever
// the call sees, it returns a status and writes nothing outside the slots,
// and every value it stores is one the file held.
TEST_F(SpecialFiles, FileChangingWhileRead) {
    const temp_folder folder;
    const std::string path = folder.write("changing.txt", "# changing\n");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        for (int round = 0; !stop.load(); ++round) {
            if (ftruncate(fd, 0) != 0) {
                break;
            }
            std::string lines = "# round\n";
            for (int line = 0; line < 50 + round % 200; ++line) {
                lines += std::to_string(line) + " " + std::to_string(line) + "\n";
            }
            for (std::size_t at = 0; at < lines.size(); at += 512) {
                write_all(fd, lines.substr(at, 512));
            }
        }
        close(fd);
    });
    constexpr std::int32_t k_fields = 2;
    constexpr std::int32_t k_lines = 120;
    constexpr std::size_t k_guard = 16;
    const double guard = -12345.5;
    for (int call = 0; call < 300; ++call) {
        std::vector<double> block(k_guard + k_fields * k_lines + k_guard, guard);
        double *values = block.data() + k_guard;
        const std::int32_t status = read_ascii_image(path.c_str(), k_fields, 0, 0, k_lines, 1, values);
        EXPECT_TRUE(status == ASCII_IMAGE_OK || status == ASCII_IMAGE_NO_DATA_LINE ||
                    status == ASCII_IMAGE_SHORT_FILE || status == ASCII_IMAGE_MISSING_FIELD)
            << status;
        for (std::size_t k = 0; k < k_guard; ++k) {
            ASSERT_EQ(block[k], guard) << "before the array, call " << call;
            ASSERT_EQ(block[block.size() - 1 - k], guard) << "after the array, call " << call;
        }
        for (std::int32_t k = 0; k < k_fields * k_lines; ++k) {
            const double v = values[k];
            ASSERT_TRUE(v == guard || (v >= 0 && v < 250 && v == static_cast<int>(v))) << v << " in slot " << k;
        }
    }
    stop.store(true);
    writer.join();
}

TEST_F(SpecialFiles, SymbolicLinks) {
    const temp_folder folder;
    const std::string file = folder.write("image.txt", "# h\n1 2\n3 4\n");
    ASSERT_EQ(symlink(file.c_str(), (folder.path() + "/to_file").c_str()), 0);
    ASSERT_EQ(symlink(folder.path().c_str(), (folder.path() + "/to_folder").c_str()), 0);
    ASSERT_EQ(symlink((folder.path() + "/nowhere").c_str(), (folder.path() + "/dangling").c_str()), 0);

    const read_result through_link = read_image(folder.path() + "/to_file", 2, 2);
    EXPECT_EQ(through_link.status, ASCII_IMAGE_OK);
    expect_values(through_link, {1, 3, 2, 4});
    const read_result to_folder = read_image(folder.path() + "/to_folder", 2, 2);
    EXPECT_EQ(to_folder.status, ASCII_IMAGE_OPEN_FAILED);
    expect_values(to_folder, {U, U, U, U});
    EXPECT_EQ(read_image(folder.path() + "/dangling", 2, 2).status, ASCII_IMAGE_OPEN_FAILED);
}

TEST_F(SpecialFiles, OverlongPathsFailToOpen) {
    const temp_folder folder;
    const std::string file = folder.write("image.txt", "1\n");
    // Longer than PATH_MAX in all, though it names the file.
    std::string long_path = folder.path();
    while (long_path.size() <= PATH_MAX) {
        long_path += "/.";
    }
    long_path += "/image.txt";
    const read_result whole = read_image(long_path, 1, 1);
    EXPECT_EQ(whole.status, ASCII_IMAGE_OPEN_FAILED);
    expect_values(whole, {U});
    // One name longer than NAME_MAX.
    EXPECT_EQ(read_image(folder.path() + "/" + std::string(NAME_MAX + 1, 'n'), 1, 1).status, ASCII_IMAGE_OPEN_FAILED);
}

TEST_F(SpecialFiles, UnreadableFileFailsToOpen) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads a file whatever its permission bits";
    }
    const temp_folder folder;
    const std::string file = folder.write("secret.txt", "1\n");
    ASSERT_EQ(chmod(file.c_str(), 0200), 0);
    const read_result result = read_image(file, 1, 1);
    EXPECT_EQ(result.status, ASCII_IMAGE_OPEN_FAILED);
    expect_values(result, {U});
}

// After every status, on every kind of file, the call has closed what it
// opened.
TEST_F(SpecialFiles, NoDescriptorLeftOpenAfterAnyStatus) {
    const temp_folder folder;
    struct call_case {
        std::string path;
        std::int32_t status;
    };
    const std::vector<call_case> cases = {
        {folder.write("ok", "1 2\n3 4\n"), ASCII_IMAGE_OK},
        {folder.write("headers", "# a\n"), ASCII_IMAGE_NO_DATA_LINE},
        {folder.write("short", "1 2\n"), ASCII_IMAGE_SHORT_FILE},
        {folder.write("missing", "1 2\n,,"), ASCII_IMAGE_MISSING_FIELD}, // no field at all in line 1
        {folder.write("eof_byte", "1 2\n\x1A"), ASCII_IMAGE_SHORT_FILE},
        {folder.path(), ASCII_IMAGE_OPEN_FAILED},
        {folder.path() + "/absent", ASCII_IMAGE_OPEN_FAILED},
        {"/dev/null", ASCII_IMAGE_NO_DATA_LINE},
    };
    const int before = quor_test::open_descriptor_count();
    ASSERT_GT(before, 0);
    for (const call_case &c : cases) {
        EXPECT_EQ(read_image(c.path, 2, 2).status, c.status) << c.path;
        EXPECT_EQ(quor_test::open_descriptor_count(), before) << c.path;
    }
    {
        const fed_pipe pipe({{"1 2\n", false, 0}});
        EXPECT_EQ(read_image(pipe.path(), 2, 2).status, ASCII_IMAGE_SHORT_FILE);
    }
    EXPECT_EQ(quor_test::open_descriptor_count(), before) << "pipe";
}

// The descriptors this process has open on `path`, other than `except`.
std::vector<int> descriptors_on(const std::string &path, int except) {
    std::vector<int> found;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        const int fd = std::atoi(entry.path().filename().c_str());
        if (!error && target == path && fd != except) {
            found.push_back(fd);
        }
    }
    return found;
}

// While the call waits on a pipe, its descriptor is found and checked: a
// child the host starts meanwhile does not inherit it.
TEST_F(SpecialFiles, DescriptorNotInheritedByChildren) {
    const temp_folder folder;
    const std::string path = folder.path() + "/pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::vector<int> flags;
    std::thread writer([&] {
        const int fd = open_fifo_writer(path);
        if (fd < 0) {
            return;
        }
        for (int round = 0; round < 1000 && flags.empty(); ++round) {
            for (const int reader_fd : descriptors_on(path, fd)) {
                flags.push_back(fcntl(reader_fd, F_GETFD));
            }
            pause_ms(1);
        }
        write_all(fd, "1\n");
        close(fd);
    });
    const read_result result = read_image(path, 1, 1);
    writer.join();
    EXPECT_EQ(result.status, ASCII_IMAGE_OK);
    ASSERT_EQ(flags.size(), 1U) << "the call's descriptor was not found";
    EXPECT_NE(flags[0] & FD_CLOEXEC, 0);
}

} // namespace

#endif
