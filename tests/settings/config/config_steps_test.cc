/*
 * Checks the steps around the reader: filling the keyword tables, putting in the kit's defaults,
 * applying the held-back settings, entering and leaving the door directory, and finding the
 * configuration file. The order of the steps matters as much as their results. Defaults fill
 * fields that are still zero, and held settings go on last, so that they win over both the
 * defaults and the drop file. The directory and file tests work inside a temporary directory,
 * since they depend on the current directory of the process.
 */
#include "settings/config/config_file.h"
#include "settings/config/held_apply.h"
#include "settings/config/kit_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixed_text.h"
#include "settings/config/config_keywords.h"
#include "settings/config/config_reader.h"
#include "tests/support/temp_dir.h"

namespace kit {
namespace {

using test_support::TempDir;

// Texts a program has put in beforehand stay and are only turned into capitals; empty entries get
// the built-in word. The plain indexes below pin the order of the tables, so moving an entry fails
// here: entry 0, for one, must be the one kNode names.
TEST(ConfigKeywordsTest, FillsEmptyEntriesAndUpperCasesAll) {
  OdControl control{};
  fixed_text::Assign(control.od_cfg_text[static_cast<int>(ConfigKey::kNode)],
                     "Knoten");
  fixed_text::Assign(control.od_color_names[kColourBright], "hell");
  ODFillConfigKeywords(&control);
  EXPECT_EQ(fixed_text::View(control.od_cfg_text[0]), "KNOTEN");
  EXPECT_EQ(fixed_text::View(control.od_cfg_text[48]), "NODTRDISABLE");
  EXPECT_EQ(fixed_text::View(control.od_cfg_text[29]), "FILELISTDESCRIPTIONCOLOUR");
  EXPECT_EQ(fixed_text::View(control.od_cfg_lines[24]), "RIP");
  EXPECT_EQ(fixed_text::View(control.od_cfg_lines[11]), "SECONDSLEFT");
  EXPECT_EQ(fixed_text::View(control.od_color_names[kColourBright]), "HELL");
  EXPECT_EQ(fixed_text::View(control.od_color_names[kColourFlashing]), "FLASHING");
}

// A zero, or an empty text, counts as "not set". The first half pins each default, the second
// shows that values already there survive.
TEST(KitDefaultsTest, FillsOnlyFieldsStillZero) {
  OdControl zero{};
  ODApplyKitDefaults(&zero);
  EXPECT_EQ(zero.od_chat_color2, 0x0F);
  EXPECT_EQ(zero.od_chat_color1, 0x0C);
  EXPECT_EQ(zero.od_list_title_col, 0x0F);
  EXPECT_EQ(zero.od_list_name_col, 0x0E);
  EXPECT_EQ(zero.od_list_size_col, 0x0D);
  EXPECT_EQ(zero.od_list_comment_col, 0x03);
  EXPECT_EQ(zero.od_list_offline_col, 0x0C);
  EXPECT_EQ(zero.od_continue_col, 0x0F);
  EXPECT_EQ(zero.od_menu_title_col, 0x74);
  EXPECT_EQ(zero.od_menu_border_col, 0x70);
  EXPECT_EQ(zero.od_menu_text_col, 0x70);
  EXPECT_EQ(zero.od_menu_key_col, 0x7F);
  EXPECT_EQ(zero.od_menu_highlight_col, 0x07);
  EXPECT_EQ(zero.od_menu_highkey_col, 0x0F);
  EXPECT_EQ(zero.od_inactivity, 200);
  EXPECT_EQ(zero.od_page_len, 15);
  EXPECT_EQ(zero.od_pagestartmin, 480);
  EXPECT_EQ(zero.od_pageendmin, 1320);
  EXPECT_EQ(zero.od_okaytopage, 2);
  EXPECT_EQ(zero.od_com_rx_buf, 256);
  EXPECT_EQ(zero.od_com_tx_buf, 3072);
  EXPECT_EQ(zero.od_com_fifo_trigger, 4);
  EXPECT_EQ(fixed_text::View(zero.od_disable_dtr), "~+++~  AT&D0|  ATO|");

  // Sets some fields and leaves others at zero in the same struct, so that od_chat_color2, left
  // alone, must still get its 0x0F while its neighbour keeps 0x1F.
  OdControl set{};
  set.od_chat_color1 = 0x1F;
  set.od_menu_title_col = 0x07;
  set.od_inactivity = 90;
  set.od_page_len = 30;
  set.od_pageendmin = 600;  // a window 00:00-10:00 is a window
  set.od_okaytopage = 1;
  set.od_com_rx_buf = 1024;
  fixed_text::Assign(set.od_disable_dtr, "ATZ");
  ODApplyKitDefaults(&set);
  EXPECT_EQ(set.od_chat_color1, 0x1F);
  EXPECT_EQ(set.od_chat_color2, 0x0F);
  EXPECT_EQ(set.od_menu_title_col, 0x07);
  EXPECT_EQ(set.od_inactivity, 90);
  EXPECT_EQ(set.od_page_len, 30);
  // Zero is kept here, although it became 480 above: the end of 600 marks the window as set, so
  // the start is not judged on its own.
  EXPECT_EQ(set.od_pagestartmin, 0);
  EXPECT_EQ(set.od_pageendmin, 600);
  EXPECT_EQ(set.od_okaytopage, 1);
  EXPECT_EQ(set.od_com_rx_buf, 1024);
  EXPECT_EQ(fixed_text::View(set.od_disable_dtr), "ATZ");
}

// Only 1, 4, 8 and 14 pass, the receive trigger levels of a 16550 FIFO. Any other value tried, 0
// and 255 included, becomes 4 and is not rounded to the nearest level.
TEST(KitDefaultsTest, FifoTriggerLevels) {
  const struct {
    std::uint8_t in, want;
  } cases[] = {{1, 1}, {4, 4}, {8, 8}, {14, 14}, {0, 4}, {2, 4}, {16, 4}, {255, 4}};
  for (const auto& c : cases) {
    OdControl control{};
    control.od_com_fifo_trigger = c.in;
    ODApplyKitDefaults(&control);
    EXPECT_EQ(control.od_com_fifo_trigger, c.want) << int{c.in};
  }
}

// The whole configuration path short of the process: read, defaults as the
// second pass applies them, then the held-back settings.
OdControl ReadThenStartUp(const char* config, int weekday) {
  OdControl control{};
  HeldSettings held;
  ODFillConfigKeywords(&control);
  ConfigContext ctx;
  ctx.weekday = weekday;
  ReadConfigText(config, ctx, &control, &held);
  // Takes the part of the drop file, which is read after the configuration and writes these same
  // two fields. A name from the configuration would be lost here if it weren't held back.
  fixed_text::Assign(control.sysop_name, "From Drop File");
  fixed_text::Assign(control.system_name, "Drop BBS");
  ODApplyKitDefaults(&control);
  // Must follow the two steps above, or the drop file's names would stand.
  ApplyHeldSettings(held, &control);
  return control;
}

// Each held value must replace something already in place: 9:00 becomes 540 over the default 480,
// 17:30 becomes 1050 over 1320, and "Jane" goes over the drop file's name. od_okaytopage, which
// the text doesn't mention, keeps its default of 2.
TEST(HeldSettingsTest, AppliedOverDefaultsAndDropFile) {
  const char* config =
      "MondayPagingHours 9:00 17:30\nInactivityTimeout 300\n"
      "SysopName Jane\nSystemName The Outpost\nPageDuration 30\n"
      "ChatSysopColour black on black\n";
  const OdControl c = ReadThenStartUp(config, 1);
  EXPECT_EQ(c.od_pagestartmin, 540) << config;
  EXPECT_EQ(c.od_pageendmin, 1050) << config;
  EXPECT_EQ(c.od_okaytopage, 2) << config;
  EXPECT_EQ(c.od_inactivity, 300) << config;
  EXPECT_EQ(fixed_text::View(c.sysop_name), "Jane") << config;
  EXPECT_EQ(fixed_text::View(c.system_name), "The Outpost") << config;
  EXPECT_EQ(c.od_page_len, 30) << config;
  EXPECT_EQ(c.od_chat_color1, 0x0C) << config;  // black on black: default
}

// A timeout of 0, or one of 40000 that reads as -25536, is held as given but not applied, so 200
// stays. Hours for another day are never held at all.
TEST(HeldSettingsTest, DefaultsStandWhereNothingUsableWasGiven) {
  const char* configs[] = {
      "", "InactivityTimeout 0", "InactivityTimeout 40000",
      "TuesdayPagingHours 1:00 2:00",  // read on a Monday
  };
  for (const char* config : configs) {
    const OdControl c = ReadThenStartUp(config, 1);
    EXPECT_EQ(c.od_inactivity, 200) << config;
    EXPECT_EQ(c.od_pagestartmin, 480) << config;
    EXPECT_EQ(c.od_pageendmin, 1320) << config;
    EXPECT_EQ(c.od_page_len, 15) << config;
    EXPECT_EQ(fixed_text::View(c.sysop_name), "From Drop File") << config;
    EXPECT_EQ(fixed_text::View(c.system_name), "Drop BBS") << config;
  }
}

TEST(DoorDirTest, ChangesThereAndBack) {
  TempDir tmp(/*enter=*/true);
  ASSERT_TRUE(tmp.ok());
  // The rows below need game/door as a directory; the file's content plays no part.
  ASSERT_TRUE(tmp.Write("game/door/player.lst", "x"));
  const std::string start = std::filesystem::current_path().string();
  const struct {
    // substr(1) in the first row takes the leading slash off the path, because the backslash after
    // "C:" already stands for the root.
    std::string value;  // as written in the file
    bool ok;
    std::string want;  // current directory after the change
  } cases[] = {
      {"C:\\" + tmp.path().substr(1) + "\\game\\door\\", true,
       tmp.path() + "/game/door"},  // drive dropped, "\" separates
      {"game/door/", true, tmp.path() + "/game/door"},
      {"game\\door", true, tmp.path() + "/game/door"},
      {"no\\such\\dir", false, start},
      {"D:", true, start},
  };
  for (const auto& c : cases) {
    HeldSettings held;
    held.door_dir = TrimDoorDir(c.value);
    held.remembered_dir = start;
    EXPECT_EQ(ChangeToDoorDir(held), c.ok) << c.value;
    EXPECT_EQ(std::filesystem::current_path().string(), c.want) << c.value;
    // Called after failed changes too, where it must do no harm. The relative rows need it, since
    // they only resolve from the starting directory.
    ODConfigRestoreDirectory(held);
    EXPECT_EQ(std::filesystem::current_path().string(), start) << c.value;
  }
  // Nothing remembered (getcwd failed): the door directory is kept at exit.
  HeldSettings held;
  held.door_dir = "game";
  ASSERT_TRUE(ChangeToDoorDir(held));
  ODConfigRestoreDirectory(held);
  EXPECT_EQ(std::filesystem::current_path().string(), tmp.path() + "/game");
}

// A name is tried as given, with "\" as a separator and in any case, and then by its last part in
// the current directory. That is how "C:\BBS\ZBX.CFG" ends at the ZBX.CFG written here. Null and
// an empty name both ask for the default file, and report its absence with a status of their own.
TEST(ConfigFileTest, FoundUnderItsNameOrItsBareName) {
  TempDir tmp(/*enter=*/true);
  ASSERT_TRUE(tmp.ok());
  ASSERT_TRUE(tmp.Write("etc/site.cfg", "Node 2\n"));
  ASSERT_TRUE(tmp.Write("ZBX.CFG", "Node 3\n"));
  const struct {
    const char* named;
    ConfigFileStatus want;
    const char* text;
  } cases[] = {
      {nullptr, ConfigFileStatus::kMissingDefault, ""},
      {"", ConfigFileStatus::kMissingDefault, ""},
      {"missing.cfg", ConfigFileStatus::kMissingNamed, ""},
      {"etc/site.cfg", ConfigFileStatus::kFound, "Node 2\n"},
      {"etc\\site.cfg", ConfigFileStatus::kFound, "Node 2\n"},
      {"zbx.cfg", ConfigFileStatus::kFound, "Node 3\n"},          // any case
      {"C:\\BBS\\ZBX.CFG", ConfigFileStatus::kFound, "Node 3\n"},  // bare name
      {"C:zbx.cfg", ConfigFileStatus::kFound, "Node 3\n"},
      {"/nowhere/zbx.cfg", ConfigFileStatus::kFound, "Node 3\n"},
      {"etc/", ConfigFileStatus::kMissingNamed, ""},  // a directory
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failed load empties the text and doesn't leave the old
    // content behind.
    std::string text = "stale";
    EXPECT_EQ(LoadConfigFile(c.named, &text), c.want) << (c.named ? c.named : "null");
    EXPECT_EQ(text, c.text) << (c.named ? c.named : "null");
  }
  // Written only now, because the first two rows need the default file to be absent.
  ASSERT_TRUE(tmp.Write("DOOR.CFG", "Node 4\n"));
  std::string text;
  EXPECT_EQ(LoadConfigFile(nullptr, &text), ConfigFileStatus::kFound);
  EXPECT_EQ(text, "Node 4\n");
}

}  // namespace
}  // namespace kit
