/*
 * Checks reading a whole file or descriptor into memory, by path with a size limit or from a
 * descriptor already open. By path, anything but a regular file is refused. A descriptor may be a
 * file, read from offset 0, or a pipe, read until its write end closes. Every successful read
 * replaces what the buffer held before.
 */
#include "kit/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "kit/platform/unique_fd.h"
#include "tests/support/temp_dir.h"
#include "tests/support/status_print.h"

namespace kit {
namespace {

TEST(WholeFileTest, ReadsUpToTheLimitAndNoFurther) {
  test_support::TempDir dir;
  ASSERT_TRUE(dir.Write("f", std::string(70000, 'x') + "end"));
  const struct {
    std::size_t limit;
    od_platform::StatusCode want;
  } cases[] = {
      {kNoReadLimit, od_platform::StatusCode::kOk},
      {70003, od_platform::StatusCode::kOk},  // exactly the size
      {70002, od_platform::StatusCode::kTooLarge},
      {0, od_platform::StatusCode::kTooLarge},
  };
  for (const auto& c : cases) {
    // Leftover bytes would show in the size: 5 + 70003 = 70008 if the read appended.
    std::string bytes = "stale";
    EXPECT_EQ(ReadRegularFile(dir.Path("f"), &bytes, c.limit), c.want)
        << c.limit;
    if (c.want == od_platform::StatusCode::kOk) {
      EXPECT_EQ(bytes.size(), 70003u);
      EXPECT_EQ(bytes.substr(bytes.size() - 3), "end");
    }
  }
  std::string bytes;
  ASSERT_TRUE(dir.Write("empty", ""));
  // The limit is inclusive, so zero bytes fit a limit of 0.
  EXPECT_EQ(ReadRegularFile(dir.Path("empty"), &bytes, 0),
            od_platform::StatusCode::kOk);
}

TEST(WholeFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  test_support::TempDir dir;
  // A plain blocking open for reading would wait here for a writer and hang the test.
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);  // no writer
  std::string bytes;
  EXPECT_EQ(ReadRegularFile(dir.Path("fifo"), &bytes),
            od_platform::StatusCode::kNotRegular);
  EXPECT_EQ(ReadRegularFile(dir.path(), &bytes), od_platform::StatusCode::kNotRegular);
  EXPECT_EQ(ReadRegularFile(dir.Path("absent"), &bytes),
            od_platform::StatusCode::kNotFound);
}

TEST(WholeFileTest, OpenFileIsReadFromItsStartAndAPipeAsItComes) {
  test_support::TempDir dir;
  ASSERT_TRUE(dir.Write("f", "abcdef"));
  UniqueFd fd(::open(dir.Path("f").c_str(), O_RDONLY | O_CLOEXEC));
  char two[2];
  ASSERT_EQ(::read(fd.get(), two, 2), 2);
  std::string bytes;
  EXPECT_EQ(ReadWholeFd(fd.get(), "f", &bytes), od_platform::StatusCode::kOk);
  EXPECT_EQ(bytes, "abcdef");
  EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 2);  // offset left alone

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  UniqueFd read_end(pipe_fds[0]);
  // Five bytes fit in the pipe's buffer, so one thread can write first and read afterwards.
  ASSERT_EQ(::write(pipe_fds[1], "piped", 5), 5);
  ::close(pipe_fds[1]);
  EXPECT_EQ(ReadWholeFd(read_end.get(), "pipe", &bytes), od_platform::StatusCode::kOk);
  EXPECT_EQ(bytes, "piped");
}

// The roster's buffer grows without clearing: what it ends up holding must
// be the file, byte for byte, after earlier contents and across growth.
TEST(WholeFileTest, FileBytesHoldTheWholeFileAndAPipeAcrossGrowth) {
  test_support::TempDir dir;
  std::string pattern;
  // A period of 23 does not divide power-of-two block sizes, so a block lost, repeated or shifted
  // changes the bytes: 4096 % 23 is 2.
  for (int i = 0; i < 200000; ++i) pattern += static_cast<char>('a' + i % 23);
  ASSERT_TRUE(dir.Write("f", pattern.substr(0, 70003)));
  od_platform::FileBytes bytes;
  bytes.append(pattern.data(), 100);  // stale, and longer after the pipe
  UniqueFd fd(::open(dir.Path("f").c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(ReadWholeFd(fd.get(), "f", &bytes), od_platform::StatusCode::kOk);
  EXPECT_EQ(bytes.view(), pattern.substr(0, 70003));

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  UniqueFd read_end(pipe_fds[0]);
  // 200000 bytes exceed a pipe's default capacity on Linux, so writing them before reading would
  // block for good. The thread closes the write end even after a failed write, or the reader would
  // never see the end.
  std::thread writer([&] {
    std::size_t sent = 0;
    while (sent < pattern.size()) {
      const ssize_t n =
          ::write(pipe_fds[1], pattern.data() + sent, pattern.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(pipe_fds[1]);
  });
  // EXPECT, not ASSERT: returning here would destroy a thread not yet joined, which ends the
  // program.
  EXPECT_EQ(ReadWholeFd(read_end.get(), "pipe", &bytes),
            od_platform::StatusCode::kOk);
  writer.join();
  EXPECT_EQ(bytes.view(), pattern);
}

}  // namespace
}  // namespace kit
