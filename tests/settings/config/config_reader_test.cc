/*
 * Feeds short configuration texts to the reader and checks where each value lands: straight in the
 * OdControl fields, or in HeldSettings when it has to wait. Nearly all tests are tables, with a
 * lambda in the row picking the one value to compare. The keyword table in the control must be
 * filled before any text is read, because the reader matches lines against that table. Weekday and
 * current directory come in through ConfigContext, so no result depends on the day or place of the
 * run.
 */
#include "settings/config/config_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fixed_text.h"
#include "settings/config/config_keywords.h"

namespace kit {
namespace {

// The reader's results for one configuration text.
struct Result {
  // Starts zeroed, so a row that wants 0 from a control field can't tell "set to 0" from "never
  // touched". The held settings are optionals and can.
  OdControl control{};
  HeldSettings held;
};

// Days count from Sunday as 0, as tm_wday does.
constexpr int kSunday = 0, kMonday = 1, kTuesday = 2, kSaturday = 6;

// Builds a new Result for every call, so nothing read for one table row can carry over into the
// next.
Result Read(std::string_view text, int weekday = kMonday) {
  Result r;
  // Has to come before ReadConfigText: with an empty table, a line such as "Node 7" would have no
  // keyword text to match.
  ODFillConfigKeywords(&r.control);
  ConfigContext ctx;
  ctx.weekday = weekday;
  // A made-up directory that no test enters. It comes back as remembered_dir in the DoorDir row,
  // which shows that the reader asks this callback.
  ctx.current_dir = [] { return std::optional<std::string>("/start/here"); };
  ReadConfigText(text, ctx, &r.control, &r.held);
  return r;
}

// A number the reader left in od_control or the held-back settings; -1 for
// a held-back setting that was not given.
using Getter = std::function<long(const Result&)>;
// The cast takes plain integers and scoped enums alike, so one table can hold both. A held value
// of -1 would look like a missing one, so no row uses one: 40000 comes back as -25536.
template <typename T>
long Held(const std::optional<T>& value) {
  return value ? static_cast<long>(*value) : -1;
}

// A keyword needs a blank after it ("Node5" is no match), compares without regard to case, and
// wins over an earlier line with the same keyword. A flag keyword counts by being there:
// "DisableLogging No" still sets 1. Numbers too large for their field keep only the low bits: 300
// & 0xFF is 44 for PortIRQ, and 70000 & 0xFFFF is 4464 for ReceiveBuffer.
TEST(ConfigReaderTest, NumberAndFlagKeywords) {
  // Colour rows want a PC text attribute: background times 16, plus foreground, plus 8 for bright
  // and 0x80 for flashing. "flashing bright yellow on red" is 0x80 + 0x40 + 0x08 + 0x06 = 0xCE.
  // Black on black is 0, the same as an unset field, which is why a default replaces it later.
  const struct {
    const char* text;
    Getter get;
    // A long holds the largest value wanted here, 115200, as well as the negative ones.
    long want;
  } cases[] = {
      {"Node 7", [](auto& r) { return Held(r.held.node); }, 7},
      {"  \tnode\t 9  ", [](auto& r) { return Held(r.held.node); }, 9},
      {"Node 5 ; node five", [](auto& r) { return Held(r.held.node); }, 5},
      {"; Node 5", [](auto& r) { return Held(r.held.node); }, -1},
      {"NodeX 5", [](auto& r) { return Held(r.held.node); }, -1},
      {"Node5", [](auto& r) { return Held(r.held.node); }, -1},
      {"DisableLogging No",
       [](auto& r) { return long{r.control.od_logfile_disable}; }, 1},
      {"SwappingDisable", [](auto& r) { return long{r.control.od_swapping_disable}; }, 1},
      {"SwappingNoEMS", [](auto& r) { return long{r.control.od_swapping_noems}; }, 1},
      {"NoFossil", [](auto& r) { return long{r.control.od_no_fossil}; }, 1},
      {"NoFIFO", [](auto& r) { return long{r.control.od_com_no_fifo}; }, 1},
      {"LocalMode", [](auto& r) { return long{r.control.od_force_local}; }, 1},
      {"NoDTRDisable", [](auto& r) { return long{r.control.od_disable}; }, 0x80},
      {"MaximumDoorTime 45", [](auto& r) { return long{r.control.od_maxtime}; }, 45},
      {"LockedBPS 115200", [](auto& r) { return Held(r.held.locked_bps); }, 115200},
      {"SerialPort COM2", [](auto& r) { return Held(r.held.serial_port); }, 2},
      {"SerialPort 0", [](auto& r) { return Held(r.held.serial_port); }, 0},
      {"PortAddress $3F8", [](auto& r) { return long{r.control.od_com_address}; }, 0x3F8},
      {"PortIRQ 300", [](auto& r) { return long{r.control.od_com_irq}; }, 300 & 0xFF},
      {"ReceiveBuffer 70000", [](auto& r) { return long{r.control.od_com_rx_buf}; },
       70000 & 0xFFFF},
      {"TransmitBuffer 4096", [](auto& r) { return long{r.control.od_com_tx_buf}; }, 4096},
      {"FIFOTriggerSize 8", [](auto& r) { return long{r.control.od_com_fifo_trigger}; }, 8},
      {"InactivityTimeout 300", [](auto& r) { return Held(r.held.inactivity); }, 300},
      {"InactivityTimeout 40000", [](auto& r) { return Held(r.held.inactivity); },
       40000 - 65536},  // signed 16 bits: reads as negative
      {"InactivityTimeout 0", [](auto& r) { return Held(r.held.inactivity); }, 0},
      {"InactivityTimeout -5", [](auto& r) { return Held(r.held.inactivity); },
       5},  // no minus sign is read, as the sample door.cfg says
      {"CharacterSet utf-8", [](auto& r) { return Held(r.held.charset); },
       static_cast<long>(CallerCharset::kUtf8)},
      {"characterset Auto", [](auto& r) { return Held(r.held.charset); },
       static_cast<long>(CallerCharset::kAuto)},
      {"CharacterSet Latin1", [](auto& r) { return Held(r.held.charset); }, -1},
      {"ExtendedCodes yes", [](auto& r) { return Held(r.held.extended_codes); },
       static_cast<long>(ExtendedCodes::kYes)},
      {"EXTENDEDCODES Auto", [](auto& r) { return Held(r.held.extended_codes); },
       static_cast<long>(ExtendedCodes::kAuto)},
      {"ExtendedCodes maybe", [](auto& r) { return Held(r.held.extended_codes); }, -1},
      {"Telnet No", [](auto& r) { return static_cast<long>(r.held.telnet); },
       static_cast<long>(kit::AutoSwitch::kNo)},
      {"telnet yes", [](auto& r) { return static_cast<long>(r.held.telnet); },
       static_cast<long>(kit::AutoSwitch::kYes)},
      {"Telnet maybe", [](auto& r) { return static_cast<long>(r.held.telnet); },
       static_cast<long>(kit::AutoSwitch::kAuto)},  // unknown: left as it was
      {"LocalConsole Off",
       [](auto& r) { return static_cast<long>(r.held.local_console); },
       static_cast<long>(kit::AutoSwitch::kNo)},
      {"LOCALCONSOLE auto\r\nLocalConsole yes",
       [](auto& r) { return static_cast<long>(r.held.local_console); },
       static_cast<long>(kit::AutoSwitch::kYes)},
      {"PageDuration 300", [](auto& r) { return Held(r.held.page_duration); }, 300 & 0xFF},
      {"ChatSysopColour bright white on blue",
       [](auto& r) { return long{r.control.od_chat_color1}; }, 0x1F},
      {"ChatSysopColour black on black",
       [](auto& r) { return long{r.control.od_chat_color1}; }, 0},  // default later
      {"PopupMenuHighKeyColour flashing bright yellow on red",
       [](auto& r) { return long{r.control.od_menu_highkey_col}; }, 0xCE},
      {"PagePromptColour cyan", [](auto& r) { return long{r.control.od_continue_col}; }, 3},
      {"FileListDescriptionColourXXXXXXXXXXXXXXX red",
       [](auto& r) { return long{r.control.od_list_comment_col}; }, 0},
      {"Node 1\r\nNode 2\r\n", [](auto& r) { return Held(r.held.node); }, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.get(Read(c.text)), c.want) << c.text;
  }
}

// Text values lose the blanks around them but keep those inside, as in "Jane  Doe". A semicolon
// starts a comment even in the middle of a value, so "AT&D0;ATO" is stored as "AT&D0". A
// personality that is unknown or left blank ends up as STANDARD, also when an earlier line named
// another one.
TEST(ConfigReaderTest, TextKeywords) {
  using TextGetter = std::function<std::string(const Result&)>;
  // Keeps "not given" apart from "given but empty": a line with SysopName alone stores an empty
  // string, not a missing value.
  auto held = [](const std::optional<std::string>& v) {
    return v ? *v : std::string("<none>");
  };
  // Longer than both limits checked below: the 70 characters are cut to 59 for info_path and to 39
  // for the system name.
  const std::string long_text(70, 'L');
  const struct {
    std::string text;
    TextGetter get;
    std::string want;
  } cases[] = {
      {"BBSDir C:\\BBS\\NODE1",
       [](auto& r) { return std::string(fixed_text::View(r.control.info_path)); },
       "C:\\BBS\\NODE1"},
      {"BBSDir " + long_text,
       [](auto& r) { return std::string(fixed_text::View(r.control.info_path)); },
       long_text.substr(0, 59)},
      {"LogFileName /var/log/zbx.log",
       [](auto& r) { return std::string(fixed_text::View(r.control.od_logfile_name)); },
       "/var/log/zbx.log"},
      {"SwappingDir D:\\SWAP",
       [](auto& r) { return std::string(fixed_text::View(r.control.od_swapping_path)); },
       "D:\\SWAP"},
      {"DisableDTR AT&D0;ATO",
       [](auto& r) { return std::string(fixed_text::View(r.control.od_disable_dtr)); },
       "AT&D0"},
      {"SysopName   Jane  Doe \t ", [&](auto& r) { return held(r.held.sysop_name); },
       "Jane  Doe"},
      {"SysopName Ann\nSysopName Bea", [&](auto& r) { return held(r.held.sysop_name); },
       "Bea"},
      {"SysopName", [&](auto& r) { return held(r.held.sysop_name); }, ""},
      {"SystemName " + long_text, [&](auto& r) { return held(r.held.system_name); },
       long_text.substr(0, 39)},
      {"Personality remoteaccess", [](auto& r) { return std::string(PersonalityName(r.held.personality)); },
       "REMOTEACCESS"},
      {"Personality PCBoard", [](auto& r) { return std::string(PersonalityName(r.held.personality)); }, "PCBOARD"},
      {"Personality Wildcat!", [](auto& r) { return std::string(PersonalityName(r.held.personality)); }, "STANDARD"},
      {"Personality WILDCAT\nPersonality", [](auto& r) { return std::string(PersonalityName(r.held.personality)); },
       "STANDARD"},
      {"DoorDir C:\\DOORS\\ZBX\\", [&](auto& r) { return held(r.held.door_dir); },
       "C:\\DOORS\\ZBX"},
      {"DoorDir C:\\DOORS\\ZBX\\",
       [&](auto& r) { return held(r.held.remembered_dir); }, "/start/here"},
      {"DoorDir C:\\", [&](auto& r) { return held(r.held.door_dir); }, "C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.get(Read(c.text)), c.want) << c.text;
  }
}

// Hours are stored as minutes after midnight, so 9:00 is 540 and 22:30 is 1350. Blanks or a tab
// part the two times; with "-" the end reads as 0, and with "," it reads as 1800, which is 30 *
// 60. A keyword without times stores 0 and 0 instead of leaving the values missing. An end before
// the start, such as 22:30 to 6:15, is kept as written.
TEST(ConfigReaderTest, OnlyTodaysPagingHoursCount) {
  const struct {
    const char* text;
    int weekday;
    long start, end;  // -1: not given
  } cases[] = {
      {"mondaypaginghours 9:00 17:00", kMonday, 540, 1020},
      {"mondaypaginghours 9:00 17:00", kTuesday, -1, -1},
      {"SundayPagingHours 9:00-17:00", kSunday, 540, 0},
      {"SundayPagingHours 9:00,17:30", kSunday, 540, 1800},
      {"SaturdayPagingHours 9 17", kSaturday, 540, 1020},
      {"SaturdayPagingHours 22:30\t6:15", kSaturday, 1350, 375},
      {"SaturdayPagingHours", kSaturday, 0, 0},
      {"MondayPagingHours 8 9\nTuesdayPagingHours 10 11\nMondayPagingHours 12 13",
       kMonday, 720, 780},
  };
  // The last row holds lines for two days: Tuesday's, in the middle, must not disturb Monday's,
  // and the second Monday line replaces the first (12:00 is 720).
  for (const auto& c : cases) {
    const Result r = Read(c.text, c.weekday);
    EXPECT_EQ(Held(r.held.page_start_min), c.start) << c.text << " day " << c.weekday;
    EXPECT_EQ(Held(r.held.page_end_min), c.end) << c.text << " day " << c.weekday;
  }
}

TEST(ConfigReaderTest, LongLinesAreReadInPieces) {
  // 256 characters form one line; the rest is a line with its own keyword.
  const std::string line = "SysopName " + std::string(246, 'a') + "SystemName " +
                           std::string(33, 'T');
  // Guards the arithmetic the test rests on: 10 + 246 characters fill the first piece exactly, and
  // the other 11 + 33 start the second one with SystemName.
  ASSERT_EQ(line.size(), 300u);
  const Result r = Read(line);
  // The 246 letters are cut to the 39 a name may hold. Comparing with the optional itself also
  // fails if no name was stored.
  EXPECT_EQ(r.held.sysop_name, std::string(39, 'a')) << line;
  EXPECT_EQ(r.held.system_name, std::string(33, 'T')) << line;
}

TEST(ConfigReaderTest, KeywordsCompareByTheirFirst32Characters) {
  // With a 32-character keyword text, anything after the 32nd character of
  // a keyword in the file no longer counts.
  const std::string keyword(32, 'K');
  Result r;
  ODFillConfigKeywords(&r.control);
  // Replaces the entry after the fill, so this text misses the upper-casing done there. That is
  // why it is made of capitals already.
  fixed_text::Assign(r.control.od_cfg_text[static_cast<int>(ConfigKey::kNode)],
                     keyword);
  // The second line proves that the old keyword is gone: if "Node" still matched, the later 3
  // would replace the 12.
  const std::string text = keyword + "tail-ignored 12\nNode 3";
  ReadConfigText(text, ConfigContext{}, &r.control, &r.held);
  EXPECT_EQ(Held(r.held.node), 12) << text;  // "Node" is no keyword now
}

TEST(ConfigReaderTest, HookSeesEveryKeywordLineAfterTheBuiltInHandling) {
  // The hook below captures nothing, so it reaches the test's data through these statics. They
  // point at locals of this test and must be set before the reader runs; they mean nothing once it
  // has returned.
  static std::vector<std::pair<std::string, std::string>>* seen;
  static const HeldSettings* held_during;
  static bool node_set_first;
  std::vector<std::pair<std::string, std::string>> lines;
  seen = &lines;
  Result r;
  held_during = &r.held;
  node_set_first = false;
  ODFillConfigKeywords(&r.control);
  // The keyword arrives in capitals and cut to 32 characters: the 25 letters of
  // FILELISTDESCRIPTIONCOLOUR and 7 of the X's. The options keep their case and inner blanks,
  // without the comment or the blanks around them.
  r.control.od_config_function = [](char* keyword, char* options) {
    seen->emplace_back(keyword, options);
    // Looks at the held node from inside the call, the only moment that can show whether the
    // reader stored 4 before or after calling the hook.
    if (std::string(keyword) == "NODE") node_set_first = held_during->node == 4;
  };
  // Six lines, but only three calls: the empty line, the comment line and the line with a lone tab
  // reach no hook. Unknown keywords do reach it, which lets a door add settings of its own.
  const std::string text =
      "  node   4  ; four\n\n; only a comment\nMyOwnSetting  a  b \t\n"
      "FileListDescriptionColourXXXXXXXXXXXXXXX red\n\t\n";
  ReadConfigText(text, ConfigContext{}, &r.control, &r.held);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"NODE", "4"},
      {"MYOWNSETTING", "a  b"},
      {"FILELISTDESCRIPTIONCOLOURXXXXXXX", "red"},
  };
  EXPECT_EQ(lines, want) << text;
  EXPECT_TRUE(node_set_first) << text;
}

// Drops one closing separator of either kind, except where it is the root itself: "C:\" without it
// would mean the current directory of that drive, and "/" would become empty.
TEST(ConfigReaderTest, TrimDoorDirKeepsRoots) {
  const struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"C:\\DOORS\\ZBX\\", "C:\\DOORS\\ZBX"},
      {"C:\\", "C:\\"},
      {"\\", "\\"},
      {"/", "/"},
      {"/srv/zbx/", "/srv/zbx"},
      {"DOORS\\ZBX", "DOORS\\ZBX"},
      {"D:", "D:"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimDoorDir(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace kit
