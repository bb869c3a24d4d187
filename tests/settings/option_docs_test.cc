// The documented options (docs/man/zbx.options, the source of zbx(1) and
// the README's table) are options the parser knows, taking a value exactly
// where the documentation shows one.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/cmdline/command_line.h"

namespace {

struct Parsed {
  kit::CmdLineOutcome outcome;
  OdControl od{};
  kit::StartupFacts facts;
};

Parsed Parse(const std::vector<std::string>& args) {
  Parsed p;
  p.outcome = kit::ParseCommandLine(args, &p.od, &p.facts);
  p.od.od_config_filename = nullptr;  // points into facts
  return p;
}

bool SameEffect(const Parsed& a, const Parsed& b) {
  return a.outcome.exit_code == b.outcome.exit_code &&
         a.outcome.text == b.outcome.text &&
         std::memcmp(&a.od, &b.od, sizeof a.od) == 0 &&
         std::memcmp(&a.facts, &b.facts, sizeof a.facts) == 0;
}

TEST(OptionDocs, EveryDocumentedFormIsAnOptionWithTheDocumentedValue) {
  std::ifstream in(std::string(ZBX_SOURCE_DIR) + "/docs/man/zbx.options");
  ASSERT_TRUE(in) << "docs/man/zbx.options";
  const Parsed nothing = Parse({});
  int forms = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string left = line.substr(0, line.find(" | "));
    std::size_t start = 0;
    while (start < left.size()) {
      std::size_t end = left.find(", ", start);
      if (end == std::string::npos) end = left.size();
      const std::string form = left.substr(start, end - start);
      start = end + 2;
      ++forms;
      const std::string option = form.substr(0, form.find(' '));
      const bool takes_value = form.find(' ') != std::string::npos;
      const Parsed alone = Parse({option});
      const bool missing =
          alone.outcome.text.starts_with("Missing parameter for option: ");
      EXPECT_EQ(missing, takes_value) << form;
      if (!takes_value) {
        // A known flag changes something; -G only when it turns ANSI off.
        const Parsed with_zero = Parse({option, "0"});
        EXPECT_TRUE(!SameEffect(alone, nothing) ||
                    !SameEffect(with_zero, Parse({"0"})))
            << form << " is ignored by the parser";
      }
    }
  }
  EXPECT_GT(forms, 0);
}

}  // namespace
