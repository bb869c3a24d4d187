/*
 * Finds a Chromium program and runs it headless to its end, collecting what it prints on stdout. A
 * run has its own temporary profile and process group, and one loop both drains the output pipe
 * and checks for the exit under a single deadline. After the loop the whole group is killed, so
 * helpers do not outlive the run. The result is either ok or carries a reason in `why`.
 */
#include "tests/support/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tests/support/temp_dir.h"

namespace test_support {
namespace {

bool Executable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // For "/usr/bin:/bin" the pieces are 0-8 and 9-13; after the last one `start` becomes 14, past
    // the size, and the loop ends.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    // Empty entries are skipped, so the current directory is not searched through them.
    if (end > start && Executable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

}  // namespace

std::string FindChromium(std::string* why) {
  // An empty value counts as unset. A wrong one is an error and does not fall back to PATH, so a
  // mistyped setting is noticed.
  if (const char* named = std::getenv("ZBX_CHROMIUM"); named && *named) {
    if (Executable(named)) return named;
    *why = std::string("ZBX_CHROMIUM names ") + named +
           ", which is no program to run";
    return "";
  }
  for (const char* name : {"chromium", "chromium-browser"}) {
    const std::string found = OnPath(name);
    if (!found.empty()) return found;
  }
  *why = "no chromium on PATH (scripts/install-deps.sh installs Debian's)";
  return "";
}

BrowserRun RunChromium(const std::string& browser,
                       const std::vector<std::string>& args, int timeout_ms) {
  BrowserRun run;
  // Leaves scope on return, after the browser's group has been killed.
  TempDir profile;
  if (!profile.ok()) {
    run.why = "no temporary directory for the browser's profile";
    return run;
  }
  std::vector<std::string> argv = {
      browser,
      "--headless",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--user-data-dir=" + profile.Path("chromium")};
  // Chromium will not start as root with its sandbox on.
  if (::geteuid() == 0) argv.push_back("--no-sandbox");
  argv.insert(argv.end(), args.begin(), args.end());
  // Taken once `argv` is complete, since adding to it could move the strings.
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  std::string home = "HOME=" + profile.path();

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    run.why = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.why = std::string("fork: ") + std::strerror(errno);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return run;
  }
  // Both processes call setpgid, so the group exists whichever runs first; the kill(-pid) calls
  // rely on it.
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDERR_FILENO);  // it talks a lot about D-Bus
    ::putenv(home.data());
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  ::close(pipe_fds[1]);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  bool exited = false;
  int status = 0;
  char buffer[65536];
  // Until the browser exits and its output is read: a helper process it
  // leaves behind may hold the pipe open, so its end is not waited for.
  for (;;) {
    if (!exited) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      exited = done == pid;
    }
    // Checked after waitpid, so a browser that has just ended is not reported as late.
    if (!exited && std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      break;
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    // The 100 ms slices bound how late an exit or the deadline is noticed. After the exit the wait
    // is 0: only output already in the pipe is read.
    const int ready = ::poll(&p, 1, exited ? 0 : 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      if (exited) break;
      continue;
    }
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (exited) break;
      // Every writer is gone: only the exit is left to see.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      exited = true;
      break;
    }
    run.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (timed_out) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::kill(-pid, SIGKILL);  // helpers it left behind
  if (timed_out) {
    run.why = "the browser did not finish within " +
              std::to_string(timeout_ms / 1000) + " s";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // This is the raw wait status: on Linux exit code 1 shows as 256, and death by signal 9 as 9.
    run.why = "the browser ended with status " + std::to_string(status);
  } else {
    run.ok = true;
  }
  return run;
}

}  // namespace test_support
