// zbx-profiles run in-process for the tool's tests: its exit status and
// what it wrote. A `-d` the command takes changes the directory; the
// directory the test stood in is put back after.
#ifndef ZBX_TESTS_TOOLS_TOOL_RUN_H_
#define ZBX_TESTS_TOOLS_TOOL_RUN_H_

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/profiles/profiles_cli.h"

namespace test_support {

struct ToolRun {
  int status;
  std::string out, err;
};

inline ToolRun Tool(const std::vector<std::string>& args, bool color = false) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::ostringstream out, err;
  const int status = profiles_tool::RunProfilesTool(args, out, err, color);
  std::filesystem::current_path(here);
  return {status, out.str(), err.str()};
}

}  // namespace test_support

#endif  // ZBX_TESTS_TOOLS_TOOL_RUN_H_
