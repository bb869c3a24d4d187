/*
 * Checks how a drop file whose layout is described by the configuration itself becomes caller
 * data. CustomFileName opens the file and applies presets, each CustomFileLine after it uses up
 * one line and stores it by keyword, and FinishCustomDropFile then settles the time limit and the
 * baud rate of a local call. The fixture swaps the opening step for a map of texts and records
 * every attempt. The search test instead looks for real files with OpenCustomDropFile.
 */
#include "settings/config/custom_dropfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "settings/config/config_keywords.h"
#include "settings/config/config_reader.h"
#include "tests/support/temp_dir.h"

namespace kit {
namespace {

using test_support::TempDir;

std::string View(std::span<const char> field) {
  return std::string(fixed_text::Get(field));
}

// Reads a configuration whose custom drop files live in memory, by name.
class CustomDropFileTest : public ::testing::Test {
 protected:
  // Table tests that zero control_ between rows wipe these keyword texts and must fill them in
  // again.
  void SetUp() override { ODFillConfigKeywords(&control_); }

  // Results pile up in control_ and held_ from call to call, so a test that calls this in a loop
  // resets both first.
  void Read(const std::string& config) {
    ConfigContext ctx;
    ctx.open_custom = [this](const std::string& name,
                             const std::string& info_path)
        -> std::unique_ptr<std::istream> {
      // Recorded before the lookup, so failed attempts show up too; without a BBSDir line nothing
      // follows the @.
      opened_.push_back(name + "@" + info_path);
      const auto it = files_.find(name);
      // A null stream means not found, and the reader may then try a later CustomFileName.
      if (it == files_.end()) return nullptr;
      return std::make_unique<std::istringstream>(it->second);
    };
    ReadConfigText(config, ctx, &control_, &held_);
  }

  OdControl control_{};
  HeldSettings held_;
  std::map<std::string, std::string> files_;
  std::vector<std::string> opened_;  // "name@info_path" for every attempt
};

// ComPort stores the number less one, so COM0 gives port -1, which marks a local call. First and
// last name come from separate lines and are joined with a blank, each with its case put right.
TEST_F(CustomDropFileTest, LocalCallForJohnSmithWithSixtyMinutes) {
  files_["CALLER.TXT"] = "COM0\n19200\njOHN\nsMITH\n";
  const char* config =
      "CustomFileName CALLER.TXT\n"
      "CustomFileLine ComPort\nCustomFileLine ModemBPS\n"
      "CustomFileLine UserFirstName\nCustomFileLine UserLastName\n";
  Read(config);
  ASSERT_TRUE(held_.custom_file_read) << config;
  // No line gave a time, so the preset 0 stands until this call makes it 60. The port of -1 makes
  // it clear the baud rate.
  FinishCustomDropFile(&control_);
  EXPECT_EQ(control_.port, -1) << config;
  EXPECT_EQ(control_.baud, 0u) << config;
  EXPECT_EQ(View(control_.user_name), "John Smith") << config;
  EXPECT_EQ(control_.user_timelimit, 60) << config;
  EXPECT_EQ(control_.od_info_type, OD_DROP_CUSTOM) << config;
}

TEST_F(CustomDropFileTest, PresetsBeforeAnyLine) {
  files_["EMPTY.TXT"] = "";
  // Each of these differs from its preset, so a field that opening the file failed to reset would
  // be noticed. The file is empty, so the UserName line has nothing to store and the preset name
  // stays.
  control_.user_ansi = 0;
  control_.user_rip = 1;
  control_.user_avatar = 1;
  control_.user_security = 250;
  control_.user_timelimit = 60;
  Read("CustomFileName EMPTY.TXT\nCustomFileLine UserName\n");
  EXPECT_TRUE(held_.custom_file_read);
  EXPECT_EQ(control_.od_info_type, OD_DROP_CUSTOM);
  // Bit 0x02 stands for screen clearing: a ScreenClearing line saying no leaves 0x04.
  EXPECT_EQ(control_.user_attribute, 0x06);
  EXPECT_EQ(control_.user_screen_length, 23);
  EXPECT_EQ(control_.user_ansi, 1);
  EXPECT_EQ(control_.user_rip, 0);
  EXPECT_EQ(control_.user_avatar, 0);
  EXPECT_EQ(control_.od_page_pausing, 1);
  EXPECT_EQ(control_.od_page_len, 15);
  EXPECT_EQ(control_.user_timelimit, 0);
  EXPECT_EQ(View(control_.user_name), "Unknown User");
  EXPECT_EQ(View(control_.user_location), "Unknown Location");
  EXPECT_EQ(control_.user_security, 1);
}

// Whether to open is decided at the CustomFileName line, from what is known by then: local mode
// from the command line or a line above, and the BBSDir given so far. An empty want_opened means
// that opening was not even tried.
TEST_F(CustomDropFileTest, WhenTheFileIsOpened) {
  files_["A.TXT"] = "alpha\n";
  files_["B.TXT"] = "bravo\n";
  const struct {
    const char* config;
    bool local_before;       // -L on the command line
    // Empty where no file opened, since the presets, Unknown User among them, are not applied
    // then.
    const char* want_name;   // user_name afterwards
    std::vector<std::string> want_opened;
    bool want_read;          // taken as the caller's drop file
  } cases[] = {
      // A CustomFileLine above CustomFileName consumes nothing.
      {"CustomFileLine City\nCustomFileName A.TXT\nCustomFileLine UserName\n",
       false, "Alpha", {"A.TXT@"}, true},
      {"LocalMode\nCustomFileName A.TXT\nCustomFileLine UserName\n", false, "",
       {}, false},
      {"CustomFileName A.TXT\nCustomFileLine UserName\n", true, "", {}, false},
      // LocalMode below it comes too late to stop it.
      {"CustomFileName A.TXT\nLocalMode\nCustomFileLine UserName\n", false,
       "Alpha", {"A.TXT@"}, true},
      // Only the first file that opens counts.
      {"CustomFileName A.TXT\nCustomFileName B.TXT\nCustomFileLine UserName\n",
       false, "Alpha", {"A.TXT@"}, true},
      {"CustomFileName NONE.TXT\nCustomFileName B.TXT\nCustomFileLine UserName\n",
       false, "Bravo", {"NONE.TXT@", "B.TXT@"}, true},
      {"CustomFileName NONE.TXT\nCustomFileLine UserName\n", false, "",
       {"NONE.TXT@"}, false},
      {"BBSDir /bbs/node2\nCustomFileName B.TXT\nCustomFileLine UserName\n",
       false, "Bravo", {"B.TXT@/bbs/node2"}, true},
  };
  for (const auto& c : cases) {
    control_ = OdControl{};
    ODFillConfigKeywords(&control_);
    held_ = HeldSettings{};
    opened_.clear();
    // Has to follow the reset above, which would clear it.
    control_.od_force_local = c.local_before;
    Read(c.config);
    EXPECT_EQ(View(control_.user_name), c.want_name) << c.config;
    EXPECT_EQ(opened_, c.want_opened) << c.config;
    EXPECT_EQ(held_.custom_file_read, c.want_read) << c.config;
  }
}

TEST_F(CustomDropFileTest, LineKeywords) {
  using Check = std::function<long(const OdControl&, const HeldSettings&)>;
  // Times may have several parts, and the keyword says what the last one is. SecondsLeft reads
  // 5400 as 5400 / 60 = 90 minutes and 1:30:59 as 60 + 30, dropping the seconds. HoursLeft uses
  // just the 2 of 2:59, and a MinutesLeft line adds to it: 2 * 60 + 15 = 135.
  const struct {
    const char* layout;  // line keywords, one per line of `file`
    // A line starting with byte 0x1A, the DOS end-of-file mark, ends the file even if text follows
    // it, so the second Security finds nothing and 9 stands. The literal is split before the 5
    // because \x1a5 would be read as a single escape.
    const char* file;
    Check get;
    // ComPort counts from one and is stored less one, while FossilPort is stored as it is.
    // Security stops at 65535 instead of wrapping. LocalMode takes notice of its value here,
    // unlike the configuration keyword: no leaves the baud rate at 2400.
    long want;
  } cases[] = {
      {"ModemBPS", "115200", [](auto& c, auto&) { return long(c.baud); }, 115200},
      {"ComPort", "COM2", [](auto& c, auto&) { return long{c.port}; }, 1},
      {"FossilPort", "2", [](auto& c, auto&) { return long{c.port}; }, 2},
      {"ModemBPS LocalMode", "2400\nYes", [](auto& c, auto&) { return long(c.baud); }, 0},
      {"ModemBPS LocalMode", "2400\nno", [](auto& c, auto&) { return long(c.baud); }, 2400},
      {"SecondsLeft", "5400", [](auto& c, auto&) { return long{c.user_timelimit}; }, 90},
      {"SecondsLeft", "1:30:59", [](auto& c, auto&) { return long{c.user_timelimit}; }, 90},
      {"SecondsLeft", "90:45", [](auto& c, auto&) { return long{c.user_timelimit}; }, 90},
      {"MinutesLeft", "45", [](auto& c, auto&) { return long{c.user_timelimit}; }, 45},
      {"MinutesLeft", "1;30", [](auto& c, auto&) { return long{c.user_timelimit}; }, 90},
      {"HoursLeft MinutesLeft", "2:59\n15",
       [](auto& c, auto&) { return long{c.user_timelimit}; }, 135},
      // Time that does not fit is clamped, never wrapped negative.
      {"MinutesLeft", "65535", [](auto& c, auto&) { return long{c.user_timelimit}; }, 32767},
      {"HoursLeft", "65535", [](auto& c, auto&) { return long{c.user_timelimit}; }, 32767},
      {"MinutesLeft", "4294967295:59", [](auto& c, auto&) { return long{c.user_timelimit}; }, 32767},
      {"SecondsLeft", "4294967295:0:0", [](auto& c, auto&) { return long{c.user_timelimit}; }, 32767},
      {"HoursLeft MinutesLeft", "546\n32767",
       [](auto& c, auto&) { return long{c.user_timelimit}; }, 32767},
      {"Security", "70000", [](auto& c, auto&) { return long{c.user_security}; }, 65535},
      {"ANSI", "no", [](auto& c, auto&) { return long{c.user_ansi}; }, 0},
      {"AVATAR", "Yes", [](auto& c, auto&) { return long{c.user_avatar}; }, 1},
      {"RIP", "TRUE", [](auto& c, auto&) { return long{c.user_rip}; }, 1},
      {"PagePausing", "N", [](auto& c, auto&) { return long{c.od_page_pausing}; }, 0},
      {"ScreenLength", "50 lines", [](auto& c, auto&) { return long{c.user_screen_length}; }, 50},
      {"ScreenClearing", "no", [](auto& c, auto&) { return long{c.user_attribute}; }, 0x04},
      {"Security", "100", [](auto& c, auto&) { return long{c.user_security}; }, 100},
      {"Node", "3", [](auto&, auto& h) { return h.node ? long{*h.node} : -1; }, 3},
      // Ignore and unknown line keywords still use up their line.
      {"Ignore Security", "5\n7", [](auto& c, auto&) { return long{c.user_security}; }, 7},
      {"Nonsense Security", "5\n7", [](auto& c, auto&) { return long{c.user_security}; }, 7},
      // More line keywords than lines: the surplus does nothing.
      {"Security Security", "9", [](auto& c, auto&) { return long{c.user_security}; }, 9},
      {"Security Security", "9\r\n\x1a", [](auto& c, auto&) { return long{c.user_security}; }, 9},
      {"Security Security", "9\r\n\x1a" "5\r\n",
       [](auto& c, auto&) { return long{c.user_security}; }, 9},
  };
  for (const auto& c : cases) {
    files_["D.TXT"] = c.file;
    std::string config = "CustomFileName D.TXT\n";
    std::istringstream words(c.layout);
    // Every word of the layout becomes a CustomFileLine of its own, placed below the file name
    // because lines above it would use up nothing.
    for (std::string w; words >> w;) config += "CustomFileLine " + w + "\n";
    control_ = OdControl{};
    ODFillConfigKeywords(&control_);
    held_ = HeldSettings{};
    Read(config);
    // FinishCustomDropFile is left out, so these are the values as the lines stored them.
    EXPECT_EQ(c.get(control_, held_), c.want) << c.layout << " <- " << c.file;
  }
}

TEST_F(CustomDropFileTest, NameAndTextLines) {
  const std::string forty(40, 'x');
  const struct {
    std::string layout;
    std::string file;
    // Rows without a name or city line expect the presets, whereas the handle has none and stays
    // empty.
    std::string user, handle, location, sysop, system;
  } cases[] = {
      {"UserName Alias City", "jOHN mc-doNALD\nthe BARD\nnEW yORK\n",
       "John Mc-Donald", "The Bard", "New York", "", ""},
      {"UserName", forty, "X" + std::string(33, 'x'), "", "Unknown Location", "",
       ""},
      {"UserFirstName UserLastName", std::string(30, 'a') + "\nsmith\n",
       "A" + std::string(29, 'a') + " Smit", "", "Unknown Location", "", ""},
      {"SysopFirstName SysopLastName SystemName",
       "ann\nlEE\n  The  Outpost BBS  \n", "Unknown User", "", "Unknown Location",
       "Ann Lee", "  The  Outpost BBS  "},
      {"SysopName", forty, "Unknown User", "", "Unknown Location",
       "X" + std::string(37, 'x'), ""},
      // DOS text: CR LF is a line end, not part of the text.
      {"SystemName City", "My BBS\r\nparis\r\n", "Unknown User", "", "Paris", "",
       "My BBS"},
      // At most 254 characters; the rest of the line is skipped, not read as
      // the next line.
      {"Ignore City", std::string(300, 'q') + "\nlyon\n", "Unknown User", "",
       "Lyon", "", ""},
  };
  for (const auto& c : cases) {
    files_["N.TXT"] = c.file;
    std::string config = "CustomFileName N.TXT\n";
    std::istringstream words(c.layout);
    for (std::string w; words >> w;) config += "customfileline " + w + "\n";
    control_ = OdControl{};
    ODFillConfigKeywords(&control_);
    held_ = HeldSettings{};
    Read(config);
    EXPECT_EQ(View(control_.user_name), c.user) << c.layout;
    EXPECT_EQ(View(control_.user_handle), c.handle) << c.layout;
    EXPECT_EQ(View(control_.user_location), c.location) << c.layout;
    EXPECT_EQ(View(control_.sysop_name), c.sysop) << c.layout;
    EXPECT_EQ(View(control_.system_name), c.system) << c.layout;
  }
}

// Just a time of exactly 0 becomes 60, so -3 is kept. The baud rate is cleared for port -1 but not
// for port 0, which is a real port.
TEST(CustomDropFileFinishTest, TimeAndLocalCall) {
  const struct {
    std::int16_t time, port;
    std::uint32_t baud;
    std::int16_t want_time;
    std::uint32_t want_baud;
  } cases[] = {
      {0, -1, 19200, 60, 0},
      {45, 0, 19200, 45, 19200},
      {-3, 1, 2400, -3, 2400},
  };
  for (const auto& c : cases) {
    OdControl control{};
    control.user_timelimit = c.time;
    control.port = c.port;
    control.baud = c.baud;
    FinishCustomDropFile(&control);
    EXPECT_EQ(control.user_timelimit, c.want_time) << c.time << "/" << c.port;
    EXPECT_EQ(control.baud, c.want_baud) << c.time << "/" << c.port;
  }
}

TEST(CustomDropFileSearchTest, FoundLikeADropFile) {
  TempDir tmp;
  ASSERT_TRUE(tmp.ok());
  // Stored in mixed case and asked for in capitals, so the search has to ignore case even on a
  // file system that does not.
  ASSERT_TRUE(tmp.Write("bbs/MyDrop.TXT", "bob\n"));
  ASSERT_TRUE(tmp.Write("env/other.txt", "eve\n"));
  auto first_line = [](std::unique_ptr<std::istream> in) {
    std::string line;
    if (in) std::getline(*in, line);
    return line;
  };
  const std::string bbs = tmp.path() + "/bbs";
  EXPECT_EQ(first_line(OpenCustomDropFile("MYDROP.TXT", bbs)), "bob");
  // Stands in for getenv. The string is static so that the returned pointer outlives the call; the
  // next call overwrites it.
  auto env = [&](const char* name) -> const char* {
    static std::string dir;
    dir = tmp.path() + "/env";
    return std::string(name) == "BBS" ? dir.c_str() : nullptr;
  };
  // The file is not in the bbs directory, so it can be found only through the one named by the BBS
  // variable.
  EXPECT_EQ(first_line(OpenCustomDropFile("OTHER.TXT", bbs, env)), "eve");
  EXPECT_EQ(OpenCustomDropFile("MISSING.TXT", bbs, env), nullptr);
}

}  // namespace
}  // namespace kit
