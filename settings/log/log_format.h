// The log file's text: the header that starts each run's block, the timed
// entry line, and filling an entry's one parameter. Pure functions, so the
// layout is tested without files or clocks.
#ifndef ZBX_SETTINGS_LOG_LOG_FORMAT_H_
#define ZBX_SETTINGS_LOG_LOG_FORMAT_H_

#include <ctime>
#include <string>
#include <string_view>

namespace kit {

// Entries with a parameter are built in a buffer of this size (text plus
// terminator), so a filled entry is at most 256 characters.
inline constexpr std::size_t kLogEntryBuffer = 257;

// "\n----------  Tue 05 Mar 96, <program>\n": an empty line, then the date
// with the year counted from 1900 (124 in 2024). `day_name` and
// `month_name` are the abbreviations for `when`.
std::string FormatLogHeader(const std::tm& when, std::string_view day_name,
                            std::string_view month_name,
                            std::string_view program);

// ">  9:05:07  text\n" or "> 13:05:07  text\n": the hour right-aligned in
// two columns.
std::string FormatLogEntry(const std::tm& when, std::string_view text);

// `message` with its first "%s" or "%d" replaced by `value` and "%%" read
// as "%"; any other "%" stays as it is. Cut to `limit` characters (at most
// kLogEntryBuffer - 1). Message texts may come from the program, so they
// are never handed to printf as a format.
std::string FillLogMessage(std::string_view message, std::string_view value,
                           std::size_t limit = kLogEntryBuffer - 1);

// Text-mode line ends as DOS wrote them: every "\n" becomes "\r\n".
std::string ToDosLineEnds(std::string_view text);

}  // namespace kit

#endif  // ZBX_SETTINGS_LOG_LOG_FORMAT_H_
