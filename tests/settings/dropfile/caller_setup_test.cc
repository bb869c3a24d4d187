/*
 * Checks how the caller's data is settled at start-up: which node number wins, whether a drop file
 * is found and read, what local mode fills in, and which limits and overrides go on afterwards.
 * SetUpCaller works on an OdControl that already holds command-line values, and notes in DropState
 * where its data came from. Environment and current directory are replaced by fakes, so a real
 * drop file on the machine can't slip in. The last test runs the whole start-up plan to check the
 * message shown on failure.
 */
#include "settings/dropfile/caller_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fixed_text.h"
#include "kit/session/kit_state.h"
#include "kit/session/startup_plan.h"
#include "tests/settings/dropfile/drop_test_util.h"

namespace kit {
namespace {

using test_support::FakeEnv;
using test_support::Fixture;
using test_support::InDirectory;
using test_support::TempDir;
using test_support::WriteFile;

TEST(SettleNodeTest, TaskOverConfigOverCommandLineOverOne) {
  const struct {
    const char* task;
    std::optional<std::uint16_t> config;
    std::uint16_t cmdline;
    std::uint16_t node;
  } cases[] = {
      {"5", 2, 3, 5}, {"5", std::nullopt, 3, 5}, {nullptr, 2, 3, 2},
      {nullptr, std::nullopt, 3, 3}, {nullptr, std::nullopt, 0, 1},
      {"7x", std::nullopt, 0, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettleNode(c.task, c.config, c.cmdline), c.node)
        << (c.task ? c.task : "-") << " " << c.cmdline;
  }
}

class CallerSetupTest : public ::testing::Test {
 protected:
  // The environment is empty unless a test passes one. The members keep their values between
  // calls, so a test that calls this twice goes on from the first outcome.
  CallerSetup Run(const std::map<std::string, std::string>& env = {}) {
    return SetUpCaller(facts_, held_, FakeEnv(env), &od_, &drop_, &err_);
  }

  TempDir scratch_;
  // Must stay below scratch_: members are built in the order they are declared, and this one needs
  // the directory to exist. They are destroyed in reverse order.
  InDirectory cwd_{scratch_.Sub("cwd")};
  OdControl od_{};
  StartupFacts facts_;
  HeldSettings held_;
  DropState drop_;
  std::string err_;
};

TEST_F(CallerSetupTest, DropFileFillsTheCallerOverCommandLineDefaults) {
  const std::string node = scratch_.Sub("node2");
  WriteFile(node + "/door.sys", Fixture("door_gap_52.sys"));
  // The file lies outside the current directory, so it can only be found through info_path.
  fixed_text::Assign(od_.info_path, node);
  fixed_text::Assign(od_.user_name, "From Cmdline");
  od_.user_timelimit = 60;
  od_.od_node = 2;
  ASSERT_EQ(Run(), CallerSetup::kDropFile) << err_;
  EXPECT_EQ(fixed_text::View(od_.user_name), "Rick Greer");
  EXPECT_EQ(od_.user_timelimit, 126);
  EXPECT_EQ(od_.user_security, 110);
  EXPECT_EQ(od_.od_info_type, OD_DROP_DOORSYS);
  EXPECT_EQ(od_.baud, 2400u);
  EXPECT_EQ(od_.od_node, 2) << "the file's node 1 does not override";
  EXPECT_EQ(drop_.path, node + "/door.sys");
  EXPECT_EQ(drop_.dir, node);
  EXPECT_EQ(drop_.raw, Fixture("door_gap_52.sys"));
}

// With node_from_dropfile set, the 1 in od_node is a mere fallback, and the file's 3 replaces it.
// The test above leaves the flag unset, and there the 2 stays.
TEST_F(CallerSetupTest, FileNodeOnlyWhenNothingElseGaveOne) {
  WriteFile("DOOR32.SYS", Fixture("door32_local_lf.sys"));
  od_.od_node = 1;
  drop_.node_from_dropfile = true;
  ASSERT_EQ(Run(), CallerSetup::kDropFile) << err_;
  EXPECT_EQ(od_.od_node, 3);
  EXPECT_EQ(drop_.door32_comm_type, 0);
  EXPECT_EQ(drop_.path.front(), '/') << "kept as an absolute path";
}

// The file's handle goes to the control and its communication type to DropState.
TEST_F(CallerSetupTest, Door32HandleForTheTransport) {
  WriteFile("door32.sys", Fixture("door32_telnet.sys"));
  ASSERT_EQ(Run(), CallerSetup::kDropFile) << err_;
  EXPECT_EQ(od_.od_open_handle, 5u);
  EXPECT_EQ(drop_.door32_comm_type, 2);
}

// Three runs on the same data, adding one fact at a time: only speed and port together let a
// remote call start without a drop file. The values already in od_ must come through unchanged.
TEST_F(CallerSetupTest, WithoutDropFile) {
  fixed_text::Assign(od_.user_name, "Bob");
  od_.baud = 2400;
  od_.port = 1;
  EXPECT_EQ(Run(), CallerSetup::kNoDropFile);
  facts_.speed_given = true;
  EXPECT_EQ(Run(), CallerSetup::kNoDropFile) << "-B alone is not enough";
  facts_.port_given = true;
  EXPECT_EQ(Run(), CallerSetup::kRemoteWithoutDropFile);
  EXPECT_TRUE(drop_.remote_without_dropfile);
  EXPECT_EQ(fixed_text::View(od_.user_name), "Bob");
  EXPECT_EQ(od_.baud, 2400u);
  EXPECT_EQ(od_.port, 1);
  EXPECT_TRUE(drop_.path.empty());
}

TEST_F(CallerSetupTest, UnreadableDropFileFailsLikeAMissingOne) {
  // A file is found here but can't be used without its companion. The result is the same as for no
  // file at all; only the error text tells the two apart.
  WriteFile("EXITINFO.BBS", Fixture("exitinfo_ra2.bbs"));  // no DORINFO1.DEF
  EXPECT_EQ(Run(), CallerSetup::kNoDropFile);
  EXPECT_FALSE(err_.empty());
  EXPECT_TRUE(fixed_text::View(od_.user_name).empty()) << "nothing applied";
  WriteFile("CHAIN.TXT", "1\r\nBOB\r\nBOB\r\n");  // too short, and newer
  // Dates the first file far back, so that CHAIN.TXT is the newer one however coarse the file
  // system's clock is. The error must then name CHAIN.TXT.
  test_support::SetMtime("EXITINFO.BBS", 1000);
  EXPECT_EQ(Run(), CallerSetup::kNoDropFile);
  EXPECT_NE(err_.find("CHAIN.TXT"), std::string::npos) << err_;
}

// A usable DOOR.SYS lies in the current directory, yet the path stays empty and the name is the
// local default. Local mode also sets the speed to 0, which marks a local call, and turns silent
// mode off.
TEST_F(CallerSetupTest, LocalModeSearchesNothing) {
  WriteFile("DOOR.SYS", Fixture("door_gap_52.sys"));
  od_.od_force_local = 1;
  od_.od_silent_mode = 1;
  od_.baud = 9600;
  EXPECT_EQ(Run(), CallerSetup::kLocal);
  EXPECT_EQ(od_.baud, 0u);
  EXPECT_EQ(od_.od_silent_mode, 0);
  EXPECT_TRUE(drop_.path.empty());
  EXPECT_EQ(fixed_text::View(od_.user_name), "Sysop");
  EXPECT_TRUE(drop_.name_prompt_due);
}

// The location comes from the configured system name, then -BBSNAME, then a fixed text. The user
// name comes from -USERNAME, then the configured sysop, then the sysop name already there, then
// "Sysop". A prompt for the name is due unless -USERNAME gave one.
TEST(LocalModeTest, LocationAndDefaultName) {
  const struct {
    std::optional<std::string> held_system, held_sysop;
    const char* bbsname;    // -BBSNAME
    const char* sysop;      // sysop_name before start-up
    const char* user_name;  // -USERNAME
    const char* location;
    const char* name;
    bool prompt;
  } cases[] = {
      {"Config BBS", "Config Sysop", "Cmd BBS", "Cmd Sysop", "", "Config BBS",
       "Config Sysop", true},
      {std::nullopt, std::nullopt, "Cmd BBS", "Cmd Sysop", "", "Cmd BBS",
       "Cmd Sysop", true},
      {std::nullopt, std::nullopt, "", "", "", "Unknown Location", "Sysop", true},
      {std::nullopt, "Config Sysop", "", "", "Bob", "Unknown Location", "Bob",
       false},
  };
  for (const auto& c : cases) {
    OdControl od{};
    HeldSettings held;
    DropState drop;
    held.system_name = c.held_system;
    held.sysop_name = c.held_sysop;
    fixed_text::Assign(od.system_name, c.bbsname);
    fixed_text::Assign(od.sysop_name, c.sysop);
    fixed_text::Assign(od.user_name, c.user_name);
    // No row wants this value back: local mode writes over it each time.
    fixed_text::Assign(od.user_location, "From -LOCATION");
    SetUpLocalMode(held, &od, &drop);
    EXPECT_EQ(fixed_text::View(od.user_location), c.location) << c.location;
    EXPECT_EQ(fixed_text::View(od.user_name), c.name) << c.location;
    EXPECT_EQ(drop.name_prompt_due, c.prompt) << c.location;
  }
}

// The time cap takes 90 minutes down to 30 and records the 60 it cut. A cap of 0 or above 1440
// does nothing, so 2000 stays 2000 under 1441. LockedBPS beats -B, but neither touches a speed of
// 0, since that would turn a local call into a remote one.
TEST(PostProcessTest, TimeCapSysopSpeedAndPort) {
  const struct {
    const char* what;
    std::uint16_t maxtime;
    std::int16_t time_left;
    std::uint32_t baud;
    std::optional<std::uint32_t> locked;
    std::uint32_t forced_speed;
    // Optional because 0 is a real port here: "SerialPort over -P" must give 0, not 2.
    std::optional<std::int16_t> serial_port, forced_port;
    std::int16_t want_time;
    int want_cut;
    std::uint32_t want_baud;
    std::int16_t want_port;
  } cases[] = {
      {"cut", 30, 90, 2400, {}, 0, {}, {}, 30, 60, 2400, 4},
      {"under the cap", 30, 20, 2400, {}, 0, {}, {}, 20, 0, 2400, 4},
      {"no cap", 0, 90, 2400, {}, 0, {}, {}, 90, 0, 2400, 4},
      {"cap above 1440", 1441, 2000, 2400, {}, 0, {}, {}, 2000, 0, 2400, 4},
      {"-B", 0, 60, 2400, {}, 19200, {}, {}, 60, 0, 19200, 4},
      {"LockedBPS over -B", 0, 60, 2400, 57600, 19200, {}, {}, 60, 0, 57600, 4},
      {"local call stays", 0, 60, 0, 57600, 19200, {}, {}, 60, 0, 0, 4},
      {"-P", 0, 60, 2400, {}, 0, {}, 2, 60, 0, 2400, 2},
      {"SerialPort over -P", 0, 60, 2400, {}, 0, 0, 2, 60, 0, 2400, 0},
  };
  for (const auto& c : cases) {
    OdControl od{};
    HeldSettings held;
    DropState drop;
    od.od_maxtime = c.maxtime;
    od.user_timelimit = c.time_left;
    od.baud = c.baud;
    // Differs from each port the rows set, so a result of 4 means that nothing replaced it.
    od.port = 4;
    held.locked_bps = c.locked;
    held.serial_port = c.serial_port;
    drop.forced_speed = c.forced_speed;
    drop.forced_port = c.forced_port;
    PostProcess(held, &od, &drop);
    EXPECT_EQ(od.user_timelimit, c.want_time) << c.what;
    EXPECT_EQ(drop.minutes_cut, c.want_cut) << c.what;
    EXPECT_EQ(od.baud, c.want_baud) << c.what;
    EXPECT_EQ(od.port, c.want_port) << c.what;
    EXPECT_EQ(fixed_text::View(od.sysop_name), "Sysop") << c.what;
  }
  // The loop leaves the sysop name empty and gets "Sysop"; a name already there must stay.
  OdControl named{};
  HeldSettings held;
  DropState drop;
  fixed_text::Assign(named.sysop_name, "Jane");
  PostProcess(held, &named, &drop);
  EXPECT_EQ(fixed_text::View(named.sysop_name), "Jane");
}

// The start-up plan's failure: both lines after a parsed command line.
TEST_F(CallerSetupTest, NoDropFileMessage) {
  const struct {
    bool parsed;
    const char* message;
  } cases[] = {
      {true,
       "Unable to read door information (drop) file.\n"
       "Use the -HELP command line option for help, or -LOCAL for local mode."},
      {false, "Unable to read door information (drop) file."},
  };
  for (const auto& c : cases) {
    PlanInputs in;
    in.facts.cmdline_parsed = c.parsed;
    in.getenv_fn = FakeEnv({});
    // The fixture's own empty directory, which together with the empty environment leaves no drop
    // file to find.
    in.start_dir = scratch_.Sub("cwd");
    EXPECT_EQ(PlanStartup(in).failure, c.message);
  }
}

}  // namespace
}  // namespace kit
