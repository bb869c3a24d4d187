#include "settings/log/log_format.h"

#include <algorithm>
#include <cstdio>

namespace kit {

std::string FormatLogHeader(const std::tm& when, std::string_view day_name,
                            std::string_view month_name,
                            std::string_view program) {
  char date[64];
  std::snprintf(date, sizeof date, "%.2d", when.tm_mday);
  char year[16];
  std::snprintf(year, sizeof year, "%.2d", when.tm_year);
  std::string header = "\n----------  ";
  header.append(day_name).append(" ").append(date).append(" ");
  header.append(month_name).append(" ").append(year).append(", ");
  header.append(program).append("\n");
  return header;
}

std::string FormatLogEntry(const std::tm& when, std::string_view text) {
  char stamp[32];
  if (when.tm_hour < 10) {
    std::snprintf(stamp, sizeof stamp, ">  %1.1d:%.2d:%.2d  ", when.tm_hour,
                  when.tm_min, when.tm_sec);
  } else {
    std::snprintf(stamp, sizeof stamp, "> %2.2d:%.2d:%.2d  ", when.tm_hour,
                  when.tm_min, when.tm_sec);
  }
  std::string line = stamp;
  line.append(text).append("\n");
  return line;
}

std::string FillLogMessage(std::string_view message, std::string_view value,
                           std::size_t limit) {
  std::string out;
  bool filled = false;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    const char next = i + 1 < message.size() ? message[i + 1] : '\0';
    // Tested before the parameter, so "%%d" gives a literal "%d" and leaves the value for a later
    // mark.
    if (c == '%' && next == '%') {
      out += '%';
      ++i;
    } else if (c == '%' && !filled && (next == 's' || next == 'd')) {
      // The value is appended without being scanned, so a "%" inside it survives.
      out.append(value);
      filled = true;
      ++i;
    } else {
      out += c;
    }
  }
  // Including the current size keeps resize from padding a short text with NULs; a limit of 300
  // still cuts at 256.
  out.resize(std::min({out.size(), limit, kLogEntryBuffer - 1}));
  return out;
}

std::string ToDosLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace kit
