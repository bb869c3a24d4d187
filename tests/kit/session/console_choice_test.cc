/*
 * Runs ChooseConsole over a table of facts and compares whether a terminal is opened, whether the
 * door must stop, how the reason begins and whether a warning comes with it. No state is shared
 * between the rows, so their order is free.
 */
#include "kit/session/console_choice.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// A missing or too small terminal is fatal to a local call, while a remote call goes on without a
// console. The first local row also sets the -SILENT fact, which must not keep its terminal shut.
TEST(ConsoleChoiceTest, OneRuleForEveryHandOff) {
  const struct {
    const char* what;
    ConsoleFacts facts;
    bool open, fatal;
    const char* why;  // its start
  } cases[] = {
      {"remote, a terminal of its own", {false, false, true, false, ""}, true,
       false, "the terminal the door was started in"},
      {"remote, -SILENT", {false, true, true, false, ""}, false, false,
       "none (-SILENT)"},
      {"remote, no terminal", {false, false, false, false, ""}, false, false,
       "none (no terminal of its own)"},
      {"stdio on the controlling terminal", {false, false, true, true, ""},
       false, false, "none (the door's terminal is the caller's channel)"},
      {"remote, terminal too small", {false, false, true, false, "too small"},
       false, false, "none, the door goes on without one: too small"},
      {"local", {true, true, true, false, ""}, true, false,
       "the terminal the door runs in"},
      {"local, no terminal", {true, false, false, false, ""}, false, true,
       "Local mode needs a terminal"},
      {"local, terminal too small", {true, false, true, false, "too small"},
       false, true, "too small"},
  };
  for (const auto& c : cases) {
    const ConsoleChoice choice = ChooseConsole(c.facts);
    EXPECT_EQ(choice.open, c.open) << c.what;
    EXPECT_EQ(choice.fatal, c.fatal) << c.what;
    // Searching backwards from position 0 can match only at the start, so the reason may go on
    // after the expected text.
    EXPECT_EQ(choice.why.rfind(c.why, 0), 0u) << c.what << ": " << choice.why;
    // Only a remote call that goes on without its unfit terminal says so.
    EXPECT_EQ(choice.warning.empty(),
              c.facts.local_call || c.facts.terminal_unfit.empty() ||
                  c.facts.caller_on_terminal || c.facts.silent)
        << c.what;
  }
}

}  // namespace
}  // namespace kit
