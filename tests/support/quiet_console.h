// A console that shows nothing, reads no keys and asks for no name (the
// default name stands): tests derive from it and override only what they
// watch.
#ifndef ZBX_TESTS_SUPPORT_QUIET_CONSOLE_H_
#define ZBX_TESTS_SUPPORT_QUIET_CONSOLE_H_

#include <functional>
#include <string>

#include "kit/console/console.h"

namespace test_support {

class QuietConsole : public kit::Console {
 public:
  void Render(const kit::ScreenModel& /*model*/) override {}
  void SetStatus(const kit::StatusRows& /*rows*/, bool /*visible*/) override {}
  int poll_fd() const override { return -1; }
  bool ReadKey(kit::ConsoleKey* /*key*/) override { return false; }
  void Suspend() override {}
  void Resume() override {}
  std::string NamePrompt(const std::string& /*title*/,
                         const std::string& default_name,
                         const std::function<bool()>& /*give_up*/) override {
    return default_name;
  }
  void Close() override {}
};

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_QUIET_CONSOLE_H_
