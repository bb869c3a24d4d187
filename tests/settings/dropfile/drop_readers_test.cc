/*
 * Feeds stored sample files and small hand-built texts to the drop-file readers and checks the
 * fields that come out. ReadDropText takes a kind and a text and fills a DropFields or an error
 * message; the DOOR.SYS reader is also called directly, because it must first tell two layouts
 * apart. Damaged input is mostly made with DropLines, which numbers lines from 1 and can swap
 * single lines of a good sample while the rest stays valid. The last two tests check DropLines
 * itself, on which the others lean.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/dropfile/doorsys_reader.h"
#include "settings/dropfile/drop_select.h"
#include "settings/dropfile/drop_text.h"
#include "tests/settings/dropfile/drop_test_util.h"

namespace kit {
namespace {

using test_support::Fixture;

// What one sample must give. An empty node means that the file states none, which differs from
// stating 1. Ports count from 0, so COM10 is 9, and the samples without a port have -1 together
// with a speed of 0.
struct ReaderCase {
  const char* fixture;
  DropKind kind;
  int needed_lines;  // the reader fails on fewer
  std::uint8_t info_type;
  const char* name;
  int ansi;
  int time_left;
  std::optional<int> node;
  int port;
  std::uint32_t baud;
};

// DOOR.SYS appears with two minimum lengths because one kind covers two layouts: the long form
// needs 20 lines, the short form 5, and info_type tells which was read.
const ReaderCase kReaderCases[] = {
    {"dorinfo1_ra.def", DropKind::kDorInfo, 12, OD_DROP_DORINFO,
     "Mary-Ann Smith", 1, 45, std::nullopt, 1, 38400},
    {"dorinfo_12_lines_lf.def", DropKind::kDorInfo, 12, OD_DROP_DORINFO,
     "Wanderer", 0, 120, std::nullopt, -1, 0},
    {"chain_30_lines.txt", DropKind::kChain, 21, OD_DROP_CHAIN,
     "Mary-Ann Smith", 1, 45, std::nullopt, 1, 38400},
    {"chain_wwiv5.txt", DropKind::kChain, 21, OD_DROP_CHAIN,
     "Bartholomew Montgomery-Fitzwilliam", 0, 90, std::nullopt, -1, 0},
    {"sfdoors_no_last_eol.dat", DropKind::kSfDoors, 11, OD_DROP_SFDOORS,
     "Mary-Ann Smith", 1, 30, 2, 1, 19200},
    {"door_gap_52.sys", DropKind::kDoorSys, 20, OD_DROP_DOORSYS, "Rick Greer",
     1, 126, 1, 0, 2400},
    {"door_gap_31_padded.sys", DropKind::kDoorSys, 20, OD_DROP_DOORSYS,
     "Wanda Widget", 0, 30, 1, 1, 2400},
    {"door_wwiv_no_colon.sys", DropKind::kDoorSys, 20, OD_DROP_DOORSYS,
     "Bob Jones", 1, 60, 1, 0, 2400},
    {"door_com10_rip.sys", DropKind::kDoorSys, 20, OD_DROP_DOORSYS,
     "Rick Greer", 1, 126, 4, 9, 2400},
    {"door_short_form.sys", DropKind::kDoorSys, 5, OD_DROP_DOORSYS_SHORT,
     "Mary-Ann Smith", 1, 45, std::nullopt, 0, 38400},
    {"callinfo.bbs", DropKind::kCallInfo, 31, OD_DROP_CALLINFO, "Jim Harrer",
     1, 120, 1, 0, 2400},
    {"door32_telnet.sys", DropKind::kDoor32, 10, OD_DROP_DOOR32, "James Coyle",
     1, 58, 1, 0, 38400},
    {"door32_local_lf.sys", DropKind::kDoor32, 10, OD_DROP_DOOR32, "Vera View",
     1, 15, 3, 0, 0},
};

TEST(DropReadersTest, FixturesGiveTheCaller) {
  for (const ReaderCase& c : kReaderCases) {
    const std::string text = Fixture(c.fixture);
    // An empty sample is reported as such here and not as a failure of the reader.
    ASSERT_FALSE(text.empty()) << c.fixture;
    DropFields f;
    std::string err;
    ASSERT_TRUE(ReadDropText(c.kind, text, &f, &err)) << c.fixture << ": " << err;
    EXPECT_EQ(f.info_type, c.info_type) << c.fixture;
    EXPECT_EQ(f.user_name, c.name) << c.fixture;
    EXPECT_EQ(f.user_ansi, c.ansi) << c.fixture;
    EXPECT_EQ(f.time_left, c.time_left) << c.fixture;
    // Presence is compared first and the values only when both exist, since dereferencing an empty
    // optional is undefined.
    EXPECT_EQ(f.node.has_value(), c.node.has_value()) << c.fixture;
    if (c.node && f.node) {
      EXPECT_EQ(*f.node, *c.node) << c.fixture;
    }
    // DOOR32.SYS gives a handle and a communication type instead, so the port column of its rows
    // is filler.
    if (c.kind != DropKind::kDoor32) {
      EXPECT_EQ(f.port, c.port) << c.fixture;
    }
    EXPECT_EQ(f.baud, c.baud) << c.fixture;
  }
}

// Cut after every byte: no reader reads past its input, and a file that
// ends before the lines the kit needs is refused.
TEST(DropReadersTest, TruncatedFilesAreRefused) {
  for (const ReaderCase& c : kReaderCases) {
    const std::string text = Fixture(c.fixture);
    // Starts with the empty file and stops one byte short of the whole sample.
    for (std::size_t n = 0; n < text.size(); ++n) {
      // A string of its own for each cut: a reader running past the end leaves this buffer instead
      // of quietly landing in the rest of the sample, where a memory checker would see nothing
      // wrong.
      const std::string cut = text.substr(0, n);
      DropFields f;
      std::string err;
      const bool ok = ReadDropText(c.kind, cut, &f, &err);
      if (DropLines(cut).count() < c.needed_lines) {
        EXPECT_FALSE(ok) << c.fixture << " cut at " << n;
        EXPECT_FALSE(err.empty()) << c.fixture << " cut at " << n;
      }
    }
  }
}

TEST(DropReadersTest, OtherFieldsOfEachKind) {
  // The same DropFields is reused for every read below, so the checks for absent values also show
  // that a read clears what the previous one left. The sysop name "Michael", for example, must be
  // gone after the 31-line sample.
  DropFields f;
  std::string err;
  ASSERT_TRUE(ReadDropText(DropKind::kDorInfo, Fixture("dorinfo1_ra.def"), &f, &err));
  EXPECT_EQ(f.security, 50);
  EXPECT_EQ(f.user_location, "SPRINGFIELD, IL");
  EXPECT_EQ(f.sysop_name, "Jane Sysop");
  EXPECT_EQ(f.system_name, "SAMPLE BBS");
  // Absent means that the format does not say; the DOOR32.SYS sample further down gives an
  // explicit 0 instead.
  EXPECT_FALSE(f.user_avatar.has_value());

  ASSERT_TRUE(ReadDropText(DropKind::kChain, Fixture("chain_30_lines.txt"), &f, &err));
  EXPECT_EQ(f.security, 50);
  EXPECT_EQ(f.screen_length, 24);
  EXPECT_EQ(f.system_name, "SAMPLE BBS");
  EXPECT_EQ(f.sysop_name, "JANE SYSOP");
  EXPECT_EQ(f.user_handle, "MARY-ANN SMITH");

  ASSERT_TRUE(ReadDropText(DropKind::kDoorSys, Fixture("door_gap_52.sys"), &f, &err));
  EXPECT_EQ(f.security, 110);
  EXPECT_EQ(f.screen_length, 23);
  EXPECT_EQ(f.user_location, "Lewisville, Tx.");
  EXPECT_EQ(f.sysop_name, "Michael");
  EXPECT_EQ(f.user_handle, "Stud");
  EXPECT_FALSE(f.user_rip.has_value());

  ASSERT_TRUE(ReadDropText(DropKind::kDoorSys, Fixture("door_com10_rip.sys"), &f, &err));
  EXPECT_EQ(f.user_rip, 1);
  EXPECT_FALSE(f.sysop_name.has_value()) << "the 31-line form has no line 35";

  ASSERT_TRUE(ReadDropText(DropKind::kCallInfo, Fixture("callinfo.bbs"), &f, &err));
  EXPECT_EQ(f.security, 1000);
  EXPECT_EQ(f.user_location, "Bakersfield, CA");
  EXPECT_EQ(f.screen_length, 23);

  ASSERT_TRUE(ReadDropText(DropKind::kDoor32, Fixture("door32_telnet.sys"), &f, &err));
  EXPECT_EQ(f.door32_comm_type, 2);
  EXPECT_EQ(f.open_handle, 5u);
  EXPECT_EQ(f.security, 255);
  EXPECT_EQ(f.user_avatar, 0);
  EXPECT_EQ(f.user_handle, "g00r00");

  ASSERT_TRUE(ReadDropText(DropKind::kDoor32, Fixture("door32_local_lf.sys"), &f, &err));
  EXPECT_EQ(f.door32_comm_type, 0);
  EXPECT_FALSE(f.open_handle.has_value()) << "a local call has no handle";
  EXPECT_EQ(f.user_avatar, 1);
}

// Minutes and security past their fields are clamped as they are read, so
// neither the session nor the write-back sees a wrapped value.
TEST(DropReadersTest, NumbersThatDoNotFitAreClamped) {
  // Each format is crossed with each value, and one read tests both fields because the same text
  // goes into the security line and the minutes line.
  const struct {
    const char* fixture;
    DropKind kind;
    int security_line;
    int minutes_line;
  } kinds[] = {
      {"door_gap_52.sys", DropKind::kDoorSys, 15, 19},
      {"dorinfo1_ra.def", DropKind::kDorInfo, 11, 12},
      {"sfdoors_no_last_eol.dat", DropKind::kSfDoors, 11, 7},
      {"callinfo.bbs", DropKind::kCallInfo, 4, 5},
      {"door32_telnet.sys", DropKind::kDoor32, 8, 9},
  };
  // Security is held to 0..65535 and minutes to 0..32767, so "65535" passes as security but is cut
  // to 32767 as minutes. The larger values catch wrapping: 65536 would turn into 0 in 16 bits, and
  // 4294967297 into 1 in 32 bits. The 23-digit one fits no built-in integer type of 64 bits.
  const struct {
    const char* text;
    int security;
    int minutes;
  } values[] = {
      {"-1", 0, 0},
      {"65536", 65535, 32767},
      {"4294967296", 65535, 32767},
      {"4294967297", 65535, 32767},
      {"99999999999999999999999", 65535, 32767},
      {"65535", 65535, 32767},
      {"32767", 32767, 32767},
  };
  for (const auto& k : kinds) {
    const std::string original = Fixture(k.fixture);
    for (const auto& v : values) {
      const std::string text = DropLines(original).WithLines(
          {{k.security_line, v.text}, {k.minutes_line, v.text}});
      DropFields f;
      std::string err;
      ASSERT_TRUE(ReadDropText(k.kind, text, &f, &err)) << k.fixture << err;
      EXPECT_EQ(f.security, v.security) << k.fixture << " " << v.text;
      EXPECT_EQ(f.time_left, v.minutes) << k.fixture << " " << v.text;
    }
  }
}

// A port number past 32 bits wraps as it is read; turning it into
// od_control's port must not overflow on the way (UBSan traps if it does).
TEST(DropReadersTest, PortNumbersThatDoNotFitKeepTheirLowBits) {
  // 2147483648 is 2^31, whose low 16 bits are all zero; taking one off for the zero-based port
  // makes them all ones, which is -1. The number is written the way each format has it, with "COM"
  // in front or as bare digits.
  const struct {
    const char* fixture;
    DropKind kind;
    int port_line;
    const char* text;
  } cases[] = {
      {"dorinfo1_ra.def", DropKind::kDorInfo, 4, "COM2147483648"},
      {"chain_30_lines.txt", DropKind::kChain, 21, "2147483648"},
      {"sfdoors_no_last_eol.dat", DropKind::kSfDoors, 6, "2147483648"},
      {"callinfo.bbs", DropKind::kCallInfo, 29, "COM2147483648"},
      {"door_gap_52.sys", DropKind::kDoorSys, 1, "COM2147483648:"},
      {"door_short_form.sys", DropKind::kDoorSys, 2, "2147483648"},
  };
  for (const auto& c : cases) {
    const std::string text =
        DropLines(Fixture(c.fixture)).WithLines({{c.port_line, c.text}});
    DropFields f;
    std::string err;
    ASSERT_TRUE(ReadDropText(c.kind, text, &f, &err)) << c.fixture << err;
    EXPECT_EQ(f.port, -1) << c.fixture;  // -2^31 - 1 in 16 bits
  }
}

TEST(DropReadersTest, NameRules) {
  // Names come out with each word capitalised and the rest in lower case, but a letter after an
  // apostrophe is not raised and double blanks stay. Two DORINFO halves of 17 characters plus the
  // blank make 35, exactly the limit that the SFDOORS row shows. The 30 empty lines after the
  // CALLINFO name bring that text to its minimum of 31.
  const struct {
    DropKind kind;
    std::string text;
    const char* name;
  } cases[] = {
      // DORINFO: at most 17 characters of each half; no blank without a
      // last name.
      {DropKind::kDorInfo,
       "B\nS\nY\nCOM1\n2400\n0\nMAXIMILIANUSABCDEFGH\nVANDERWESTHUIZENXYZ\nX\n1\n1\n1\n",
       "Maximilianusabcde Vanderwesthuizenx"},
      {DropKind::kDorInfo, "B\nS\nY\nCOM1\n2400\n0\nCHER\n\nX\n1\n1\n1\n", "Cher"},
      // A stray CR that the 17-character cut leaves last is no part of it.
      {DropKind::kDorInfo,
       "B\nS\nY\nCOM1\n2400\n0\nJOHN\nSMITHSMITHSMITHS\rX\nX\n1\n1\n1\n",
       "John Smithsmithsmiths"},
      // A 40-character name is cut to 35.
      {DropKind::kSfDoors,
       "1\nabcdefghij abcdefghij abcdefghij abcdefghij\nx\nx\n0\n0\n5\n0\nx\nT\n5\n",
       "Abcdefghij Abcdefghij Abcdefghij Ab"},
      {DropKind::kCallInfo, "o'BRIEN,  PAT\n" + std::string(30, '\n'), "O'brien,  Pat"},
  };
  for (const auto& c : cases) {
    DropFields f;
    std::string err;
    ASSERT_TRUE(ReadDropText(c.kind, c.text, &f, &err)) << c.text << err;
    EXPECT_EQ(f.user_name, c.name) << c.text;
  }
}

TEST(DropReadersTest, AnsiFlags) {
  const auto dorinfo = [](const std::string& graphics) {
    return "B\nS\nY\nCOM1\n2400\n0\nA\nB\nX\n" + graphics + "\n1\n1\n";
  };
  const auto gap = [](const std::string& graphics) {
    std::string t = "COM1:\n";
    for (int i = 2; i <= 19; ++i) t += "1\n";
    return t + graphics + "\n";
  };
  const auto callinfo = [](const std::string& colour) {
    return "A\n0\nX\n1\n1\n" + colour + "\n" + std::string(25, '\n');
  };
  // The formats differ in what switches colour off. DORINFO does so only for "0" among these
  // values, and an empty line leaves it on; DOOR.SYS wants "GR" or "RIP" in either case to switch
  // it on.
  const struct {
    DropKind kind;
    std::string text;
    int ansi;
  } cases[] = {
      {DropKind::kDorInfo, dorinfo("0"), 0},  {DropKind::kDorInfo, dorinfo("1"), 1},
      {DropKind::kDorInfo, dorinfo("2"), 1},  {DropKind::kDorInfo, dorinfo(""), 1},
      {DropKind::kDoorSys, gap("GR"), 1},     {DropKind::kDoorSys, gap("gr"), 1},
      {DropKind::kDoorSys, gap("NG"), 0},     {DropKind::kDoorSys, gap("7E"), 0},
      {DropKind::kDoorSys, gap("rip"), 1},    {DropKind::kCallInfo, callinfo("MONO"), 0},
      {DropKind::kCallInfo, callinfo("COLOR"), 1},
  };
  for (const auto& c : cases) {
    DropFields f;
    std::string err;
    ASSERT_TRUE(ReadDropText(c.kind, c.text, &f, &err)) << c.text << err;
    EXPECT_EQ(f.user_ansi, c.ansi) << c.text;
  }
}

// Line 1 "COM" and digits marks the GAP form, with or without the colon
// (WWIV writes none), with two-digit ports, blanks before it and whatever
// follows the colon. The whole file is read in that form: the name from
// line 10, the port from line 1, and it may be written back; a short form
// only when its lines look like one.
TEST(DropReadersTest, DoorSysFormFromLineOne) {
  // Digits must follow "COM", and after them only the end of the line, a blank or a colon will do:
  // "COM3 19200" passes, "COM1X" does not. COM0 is accepted as the long form and gives port -1.
  const struct {
    const char* line;
    bool long_form;
    int port;  // of the GAP form, 0 = COM1
  } cases[] = {
      {"COM1:", true, 0},           {"COM1", true, 0},
      {"COM10:", true, 9},          {"com2:", true, 1},
      {"COM0:", true, -1},          {"COM1: ", true, 0},
      {" COM1:", true, 0},          {"\tCOM2:", true, 1},
      {"COM1:38400", true, 0},      {"COM1: 8N1", true, 0},
      {"COM3 19200", true, 2},      {"COM", false, 0},
      {"COM1X", false, 0},          {"COMPUTER BOB", false, 0},
      {"Mary-Ann Smith", false, 0}, {"", false, 0},
  };
  const std::string gap = Fixture("door_gap_52.sys");
  for (const auto& c : cases) {
    EXPECT_EQ(IsDoorSysLongForm(c.line), c.long_form) << c.line;
    const std::string text = DropLines(gap).WithLines({{1, c.line}});
    DropFields f;
    std::string err;
    ASSERT_TRUE(ReadDoorSys(text, &f, &err)) << c.line << err;
    if (c.long_form) {
      EXPECT_EQ(f.info_type, OD_DROP_DOORSYS) << c.line;
      EXPECT_EQ(f.user_name, "Rick Greer") << c.line;
      EXPECT_EQ(f.port, c.port) << c.line;
      EXPECT_TRUE(f.write_back) << c.line;
    } else {
      // Taken for a short form, but lines 2-4 of a GAP file are no port,
      // rate and minutes: not to be rewritten at exit.
      EXPECT_EQ(f.info_type, OD_DROP_DOORSYS_SHORT) << c.line;
      EXPECT_FALSE(f.write_back) << c.line;
    }
  }
}

// The shapes a DOOR.SYS arrives in beyond the plain one: a byte-order mark,
// bare CR line ends, and short forms whose lines do not read as one.
TEST(DropReadersTest, DoorSysShapes) {
  const std::string gap = Fixture("door_gap_52.sys");
  const std::string short_form = Fixture("door_short_form.sys");
  std::string bare_cr;
  // Dropping each line feed from the CR LF pairs leaves the carriage returns as the only line
  // ends.
  for (char c : gap) {
    if (c != '\n') bare_cr += c;
  }
  const struct {
    const char* name;
    std::string text;
    std::uint8_t info_type;
    const char* user;
    bool write_back;
  } cases[] = {
      {"GAP form after a byte-order mark", "\xEF\xBB\xBF" + gap,
       OD_DROP_DOORSYS, "Rick Greer", true},
      {"GAP form, bare CR line ends", bare_cr, OD_DROP_DOORSYS, "Rick Greer",
       true},
      {"short form", short_form, OD_DROP_DOORSYS_SHORT, "Mary-Ann Smith", true},
      {"short form after a byte-order mark", "\xEF\xBB\xBF" + short_form,
       OD_DROP_DOORSYS_SHORT, "Mary-Ann Smith", true},
      {"short form, a word where minutes belong",
       DropLines(short_form).WithLines({{4, "lots"}}), OD_DROP_DOORSYS_SHORT,
       "Mary-Ann Smith", false},
      {"short form, line 1 a port word",
       DropLines(short_form).WithLines({{1, "COM1;"}}), OD_DROP_DOORSYS_SHORT,
       "Com1;", false},
  };
  for (const auto& c : cases) {
    DropFields f;
    std::string err;
    ASSERT_TRUE(ReadDoorSys(c.text, &f, &err)) << c.name << ": " << err;
    EXPECT_EQ(f.info_type, c.info_type) << c.name;
    EXPECT_EQ(f.user_name, c.user) << c.name;
    EXPECT_EQ(f.write_back, c.write_back) << c.name;
  }
}

TEST(DropTextTest, LineEnds) {
  // Byte 0x1A ends the text, and whatever follows it is dropped. A line end closes a line without
  // opening another, so "a\r\nb\r\n" has two lines, and a lone byte-order mark has none. The
  // mark's literal is split before "a" because a hex escape takes every hex digit after it and
  // would swallow that letter.
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\nc\r\n", {"a", "", "c"}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"a\r\nb\x1agarbage\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rc", {"a", "", "c"}},
      {"a\n\rb\r\n\nd", {"a", "", "b", "", "d"}},
      {"\xEF\xBB\xBF"
       "a\r\nb",
       {"a", "b"}},
      {"\xEF\xBB\xBF", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const DropLines lines(c.text);
    ASSERT_EQ(lines.count(), static_cast<int>(c.lines.size())) << c.text;
    for (int i = 0; i < lines.count(); ++i) {
      EXPECT_EQ(lines.Line(i + 1), c.lines[static_cast<std::size_t>(i)]) << c.text;
    }
    // Asking for a line past the last gives an empty string, not an error.
    EXPECT_EQ(lines.Line(lines.count() + 1), "") << c.text;
  }
}

TEST(DropTextTest, ReplacingLinesKeepsEveryOtherByte) {
  const std::string text = "one\r\ntwo\nthree\r\nfour\x1a";
  const DropLines lines(text);
  EXPECT_EQ(lines.WithLines({}), text);
  EXPECT_EQ(lines.WithLines({{2, "2"}, {4, "FOUR!"}, {9, "x"}}),
            "one\r\n2\nthree\r\nFOUR!\x1a");
  const std::string marked = "\xEF\xBB\xBFone\rtwo\r";
  EXPECT_EQ(DropLines(marked).WithLines({{2, "2"}}), "\xEF\xBB\xBFone\r2\r");
}

}  // namespace
}  // namespace kit
