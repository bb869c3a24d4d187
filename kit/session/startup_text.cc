// Text written to stdout or stderr before the caller's channel is open.
#include "kit/session/startup_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include "kit/session/kit_state.h"

namespace kit {
namespace {

// Under inetd the door's stdout and stderr are the caller's socket; a stdio
// door's stdout is the caller's channel whatever it is.
bool ReachesCaller(std::FILE* stream) {
  const int fd = ::fileno(stream);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) {
    return true;
  }
  return stream == stdout && ODState().startup.use_stdio;
}

}  // namespace

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

void ODPrintStartupText(std::FILE* stream, std::string_view text) {
  const std::string out =
      ReachesCaller(stream) ? WithCrLf(text) : std::string(text);
  std::fwrite(out.data(), 1, out.size(), stream);
  std::fflush(stream);
}

}  // namespace kit
