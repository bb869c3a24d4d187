#include "kit/platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
  EXPECT_EQ(ReadRegularFile(dir.Path("empty"), &bytes, 0),
            od_platform::StatusCode::kOk);
}

TEST(WholeFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  test_support::TempDir dir;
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
  ASSERT_EQ(::write(pipe_fds[1], "piped", 5), 5);
  ::close(pipe_fds[1]);
  EXPECT_EQ(ReadWholeFd(read_end.get(), "pipe", &bytes), od_platform::StatusCode::kOk);
  EXPECT_EQ(bytes, "piped");
}

}  // namespace
}  // namespace kit
