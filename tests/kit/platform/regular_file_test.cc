#include "kit/platform/regular_file.h"
#include "tests/support/status_print.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kit {
namespace {

// Each kind of thing that may stand under a log's name, opened to append:
// none of them may wait, and only the regular file is taken.
TEST(RegularFileTest, OnlyRegularFilesAndNothingWaits) {
  std::string dir_template =
      (std::filesystem::temp_directory_path() / "zbx_regular_XXXXXX").string();
  const std::string dir = ::mkdtemp(dir_template.data());
  const std::string plain = dir + "/plain";
  std::ofstream(plain) << "hello";
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string zero = dir + "/zero";
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);

  const struct {
    std::string path;
    od_platform::StatusCode append;
  } cases[] = {
      {plain, od_platform::StatusCode::kOk},
      {fifo, od_platform::StatusCode::kNotRegular},
      {zero, od_platform::StatusCode::kNotRegular},
      {dir, od_platform::StatusCode::kNotRegular},
      {dir + "/missing/x", od_platform::StatusCode::kNotFound},
  };
  for (const auto& c : cases) {
    UniqueFd fd;
    EXPECT_EQ(OpenRegularFile(c.path, O_WRONLY | O_APPEND | O_CREAT, &fd),
              c.append)
        << c.path;
    EXPECT_EQ(fd.valid(), c.append == od_platform::StatusCode::kOk) << c.path;
    if (fd.valid()) {
      EXPECT_EQ(::fcntl(fd.get(), F_GETFL) & O_NONBLOCK, 0) << c.path;
      EXPECT_NE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0) << c.path;
    }
  }
  // A name that is missing is made when appending.
  UniqueFd made;
  EXPECT_EQ(
      OpenRegularFile(dir + "/new.log", O_WRONLY | O_APPEND | O_CREAT, &made),
      od_platform::StatusCode::kOk);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kit
