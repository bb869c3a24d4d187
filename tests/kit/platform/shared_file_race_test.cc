// Shared files under fire: a save killed at any moment leaves a whole file,
// and a reader always holds the file the name points to even while saves
// replace it.
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "gtest/gtest.h"
#include "od_platform.h"
#include "tests/support/temp_dir.h"
#include "tests/support/status_print.h"

namespace {

using od_platform::LockedFile;
using od_platform::LockMode;
using od_platform::StatusCode;
using test_support::TempDir;

// Version v of the file: an 8-digit header, then a body whose length and
// bytes depend on v, so any mix of two versions or a cut is detected.
std::string Contents(long v) {
  char head[16];
  std::snprintf(head, sizeof head, "%08ld", v);
  const std::size_t size = 500 + static_cast<std::size_t>(v * 7919 % 60000);
  return head + std::string(size, static_cast<char>('a' + v % 26));
}

// The version of a whole file; -1 when it is torn or foreign.
long VersionOf(const std::string& bytes) {
  if (bytes.size() < 8) return -1;
  const std::string head = bytes.substr(0, 8);
  char* end = nullptr;
  const long v = std::strtol(head.c_str(), &end, 10);
  if (end != head.c_str() + head.size()) return -1;
  return bytes == Contents(v) ? v : -1;
}

// Saves versions first, first+1, ... until killed.
[[noreturn]] void SaveForever(const std::string& path, long first) {
  for (long v = first;; ++v) {
    LockedFile f;
    if (od_platform::OpenWithRetry(path, LockMode::kExclusive, 5,
                                   od_platform::SystemClock(), nullptr,
                                   &f) != StatusCode::kOk) {
      ::_exit(2);
    }
    od_platform::Status err;
    if (f.ReplaceContents(Contents(v), &err) != StatusCode::kOk)
      ::_exit(3);
  }
}

void Stop(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

TEST(SharedFileRaceTest, SaveKilledAtRandomMomentsLeavesAWholeFile) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.Path("profile.lst");
  dir.Write("profile.lst", Contents(0));
  std::mt19937 rng(301);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  long version = 0;
  long changes = 0;
  for (int round = 0; round < 200; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever(path, version + 1);
    ::usleep(static_cast<useconds_t>(delay_us(rng)));
    Stop(child);
    const long now = VersionOf(dir.Read("profile.lst"));
    ASSERT_GE(now, version) << "round " << round;
    if (now != version) ++changes;
    version = now;
  }
  // The kills landed in the middle of saves too, not only before the first.
  EXPECT_GT(changes, 0);
  EXPECT_GT(version, 0);
  // The next save sweeps away what the killed ones left behind.
  LockedFile f;
  ASSERT_EQ(LockedFile::Open(path, LockMode::kExclusive, &f), StatusCode::kOk);
  od_platform::Status err;
  ASSERT_EQ(f.ReplaceContents(Contents(version + 1), &err), StatusCode::kOk)
      << err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"profile.lst"});
}

// A writer that plays by the locking rules, run from a signal handler so
// that it can strike between any two steps of an open, and in particular
// between an open(2) and the lock that follows it. Async-signal-safe calls
// only.
struct SignalWriter {
  const char* name = nullptr;
  const char* temp = nullptr;
  volatile sig_atomic_t saves = 0;
};
SignalWriter g_writer;

void SaveFromSignal(int) {
  const int saved_errno = errno;
  const int fd = ::open(g_writer.name, O_RDWR);
  if (fd >= 0) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
      const int out = ::open(g_writer.temp, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        char body[8];
        int n = g_writer.saves + 1;
        for (int i = 7; i >= 0; --i, n /= 10)
          body[i] = static_cast<char>('0' + n % 10);
        if (::write(out, body, sizeof body) == sizeof body &&
            ::rename(g_writer.temp, g_writer.name) == 0) {
          g_writer.saves = g_writer.saves + 1;
        }
        ::close(out);
      }
    }
    ::close(fd);
  }
  errno = saved_errno;
}

TEST(SharedFileRaceTest, ReaderHoldsTheFileTheNameNamesWhileSavesReplaceIt) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.Path("profile.lst");
  const std::string temp = dir.Path("profile.tmp");
  dir.Write("profile.lst", "00000000");
  g_writer.name = path.c_str();
  g_writer.temp = temp.c_str();
  g_writer.saves = 0;

  struct sigaction action {
  }, old_action{};
  action.sa_handler = SaveFromSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, &old_action), 0);
  sigset_t alarm_only, old_mask;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);

  int mismatches = 0, reads = 0;
  itimerval tick{{0, 300}, {0, 300}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &tick, nullptr), 0);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    LockedFile f;
    if (LockedFile::Open(path, LockMode::kShared, &f) != StatusCode::kOk) {
      continue;
    }
    // Held: the writer is locked out, so it may run now without harm; the
    // comparison itself is kept free of it only to keep the reads simple.
    ::sigprocmask(SIG_BLOCK, &alarm_only, &old_mask);
    std::string held;
    const bool read_ok = f.ReadAll(&held) == StatusCode::kOk;
    const std::string named = dir.Read("profile.lst");
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ASSERT_TRUE(read_ok);
    // A verified hold is on the file under the name; a hold on the file a
    // save replaced a moment ago would show older bytes than the name.
    if (held != named) ++mismatches;
    ++reads;
  }
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &old_action, nullptr);
  EXPECT_EQ(mismatches, 0) << "of " << reads << " reads";
  EXPECT_GT(g_writer.saves, 100);
}

}  // namespace
