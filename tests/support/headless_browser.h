// Headless Chromium for the tests that look at a web page as a reader's
// browser draws it: Debian's `chromium` (or the one $ZBX_CHROMIUM names),
// started with a fresh profile, no network of its own and, only when the
// tests run as root, without its sandbox (it refuses to start as root
// otherwise).
#ifndef ZBX_TESTS_SUPPORT_HEADLESS_BROWSER_H_
#define ZBX_TESTS_SUPPORT_HEADLESS_BROWSER_H_

#include <string>
#include <vector>

namespace test_support {

// The browser's path; "" with `*why` when there is none to run (a test
// skips with that reason).
std::string FindChromium(std::string* why);

struct BrowserRun {
  bool ok = false;  // exited 0 in time; otherwise `why`
  std::string why;
  std::string out;  // standard output: the DOM for --dump-dom
};

// Runs the browser headless with `args` after the standard ones (e.g.
// {"--dump-dom", "file:///..."} or {"--screenshot=x.png", url}). Waits at
// most `timeout_ms`, then kills it. Its whole process group is gone when
// this returns.
BrowserRun RunChromium(const std::string& browser,
                       const std::vector<std::string>& args,
                       int timeout_ms = 90000);

}  // namespace test_support

#endif  // ZBX_TESTS_SUPPORT_HEADLESS_BROWSER_H_
