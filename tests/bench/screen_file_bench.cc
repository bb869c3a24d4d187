// Screen files as the caller pays for them, through the real door:
//   - the editor's screen files through the frame: the bytes sent on "C"
//     (profile.ans, the profile and prline.ans) and on Enter after a typed
//     line (prline.ans again), beside the difference's bound: the bytes the
//     kit's difference needs from the screen the caller had to the one
//     after, computed over the same two screens; ANSI and AVATAR at 38400
//     and 2400;
//   - a stop key during a screen file ("s" while prhelp.ans goes out) on a
//     2400 bps line (TCP, 2 KB receive buffer, the reader taking bytes no
//     faster than the line): seconds from the key to the last byte, and the
//     bytes that came after the key, beside the anchor of 100 ms of link.
//
//   screen_file_bench [door binary]   (default: the one built beside it)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kit/output/screen_diff.h"
#include "kit/screen/screen_model.h"
#include "tests/bench/bench_spawn.h"
#include "tests/support/bbs_links.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// ---------------------------------------------------------------------------
// The editor's files against the difference's bound.

struct Step {
  std::size_t sent = 0;
  std::size_t bound = 0;
  std::string bytes;  // what came, telnet taken out
  std::shared_ptr<kit::ScreenModel> before =
      std::make_shared<kit::ScreenModel>();
};

// The file's own share of a step: the bytes until the caller's screen
// shows the cells the file makes over the screen before, and the bound of
// that difference alone. 0 sent when the screen never shows them.
Step FileShare(bool avatar, const Step& step, const std::string& file) {
  kit::ScreenModel with_file;
  with_file.SetAvatar(avatar);
  with_file.CopyScreen(*step.before);
  with_file.Feed(file);
  Step share;
  share.bound = 0;
  kit::ScreenModel caller;
  caller.SetAvatar(avatar);
  caller.CopyScreen(*step.before);
  auto same = [&] {
    for (int r = 0; r < kit::kScreenRows; ++r) {
      for (int c = 0; c < kit::kScreenCols; ++c) {
        if (!(caller.At(r, c) == with_file.At(r, c))) return false;
      }
    }
    return true;
  };
  for (std::size_t i = 0; i < step.bytes.size(); ++i) {
    caller.Feed(std::string_view(step.bytes).substr(i, 1));
    if (same()) {
      share.sent = i + 1;
      break;
    }
  }
  // The cells only: where the file leaves the cursor is the frame's.
  with_file.SetCursor(step.before->cursor_row(), step.before->cursor_col());
  const kit::TermSide have{step.before.get(), kit::CursorKnown::kYes,
                           step.before->attr(), true};
  std::string bytes;
  (void)kit::AppendScreenChange(
      avatar ? kit::TermKind::kAvatar : kit::TermKind::kAnsi, have, with_file,
      &bytes);
  share.bound = bytes.size();
  return share;
}

struct EditorFigures {
  bool ok = false;
  Step on_c;
  Step profile_ans;  // its share of on_c
  Step on_enter;
};

std::size_t Quiet(test_support::DoorProcess& door) {
  const std::size_t before = door.output().size();
  for (int k = 0; k < 600 && !door.ReadFor(200).empty(); ++k) {
  }
  return door.output().size() - before;
}

// The caller's screen after everything received so far.
void ScreenOf(const test_support::DoorProcess& door, bool avatar,
              kit::ScreenModel* screen) {
  screen->Clear();
  screen->SetAttr(0x07);
  screen->SetAvatar(avatar);
  screen->Feed(test_support::TelnetClientView(door.output()));
}

std::size_t Bound(bool avatar, const kit::ScreenModel& before,
                  const kit::ScreenModel& after) {
  const kit::TermSide have{&before, kit::CursorKnown::kYes, before.attr(),
                           true};
  std::string bytes;
  (void)kit::AppendScreenChange(
      avatar ? kit::TermKind::kAvatar : kit::TermKind::kAnsi, have, after,
      &bytes);
  return bytes.size();
}

// Sends `keys` and measures what the caller got against the bound.
Step Measure(test_support::DoorProcess& door, bool avatar,
             const std::string& keys) {
  Step step;
  kit::ScreenModel& before = *step.before;
  ScreenOf(door, avatar, &before);
  door.Send(keys);
  const std::size_t at = door.output().size();
  step.sent = Quiet(door);
  step.bytes = test_support::TelnetClientView(door.output().substr(at));
  kit::ScreenModel after;
  ScreenOf(door, avatar, &after);
  step.bound = Bound(avatar, before, after);
  return step;
}

EditorFigures Editor(const std::string& binary, bool avatar,
                     std::uint32_t bps) {
  EditorFigures f;
  test_support::DoorProcess door;
  if (!door.CopyScreenFiles()) return f;
  door.WriteFile("player.lst",
                 test_support::PlayerRecord("Captain Nova", "Bob Walker"));
  const std::vector<prf> demo = test_support::DemoProfiles();
  std::vector<prf> stored(demo.begin(), demo.begin() + 2);
  stored.push_back(test_support::MakeProfile(
      "Captain Nova", {"Hauls ore between the belt moons.", "Owes nobody.",
                       "Flies a patched-up freighter."}));
  door.WriteFile("profile.lst", test_support::ProfileBytes(stored));
  test_support::DoorOptions options;
  options.binary = binary;
  if (avatar) {
    door.WriteFile("door32.sys",
                   "2\r\n3\r\n" + std::to_string(bps) +
                       "\r\nBench BBS\r\n1\r\nBob Walker\r\n"
                       "Bob Walker\r\n10\r\n30\r\n2\r\n1\r\n");
    options.pass_handle = false;
  } else {
    options.args = {"-USERNAME", "Bob",           "Walker", "-B",
                    std::to_string(bps), "-P", "1"};
  }
  if (!door.Start(options)) {
    std::fprintf(stderr, "start: %s\n", door.error().c_str());
    return f;
  }
  if (!door.WaitFor([&] { return door.output().size() > 1000; }, 30'000)) {
    return f;
  }
  door.Send(" ");  // the splash
  if (!door.ReadUntil("press any key to enter", 60'000)) return f;
  Quiet(door);
  door.Send(" ");  // the title
  Quiet(door);
  f.on_c = Measure(door, avatar, "C");
  f.profile_ans = FileShare(
      avatar, f.on_c,
      test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                              "/assets/profile.ans"));
  door.Send("x");  // opens the first line
  Quiet(door);
  door.Send("Hauling ore");
  Quiet(door);
  f.on_enter = Measure(door, avatar, "\r");
  door.Send("q");
  Quiet(door);
  door.Send("q");
  door.WaitExit(5000);
  f.ok = f.on_c.sent > 0 && f.on_enter.sent > 0;
  return f;
}

// ---------------------------------------------------------------------------
// A stop key on a slow line.

// The caller's end of a line at `bytes_per_second`.
class SlowLine {
 public:
  SlowLine(int fd, std::int64_t bytes_per_second)
      : fd_(fd), rate_(bytes_per_second), start_(Clock::now()) {}

  // Reads until `done()` or `limit_s` passes; false on timeout or close.
  template <typename Done>
  bool Until(double limit_s, Done done) {
    const Clock::time_point from = Clock::now();
    while (SecondsSince(from) < limit_s) {
      if (done()) return true;
      const auto allowed =
          static_cast<std::int64_t>(SecondsSince(start_) * rate_);
      const std::int64_t room = allowed - taken_;
      if (room <= 0) {
        ::usleep(2000);
        continue;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(
          fd_, buf, static_cast<std::size_t>(std::min<std::int64_t>(room, 4096)));
      if (n <= 0) return false;
      got_.append(buf, static_cast<std::size_t>(n));
      taken_ += n;
      last_byte_ = Clock::now();
    }
    return done();
  }
  // Reads until nothing came for `quiet_s`.
  void UntilQuiet(double quiet_s, double limit_s) {
    last_byte_ = Clock::now();
    Until(limit_s, [&] { return SecondsSince(last_byte_) >= quiet_s; });
  }
  // The line has carried everything up to now: keep the pace from here.
  void Catch() {
    start_ = Clock::now();
    taken_ = 0;
  }

  const std::string& got() const { return got_; }
  Clock::time_point last_byte() const { return last_byte_; }

 private:
  int fd_;
  std::int64_t rate_;
  Clock::time_point start_;
  std::int64_t taken_ = 0;
  std::string got_;
  Clock::time_point last_byte_ = Clock::now();
};

struct StopFigures {
  bool ok = false;
  double key_to_last_s = 0;
  std::size_t after_key = 0;
};

StopFigures Stop(const std::string& binary, const std::string& dir,
                 std::uint32_t bps) {
  StopFigures f;
  int door_fd = -1;
  int caller = -1;
  if (!test_support::TcpPair(&door_fd, &caller)) return f;
  const pid_t pid = test_support::SpawnOnHandle3(
      door_fd,
      {binary, "-HANDLE", "3", "-B", std::to_string(bps), "-P", "1",
       "-USERNAME", "Bob", "Walker", "-TIMELEFT", "30"},
      dir);
  SlowLine line(caller, bps / 10);
  auto has = [&](const char* text) {
    return line.got().find(text) != std::string::npos;
  };
  bool ok = line.Until(60, [&] { return line.got().size() > 600; });
  ok = ok && ::write(caller, " ", 1) == 1;  // ends the splash
  ok = ok && line.Until(120, [&] { return has("press any key to enter"); });
  line.UntilQuiet(1.5, 60);
  ok = ok && ::write(caller, " ", 1) == 1;  // the title
  line.UntilQuiet(1.5, 120);
  const std::size_t at_help = line.got().size();
  ok = ok && ::write(caller, "?", 1) == 1;
  // A second into the help screen.
  ok = ok && line.Until(30, [&] { return line.got().size() > at_help + 240; });
  if (ok) {
    const std::size_t at_key = line.got().size();
    const Clock::time_point key = Clock::now();
    ok = ::write(caller, "s", 1) == 1;
    line.UntilQuiet(3, 60);
    f.after_key = line.got().size() - at_key;
    f.key_to_last_s =
        std::chrono::duration<double>(line.last_byte() - key).count();
    f.ok = ok;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(caller);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : ZBX_DOOR_BINARY;
  std::signal(SIGPIPE, SIG_IGN);
  int failures = 0;

  std::printf("editor screen files: bytes sent, the difference's bound, "
              "ratio\n");
  std::printf("%-7s %6s %8s %8s %7s %10s %8s %7s\n", "caller", "bps",
              "C sent", "bound", "ratio", "Enter sent", "bound", "ratio");
  for (const auto& [avatar, bps] : {std::pair{false, 38400u},
                                    std::pair{true, 38400u},
                                    std::pair{false, 2400u},
                                    std::pair{true, 2400u}}) {
    const EditorFigures f = Editor(binary, avatar, bps);
    if (!f.ok) {
      std::printf("%-7s %6u measurement failed\n", avatar ? "AVATAR" : "ANSI",
                  bps);
      ++failures;
      continue;
    }
    std::printf("%-7s %6u %8zu %8zu %7.2f %10zu %8zu %7.2f\n",
                avatar ? "AVATAR" : "ANSI", bps, f.on_c.sent, f.on_c.bound,
                static_cast<double>(f.on_c.sent) / f.on_c.bound,
                f.on_enter.sent, f.on_enter.bound,
                static_cast<double>(f.on_enter.sent) / f.on_enter.bound);
    if (f.profile_ans.sent == 0) {
      std::printf("               profile.ans went with what the editor "
                  "drew over it (its bound alone %zu)\n",
                  f.profile_ans.bound);
    } else {
      std::printf("               profile.ans alone: %zu sent, bound %zu, "
                  "ratio %.2f\n",
                  f.profile_ans.sent, f.profile_ans.bound,
                  static_cast<double>(f.profile_ans.sent) /
                      f.profile_ans.bound);
    }
  }

  test_support::TempDir dir;
  for (const char* art : test_support::kScreenFiles) {
    dir.Write(art, test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) +
                                           "/assets/" + art));
  }
  dir.Write("player.lst",
            test_support::PlayerRecord("Captain Nova", "Bob Walker"));
  dir.Write("profile.lst", "");
  std::printf("\nstop key (\"s\") a second into prhelp.ans, TCP line at the "
              "stated speed, 2 KB receive buffer\n");
  std::printf("%8s %16s %14s %16s %8s\n", "bps", "key->last byte s",
              "bytes after", "anchor 100 ms", "ratio");
  for (std::uint32_t bps : {2400u, 9600u}) {
    const StopFigures f = Stop(binary, dir.path(), bps);
    if (!f.ok) {
      std::printf("%8u measurement failed\n", bps);
      ++failures;
      continue;
    }
    std::printf("%8u %16.3f %14zu %16.3f %8.1f\n", bps, f.key_to_last_s,
                f.after_key, 0.1, f.key_to_last_s / 0.1);
  }
  return failures == 0 ? 0 : 1;
}
