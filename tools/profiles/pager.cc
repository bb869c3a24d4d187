/*
 * Sends finished text either straight to a stream or into a pager's standard input. PageOut asks
 * PagerCommand for a command, which tries $PAGER and then looks for known pagers with OnPath; an
 * empty command means plain output. The pager writes to the process's own standard output, so the
 * order of flushing, starting and waiting matters.
 */
#include "tools/profiles/pager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace profiles_tool {
namespace {

bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  // Takes PATH one directory at a time; an empty entry between colons stands for the current
  // directory, as in the shell.
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate =
        std::string(dir.empty() ? "." : dir) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

std::string PagerCommand() {
  const char* chosen = std::getenv("PAGER");
  // An empty PAGER counts as unset.
  if (chosen != nullptr && *chosen != '\0') return chosen;
  if (OnPath("less")) {
    ::setenv("LESS", "FRX", /*overwrite=*/0);
    return "less";
  }
  if (OnPath("more")) return "more";
  return {};
}

}  // namespace

void PageOut(const std::string& text, bool page, std::ostream& out,
             std::ostream& err) {
  const std::string command = page ? PagerCommand() : std::string();
  if (command.empty()) {
    out << text;
    return;
  }
  // Text still buffered in `out` would otherwise appear after the pager's output.
  out.flush();
  std::FILE* pager = ::popen(command.c_str(), "w");
  if (pager == nullptr) {
    err << "zbx-profiles: cannot start the pager \"" << command << "\"\n";
    out << text;
    return;
  }
  // A sysop who quits the pager early closes the pipe: not an error.
  struct sigaction ignore {}, before {};
  // SIGPIPE is ignored only once the pager runs, because an ignored signal stays ignored in a
  // started program. It is restored after pclose, which may still write buffered text to a closed
  // pipe.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  (void)std::fwrite(text.data(), 1, text.size(), pager);
  const int status = ::pclose(pager);
  ::sigaction(SIGPIPE, &before, nullptr);
  // popen goes through the shell, which exits with 127 when it cannot find the command; popen
  // itself has succeeded by then, so the text is printed here instead.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    err << "zbx-profiles: the pager \"" << command
        << "\" could not run; set PAGER to one that can\n";
    out << text;
  }
}

}  // namespace profiles_tool
