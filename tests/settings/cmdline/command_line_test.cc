/*
 * Feeds argument lists to ParseCommandLine and checks what comes back by three ways: the outcome
 * (an exit code and a text), the fields of an OdControl, and the StartupFacts. An exit code of -1
 * means the program goes on; 0 or 1 means it ends with the text, and the arguments after that
 * point have no effect. The tests give each parse results of its own, so no option carries over
 * from one case to the next. The number readers are also tested directly, and the last test goes
 * through od_parse_cmd_line and the global od_control, which it must put back.
 */
#include "settings/cmdline/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixed_text.h"
#include "settings/cmdline/number_text.h"

namespace kit {
namespace {

struct Parsed {
  CmdLineOutcome outcome;
  // A test may fill fields before the parse; the version test does so with the program's name.
  OdControl od{};
  StartupFacts facts;
};

// Parsed is not movable once od_config_filename points into facts, so the
// caller provides it.
void Parse(const std::vector<std::string>& args, Parsed* p) {
  // The list begins with the first real argument: there is no program name in front, as there
  // would be in argv.
  p->outcome = ParseCommandLine(args, &p->od, &p->facts);
}

// Brackets keep blanks and empty arguments visible in a failure message: {"-G", "0"} gives
// "[-G][0]".
std::string Joined(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += "[" + a + "]";
  return out;
}

// Words that match no option are passed over without an error, even with a "-" or "/" in front.
// The time limit of 60 is what stands when -TIMELEFT is not given.
TEST(CommandLineTest, DefaultsAndPlainWords) {
  Parsed p;
  Parse({"hello", "-Q", "/unknown"}, &p);
  EXPECT_EQ(p.outcome.exit_code, -1);
  EXPECT_TRUE(p.outcome.text.empty());
  EXPECT_TRUE(p.facts.cmdline_parsed);
  EXPECT_EQ(p.od.user_ansi, 1);
  EXPECT_EQ(p.od.user_timelimit, 60);
  EXPECT_EQ(p.od.od_force_local, 0);
}

TEST(CommandLineTest, FlagsInEitherPrefixAndAnyCase) {
  for (const char* arg : {"-LOCAL", "/local", "-Local", "-l", "/L"}) {
    Parsed p;
    Parse({arg}, &p);
    EXPECT_EQ(p.od.od_force_local, 1) << arg;
  }
  Parsed p;
  Parse({"-NOFOSSIL", "/nofifo", "-Silent", "-stdio", "/utf8", "-PERSONALITY",
         "RA"},
        &p);
  EXPECT_EQ(p.od.od_no_fossil, 1);
  EXPECT_EQ(p.od.od_com_no_fifo, 1);
  EXPECT_EQ(p.od.od_silent_mode, 1);
  EXPECT_TRUE(p.facts.use_stdio);
  EXPECT_TRUE(p.facts.utf8);
  EXPECT_EQ(p.outcome.exit_code, -1);
}

TEST(CommandLineTest, HelpPrintsTheTextAndEndsWithOne) {
  for (const char* arg : {"-?", "/H", "-help", "--help"}) {
    Parsed p;
    // The option before the help option must not hold it up, and -LOCAL behind it shows that
    // parsing stops there.
    Parse({"-N", "3", arg, "-LOCAL"}, &p);
    EXPECT_EQ(p.outcome.exit_code, 1) << arg;
    EXPECT_EQ(p.outcome.text, CommandLineHelpText()) << arg;
    EXPECT_EQ(p.od.od_force_local, 0) << "nothing after help runs";
  }
}

// The classic lines stand first, as they always were; the options beyond
// them follow, one line each (made from docs/man/zbx.options).
TEST(CommandLineTest, HelpKeepsTheClassicLinesAndAddsTheOthers) {
  const std::string& help = CommandLineHelpText();
  const std::string classic_end =
      " -LOCATION x      - Location from which user is calling.\n"
      " -?, -H or -HELP  - Displays command-line help and exits.\n";
  const std::size_t end = help.find(classic_end);
  // Must stop the test on failure: npos plus a length wraps round to a small number, and the cut
  // below would be made in the wrong place.
  ASSERT_NE(end, std::string::npos);
  const std::string classic = help.substr(0, end + classic_end.size());
  EXPECT_TRUE(classic.starts_with(
      "AVALIABLE COMMAND LINE OPTIONS (Some can be overriden by config/drop "
      "file)\n -C or -CONFIG    - Specfies configuration filename.\n"));
  // The count includes the heading, so 22 lines follow it.
  EXPECT_EQ(std::count(classic.begin(), classic.end(), '\n'), 23);
  EXPECT_EQ(classic.find("HANDLE"), std::string::npos);
  const std::string more = help.substr(classic.size());
  for (const char* option :
       {"\n -STDIO ", "\n -HANDLE n ", "\n -UTF8 ", "\n -CHECK ",
        "\n -VERSION or --version ", "\n -BAUD x "}) {
    // The line end put in front lets the first of the added lines match too, since each pattern
    // starts with one to tie the option to the start of a line.
    EXPECT_NE(("\n" + more).find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.find("PERSONALITY"), std::string::npos);
  std::size_t start = 0;
  for (std::size_t nl; (nl = help.find('\n', start)) != std::string::npos;
       start = nl + 1) {
    // The length leaves out the line end. At 79 characters a line stays short of column 80, where
    // terminals differ in how they wrap.
    EXPECT_LE(nl - start, 79u) << help.substr(start, nl - start);
  }
  // The loop leaves start just behind the last line end, so any text after it would make start
  // smaller than the size.
  EXPECT_EQ(start, help.size()) << "ends with a line end";
}

TEST(CommandLineTest, VersionPrintsNameAndVersionAndEndsWithZero) {
  for (const char* arg : {"--version", "-VERSION", "/version"}) {
    Parsed p;
    fixed_text::Assign(p.od.od_prog_name, "Door");
    fixed_text::Assign(p.od.od_prog_version, "9.8");
    fixed_text::Assign(p.od.od_prog_copyright, "(C) us");
    Parse({arg, "-LOCAL"}, &p);
    EXPECT_EQ(p.outcome.exit_code, 0) << arg;
    EXPECT_EQ(p.outcome.text, "Door 9.8\n(C) us\n") << arg;
    EXPECT_EQ(p.od.od_force_local, 0) << "nothing after it runs";
  }
}

TEST(CommandLineTest, MissingValueNamesTheOptionAsTyped) {
  for (const char* opt : {"-NODE", "/n", "-USERNAME", "-Location", "-BBSNAME",
                          "-C", "-cfgfile", "-B", "-P", "-MAXTIME", "-ADDRESS",
                          "-IRQ", "-D", "-TIMELEFT", "-SECURITY", "-HANDLE"}) {
    Parsed p;
    // The option stands last so that no argument is left to be its value. The message repeats it
    // unchanged: "/n" is not turned into "-NODE".
    Parse({"-LOCAL", opt}, &p);
    EXPECT_EQ(p.outcome.exit_code, 1) << opt;
    EXPECT_EQ(p.outcome.text,
              std::string("Missing parameter for option: ") + opt + "\n");
  }
}

// The value is not checked for a prefix. A path such as /bbs/node2 starts with "/" as options may,
// so a check on that alone would refuse good values.
TEST(CommandLineTest, ValueOptionTakesTheNextArgumentWhateverItIs) {
  Parsed p;
  Parse({"-D", "-LOCAL"}, &p);
  EXPECT_EQ(fixed_text::View(p.od.info_path), "-LOCAL");
  EXPECT_EQ(p.od.od_force_local, 0);
}

// A text value gathers words, joined by single blanks, until an argument that is a known option.
// So the unknown "-Q" becomes part of the name, while -STDIO ends it and the "Extra" behind it is
// dropped. A repeated -USERNAME starts afresh instead of adding to the first. In the long case 20
// letters, a blank and 14 letters make up the 35.
TEST(CommandLineTest, TextValues) {
  const struct {
    std::vector<std::string> args;
    const char* name;
    // Tells whether -LOCAL acted as an option; in the text it would leave this false.
    bool local;
  } cases[] = {
      {{"-USERNAME", "John", "Smith", "-LOCAL"}, "John Smith", true},
      {{"-USERNAME", "John", "-Q", "Smith"}, "John -Q Smith", false},
      {{"-USERNAME", "-LOCAL"}, "", true},
      {{"-USERNAME", "Ann", "-USERNAME", "Bea"}, "Bea", false},
      {{"-USERNAME", "Bob", "-STDIO", "Extra"}, "Bob", false},
      // Cut to 35 characters; words that arrive when full are skipped.
      {{"-USERNAME", "Aaaaaaaaaaaaaaaaaaaa", "Bbbbbbbbbbbbbbbbbbbb", "C"},
       "Aaaaaaaaaaaaaaaaaaaa Bbbbbbbbbbbbbb", false},
  };
  for (const auto& c : cases) {
    Parsed p;
    Parse(c.args, &p);
    EXPECT_EQ(fixed_text::View(p.od.user_name), c.name) << Joined(c.args);
    EXPECT_EQ(p.od.od_force_local, c.local ? 1 : 0) << Joined(c.args);
  }
  Parsed p;
  Parse({"-LOCATION", "Springfield,", "IL", "-BBSNAME", "The", "Sample", "BBS"},
        &p);
  EXPECT_EQ(fixed_text::View(p.od.user_location), "Springfield, IL");
  EXPECT_EQ(fixed_text::View(p.od.system_name), "The Sample BBS");
  Parsed longer;
  Parse({"-LOCATION", std::string(30, 'x')}, &longer);
  EXPECT_EQ(fixed_text::View(longer.od.user_location), std::string(25, 'x'));
}

// -G takes 0, N or NO as the value that turns ANSI off; an argument with
// "-" or "/" in front is always the option it names, never -G's value.
TEST(CommandLineTest, Graphics) {
  // "00" turns ANSI off because it reads as the number zero. 4294967296 is 2 to the 32nd, whose
  // low 32 bits are all zero, so a reader that cut it would wrongly see 0. A later bare -G turns
  // ANSI back on after "-G 0".
  const struct {
    std::vector<std::string> args;
    int ansi;
    bool local;
    bool stdio;
    // Shows that a -D right behind -G still gets its own value.
    const char* drop_dir;
  } cases[] = {
      {{"-G"}, 1, false, false, ""},
      {{"-G", "0"}, 0, false, false, ""},
      {{"-G", "00"}, 0, false, false, ""},
      {{"-G", "N"}, 0, false, false, ""},
      {{"-G", "n"}, 0, false, false, ""},
      {{"-GRAPHICS", "NO"}, 0, false, false, ""},
      {{"/g", "no", "-LOCAL"}, 0, true, false, ""},
      {{"-G", "Y"}, 1, false, false, ""},
      {{"-G", "YES"}, 1, false, false, ""},
      {{"-G", "1", "-LOCAL"}, 1, true, false, ""},
      {{"-G", "4294967296"}, 1, false, false, ""},  // not 0, however cut
      {{"-G", "-LOCAL"}, 1, true, false, ""},
      {{"-G", "/L"}, 1, true, false, ""},
      {{"-G", "-STDIO"}, 1, false, true, ""},
      {{"-STDIO", "-G", "-D", "/bbs/node2"}, 1, false, true, "/bbs/node2"},
      {{"-G", "0", "-G"}, 1, false, false, ""},
      {{"-G", "N", "-D", "/x"}, 0, false, false, "/x"},
  };
  for (const auto& c : cases) {
    Parsed p;
    Parse(c.args, &p);
    // The value of -G is optional, so even a -G at the very end is no missing parameter.
    EXPECT_EQ(p.outcome.exit_code, -1) << Joined(c.args);
    EXPECT_EQ(p.od.user_ansi, c.ansi) << Joined(c.args);
    EXPECT_EQ(p.od.od_force_local, c.local ? 1 : 0) << Joined(c.args);
    EXPECT_EQ(p.facts.use_stdio, c.stdio) << Joined(c.args);
    EXPECT_EQ(fixed_text::View(p.od.info_path), c.drop_dir) << Joined(c.args);
  }
}

// COM names count from 1 and plain numbers from 0: COM2 is port 1, but 2 is port 2. COM32768
// therefore just fits, as 32767, and COM0 gives the same -1 as a plain "-1".
TEST(CommandLineTest, Ports) {
  const struct {
    const char* value;
    int port;
  } cases[] = {
      {"COM2", 1}, {"com2", 1}, {"1", 1}, {"2", 2}, {"COM1", 0}, {"0", 0},
      {"COM10", 9}, {"32767", 32767}, {"COM32768", 32767}, {"-1", -1},
      {"COM0", -1},
  };
  for (const auto& c : cases) {
    Parsed p;
    Parse({"-P", c.value}, &p);
    EXPECT_EQ(p.od.port, c.port) << c.value;
    // Set even when the port is -1, so the flag and not the number tells that the option was
    // given.
    EXPECT_TRUE(p.facts.port_given) << c.value;
    EXPECT_FALSE(p.facts.speed_given) << c.value;
  }
}

// A port that does not fit is refused, not cut to 16 bits (999999 was
// /dev/ttyS16959).
TEST(CommandLineTest, PortOutOfRangeIsRefused) {
  // The limits apply after a COM name is turned into a number: COM32769 is 32768 and COM-1 is -2.
  // Cut to 16 bits, -65536 would have passed as port 0.
  for (const char* value :
       {"999999", "32768", "-2", "-65536", "COM-1", "COM32769",
        "com99999999999"}) {
    Parsed p;
    Parse({"-PORT", value, "-LOCAL"}, &p);
    EXPECT_EQ(p.outcome.exit_code, 1) << value;
    EXPECT_EQ(p.outcome.text,
              std::string("Serial port out of range for option: -PORT ") +
                  value + " (0 to 32767, or COM1 to COM32768)\n")
        << value;
    EXPECT_FALSE(p.facts.port_given) << value;
    EXPECT_EQ(p.od.od_force_local, 0) << value;
  }
}

// A number may have blanks in front and ends at the first character that does not belong to it, so
// "  250x" is 250 and "abc" is 0. The address alone is read as hexadecimal here.
TEST(CommandLineTest, NumbersReadAsDecimalAndCutToTheirField) {
  Parsed p;
  Parse({"-B", "115200", "-N", "65537", "-TIMELEFT", "-5", "-SECURITY",
         "  250x", "-MAXTIME", "abc", "-IRQ", "260", "-ADDRESS", "3f8",
         "-HANDLE", "-1"},
        &p);
  EXPECT_EQ(p.od.baud, 115200u);
  EXPECT_TRUE(p.facts.speed_given);
  EXPECT_EQ(p.od.od_node, 1);  // 65537 in 16 bits
  EXPECT_EQ(p.od.user_timelimit, -5);
  EXPECT_EQ(p.od.user_security, 250);
  EXPECT_EQ(p.od.od_maxtime, 0);
  EXPECT_EQ(p.od.od_com_irq, 4);  // 260 in 8 bits
  EXPECT_EQ(p.od.od_com_address, 0x3F8);
  // All 32 bits are set, not just the low 16.
  EXPECT_EQ(p.od.od_open_handle, 0xFFFFFFFFu);

  Parsed wide;
  Parse({"-HANDLE", "70000"}, &wide);  // 16 bits: 4464
  EXPECT_EQ(wide.od.od_open_handle, 4464u);
}

// Time left and security too large (or small) for their fields are clamped
// to them: wrapped, a long call's minutes went negative and ended it at once.
TEST(CommandLineTest, TimeAndSecurityThatDoNotFitAreClamped) {
  const struct {
    const char* text;
    int minutes;
    int security;
  } cases[] = {
      {"999999999", 32767, 65535},
      {"40000", 32767, 40000},
      {"65536", 32767, 65535},
      {"4294967296", 32767, 65535},
      {"99999999999999999999999", 32767, 65535},
      {"32767", 32767, 32767},
      {"-1", -1, 0},
      {"-40000", -32768, 0},
  };
  for (const auto& c : cases) {
    Parsed p;
    // One text serves both options because the fields differ: minutes are signed 16-bit, security
    // unsigned. So 40000 is clamped to 32767 as minutes but fits as security, and -1 fits as
    // minutes but becomes 0 as security.
    Parse({"-TIMELEFT", c.text, "-SECURITY", c.text}, &p);
    EXPECT_EQ(p.od.user_timelimit, c.minutes) << c.text;
    EXPECT_EQ(p.od.user_security, c.security) << c.text;
  }
}

// Decimal reading stops at the x of "0x1F" and gives 0, while the hexadecimal reader skips that
// prefix. The sign is kept in both.
TEST(CommandLineTest, NumberReaders) {
  const struct {
    const char* text;
    std::int32_t decimal;
    std::int32_t hex;
  } cases[] = {
      {"42", 42, 0x42},        {"  -17z", -17, -0x17}, {"+8", 8, 8},
      {"", 0, 0},              {"x9", 0, 0},           {"0x1F", 0, 0x1F},
      {"2700.00", 2700, 0x2700}, {"FF", 0, 0xFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeadingDecimal(c.text), c.decimal) << c.text;
    EXPECT_EQ(SaturatingDecimal(c.text), c.decimal) << c.text;
    EXPECT_EQ(LeadingHex(c.text), c.hex) << c.text;
  }
  EXPECT_EQ(SaturatingDecimal("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(SaturatingDecimal("9223372036854775808"), INT64_MAX);
  // The low end is -INT64_MAX, one above the smallest 64-bit value, so the range is the same on
  // both sides of zero.
  EXPECT_EQ(SaturatingDecimal(" -99999999999999999999x"), -INT64_MAX);
}

TEST(CommandLineTest, ConfigAndDropFilePathsAreCut) {
  Parsed p;
  Parse({"-CONFIG", std::string(100, 'c'), "-DROPFILE", std::string(70, 'd')},
        &p);
  // Building a std::string from a null pointer is undefined, so the test must not go on with one.
  ASSERT_NE(p.od.od_config_filename, nullptr);
  // The same address, not just the same text: the control structure borrows the buffer in facts,
  // which must outlive its use.
  EXPECT_EQ(p.od.od_config_filename, p.facts.config_filename);
  EXPECT_EQ(std::string(p.od.od_config_filename), std::string(79, 'c'));
  EXPECT_EQ(fixed_text::View(p.od.info_path), std::string(59, 'd'));
  for (const char* opt : {"-C", "/CFG", "-configfile"}) {
    Parsed q;
    Parse({opt, "my.cfg"}, &q);
    ASSERT_NE(q.od.od_config_filename, nullptr) << opt;
    EXPECT_STREQ(q.od.od_config_filename, "my.cfg") << opt;
  }
}

TEST(CommandLineTest, NullArgvOnlySetsTheError) {
  // The other code in this process shares od_control, so all of it is saved. The checks below are
  // EXPECTs, which let the test run on to the restore when one fails.
  const OdControl saved = od_control;
  od_control.od_error = 0;
  // Differs from the default of 60, so a parse that set defaults before noticing the null would
  // show.
  od_control.user_timelimit = 7;
  od_parse_cmd_line(1, nullptr);
  EXPECT_EQ(od_control.od_error, 3);
  EXPECT_EQ(od_control.user_timelimit, 7);
  od_control = saved;
}

}  // namespace
}  // namespace kit
