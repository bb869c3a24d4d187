// Sysop chat and the sysop's shell: the two times the sysop takes over the
// caller's screen. Both hand it back as it was.
#include "kit/session/sysop_chat.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kit/session/caller_screen.h"
#include "kit/session/hangup_signals.h"
#include "kit/session/io_loop.h"
#include "kit/session/kit_state.h"
#include "kit/session/log.h"
#include "kit/session/output.h"
#include "kit/session/session.h"
#include "kit/session/shutdown.h"
#include "od_kit.h"

namespace kit {
namespace {

constexpr int kChatWrapColumn = 79;
// Chat stays on the rows the sysop's console shows above its status line,
// below the banner, and comes round to the top past the last one, so both
// sides read it from the first line to the last.
constexpr int kBannerRow = 1;
constexpr int kChatFirstRow = 3;
constexpr int kChatLastRow = kScreenRows - 2;
constexpr std::uint8_t kBannerColour = 0x0E;

bool CallerHasCursorControl() {
  return od_control.user_ansi || od_control.user_avatar;
}

// Blanks `row` from column 1 to its end (EL, ECMA-48 8.3.41; ^V^G on
// AVATAR) and leaves the cursor at its start.
void BlankRow(int row) {
  Session& s = ODSession();
  std::string bytes;
  s.encoder.MoveTo(row, 1, &bytes);
  s.encoder.Raw(s.encoder.kind() == TermKind::kAvatar ? "\x16\x07" : "\x1b[K",
                &bytes);
  ODSendBytes(bytes);  // the frame takes up the erased row
}

// Starts chat on `row`: it and the row after it are blanked, so what the
// previous round left there does not run on behind the new text.
void StartChatRow(int row) {
  if (row < kChatLastRow) BlankRow(row + 1);
  BlankRow(row);
}

void NextChatLine() {
  if (!CallerHasCursorControl()) {
    ODSendText("\n\r");
    return;
  }
  const int row = ODSession().encoder.state().row;
  StartChatRow(row >= kChatLastRow || row < kChatFirstRow ? kChatFirstRow
                                                          : row + 1);
}

// One typed key in chat, in the colour of whoever typed it.
void ChatKey(std::uint8_t key, std::uint8_t colour) {
  Session& s = ODSession();
  od_set_attrib(colour);
  if (key == '\r' || key == '\n') {
    NextChatLine();
  } else if (key == '\b' || key == 0x7F) {
    if (s.encoder.state().col > 1) ODSendText("\b \b");
  } else if (key >= 32) {
    const char c = static_cast<char>(key);
    ODSendText(std::string_view(&c, 1));
    if (s.encoder.state().col >= kChatWrapColumn) NextChatLine();
  }
}

// The chat's own screen: the banner on top, the first chat row below.
void OpenChatScreen() {
  Session& s = ODSession();
  if (!CallerHasCursorControl()) {
    od_set_attrib(kBannerColour);
    ODSendText("\n\r\n\rThe sysop has started a chat with you.\n\r\n\r");
    return;
  }
  std::string bytes;
  s.encoder.SetAttr(0x07, &bytes);
  s.encoder.ClearScreen(&bytes);
  s.encoder.MoveTo(kBannerRow, 1, &bytes);
  ODSendBytes(bytes);
  od_set_attrib(kBannerColour);
  ODSendText("The sysop has started a chat with you.");
  od_set_attrib(0x07);
  StartChatRow(kChatFirstRow);
}

}  // namespace

void ODSysopChat() {
  Session& s = ODSession();
  s.chatting = true;
  ODLogEvent(LogMessage::kChatStart);
  const CallerScreen before = ODSnapshotCaller();
  const auto saved_attr = static_cast<std::uint8_t>(s.encoder.state().attr);
  OpenChatScreen();
  // Chat ends with the chat key again or ESC at the console.
  while (s.chatting) {
    ODWaitForInput(ODNowMs() + 250);
    while (!s.keys.empty()) {
      const QueuedKey key = s.keys.front();
      s.keys.pop_front();
      if (!key.from_remote && key.value == 0x1B) {
        s.chatting = false;
        break;
      }
      if (!key.from_remote && key.value == 0 && !s.keys.empty()) {
        s.keys.pop_front();  // a local extended key means nothing here
        continue;
      }
      ChatKey(key.value,
              key.from_remote ? od_control.od_chat_color2
                              : od_control.od_chat_color1);
    }
  }
  if (s.encoder.state().col > 1) NextChatLine();
  od_set_attrib(kBannerColour);
  ODSendText("Chat has ended; back to the door.");
  ODFlushOutput();
  od_set_attrib(saved_attr);
  ODLogEvent(LogMessage::kChatEnd);
  s.last_key_ms = ODNowMs();
  ODRepaintCaller(before);
}

void ODSysopShell() {
  Session& s = ODSession();
  if (!s.console) return;
  ODLogEvent(LogMessage::kShellStart);
  const CallerScreen before = ODSnapshotCaller();
  const auto saved_attr = static_cast<std::uint8_t>(s.encoder.state().attr);
  od_set_attrib(0x0E);
  ODSendText(
      "\n\r\n\rThe sysop has gone to the system shell; please wait...\n\r");
  od_set_attrib(saved_attr);
  ODFlushOutput();
  s.console->Suspend();
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  const pid_t child = ::fork();
  bool carrier_lost = false;
  if (child == 0) {
    // The shell is the sysop's: it gets the console's terminal, never the
    // caller's channel (on a stdio door that is our stdin and stdout).
    const int tty = ::open("/dev/tty", O_RDWR);
    if (tty < 0) ::_exit(127);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(tty, fd);
    ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) & ~O_NONBLOCK);
    ::close_range(3, ~0U, 0);
    ::execl(shell, shell, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child > 0) {
    // The caller may hang up meanwhile; the sysop's shell is not killed for
    // it, but the door ends as soon as the shell does.
    for (;;) {
      int status = 0;
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child || (done < 0 && errno != EINTR)) break;
      if (s.transport && !carrier_lost) {
        pollfd fd{s.transport->poll_fd(), POLLIN, 0};
        ::poll(&fd, 1, 200);
        std::string discard;
        if (s.transport->Read(&discard) == IoStatus::kCarrierLost) {
          carrier_lost = true;
        }
      } else {
        ODState().clock->SleepMillis(200);
      }
    }
  }
  s.console->Resume();
  ODLogEvent(LogMessage::kShellEnd);
  s.keys.clear();
  s.last_key_ms = ODNowMs();
  if (carrier_lost || ODHangupSignalled()) ODCarrierLost();
  ODRepaintCaller(before);
}

}  // namespace kit
