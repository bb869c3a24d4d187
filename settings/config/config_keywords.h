// The configuration file's keyword tables: the 49 main keywords, the 25
// custom drop-file line keywords and the 12 colour words, by their index in
// od_control.od_cfg_text, od_cfg_lines and od_color_names.
#ifndef ZBX_SETTINGS_CONFIG_CONFIG_KEYWORDS_H_
#define ZBX_SETTINGS_CONFIG_CONFIG_KEYWORDS_H_

#include <array>

#include "od_kit.h"

namespace kit {

// Position in od_cfg_text.
enum class ConfigKey {
  kNode = 0,
  kBbsDir,
  kDoorDir,
  kLogFileName,
  kDisableLogging,
  kSundayPagingHours,  // Sunday first, one per weekday
  kMondayPagingHours,
  kTuesdayPagingHours,
  kWednesdayPagingHours,
  kThursdayPagingHours,
  kFridayPagingHours,
  kSaturdayPagingHours,
  kMaximumDoorTime,
  kSysopName,
  kSystemName,
  kSwappingDisable,
  kSwappingDir,
  kSwappingNoEms,
  kLockedBps,
  kSerialPort,
  kCustomFileName,
  kCustomFileLine,
  kInactivityTimeout,
  kPageDuration,
  kChatUserColour,
  kChatSysopColour,
  kFileListTitleColour,
  kFileListNameColour,
  kFileListSizeColour,
  kFileListDescriptionColour,
  kFileListOfflineColour,
  kPersonality,
  kNoFossil,
  kPortAddress,
  kPortIrq,
  kReceiveBuffer,
  kTransmitBuffer,
  kPagePromptColour,
  kLocalMode,
  kPopupMenuTitleColour,
  kPopupMenuBorderColour,
  kPopupMenuTextColour,
  kPopupMenuKeyColour,
  kPopupMenuHighlightColour,
  kPopupMenuHighKeyColour,
  kNoFifo,
  kFifoTriggerSize,
  kDisableDtr,
  kNoDtrDisable,
};
inline constexpr int kConfigKeyCount = 49;
// Ours, beside the table: the caller's character set (CP437, UTF-8, AUTO).
inline constexpr char kCharacterSetKeyword[] = "CHARACTERSET";
// And the codes past ANSI.SYS the caller's terminal has (YES, NO, AUTO).
inline constexpr char kExtendedCodesKeyword[] = "EXTENDEDCODES";
// Whether the door speaks telnet on a socket, and opens a local console on
// its terminal: Yes, No or Auto.
inline constexpr char kTelnetKeyword[] = "TELNET";
inline constexpr char kLocalConsoleKeyword[] = "LOCALCONSOLE";
// Ours: where the kit's trace goes (as -TRACE FILE; the command line wins).
inline constexpr char kTraceFileKeyword[] = "TRACEFILE";

// Position in od_cfg_lines.
enum class LineKey {
  kIgnore = 0,
  kComPort,
  kFossilPort,
  kModemBps,
  kLocalMode,
  kUserName,
  kUserFirstName,
  kUserLastName,
  kAlias,
  kHoursLeft,
  kMinutesLeft,
  kSecondsLeft,
  kAnsi,
  kAvatar,
  kPagePausing,
  kScreenLength,
  kScreenClearing,
  kSecurity,
  kCity,
  kNode,
  kSysopName,
  kSysopFirstName,
  kSysopLastName,
  kSystemName,
  kRip,
};
inline constexpr int kLineKeyCount = 25;

// Position in od_color_names: 0-9 are colours, then the two modifiers.
inline constexpr int kColourBrown = 8;
inline constexpr int kColourGrey = 9;
inline constexpr int kColourBright = 10;
inline constexpr int kColourFlashing = 11;
inline constexpr int kColourNameCount = 12;

// The default texts, in table order, as a sysop would write them.
extern const std::array<const char*, kConfigKeyCount> kDefaultConfigKeywords;
extern const std::array<const char*, kLineKeyCount> kDefaultLineKeywords;
extern const std::array<const char*, kColourNameCount> kDefaultColourNames;

// Gives every empty entry of od_cfg_text, od_cfg_lines and od_color_names
// its default text, then upper-cases every entry (A-Z only), so keywords
// match without regard to case. Entries a program filled are kept.
void ODFillConfigKeywords(OdControl* control);

}  // namespace kit

#endif  // ZBX_SETTINGS_CONFIG_CONFIG_KEYWORDS_H_
