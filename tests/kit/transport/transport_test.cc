#include "kit/transport/transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/transport/telnet_filter.h"

namespace kit {
namespace {

// WILL ECHO, WILL SGA, DO SGA: nine bytes, the first a socket's caller receives.
const std::string kGreeting = "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03";

// Reads what the other end has within `ms`.
std::string Drain(int fd, int ms = 200) {
  std::string got;
  char buf[4096];
  pollfd p = {fd, POLLIN, 0};
  while (::poll(&p, 1, ms) > 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // Zero is the end of the stream and a negative count a failure; what was collected before
    // either is still returned.
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    // Once something has come, 20 ms of silence ends the wait. Taking the smaller value keeps an
    // `ms` of 0 at 0, so a caller that asked for no waiting gets none.
    ms = std::min(ms, 20);
  }
  return got;
}

// Reads from the transport until `want` bytes came or it stops.
IoStatus ReadAll(Transport& t, std::string* out, std::size_t want) {
  IoStatus status = IoStatus::kWouldBlock;
  // At most 100 rounds of 20 ms, so missing bytes fail the test after about two seconds instead of
  // hanging it. The status is that of the last Read, and bytes that came along with a lost carrier
  // stay in `out`.
  for (int i = 0; i < 100 && out->size() < want; ++i) {
    status = t.Read(out);
    if (status == IoStatus::kCarrierLost) break;
    pollfd p = {t.poll_fd(), POLLIN, 0};
    ::poll(&p, 1, 20);
  }
  return status;
}

// O_NONBLOCK belongs to the open file description, which inherited and duplicated descriptors
// share. Left set, it would change reads and writes for whoever else holds the terminal or socket.
bool NonBlocking(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

class TransportTest : public testing::Test {
 protected:
  // With SIGPIPE ignored, a write to a closed pipe returns an error instead of ending the test
  // process. The setting is process-wide and outlasts the test.
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

// Owns both ends. The tests declare it before the transport, so the transport is destroyed first,
// while its descriptor is still open.
struct SocketPair {
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~SocketPair() {
    for (int f : fd) {
      if (f >= 0) ::close(f);
    }
  }
  void CloseCaller() {
    ::close(fd[1]);
    // Keeps the destructor from closing the same number again, which by then could belong to
    // another descriptor.
    fd[1] = -1;
  }
  int door() const { return fd[0]; }
  int caller() const { return fd[1]; }
  int fd[2] = {-1, -1};
};

TEST_F(TransportTest, SocketSpeaksTelnetBothWays) {
  SocketPair link;
  std::string err;
  auto t = OpenHandleTransport(link.door(), &err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_STREQ(t->kind_name(), "socket");
  EXPECT_EQ(Drain(link.caller()), kGreeting);

  // Ten bytes on the wire, five for the program: the doubled 0xFF becomes one, the NUL after CR
  // goes, and DO NAWS is taken out and refused.
  const std::string from_caller("a\xff\xff" "b\r\0" "\xff\xfd\x1f" "c", 10);
  ASSERT_EQ(::write(link.caller(), from_caller.data(), from_caller.size()),
            static_cast<ssize_t>(from_caller.size()));
  std::string got;
  EXPECT_EQ(ReadAll(*t, &got, 4), IoStatus::kOk);
  EXPECT_EQ(got, "a\xff" "b\rc");
  EXPECT_EQ(Drain(link.caller()), "\xff\xfc\x1f");  // WONT NAWS

  std::size_t written = 0;
  EXPECT_EQ(t->Write("x\xffy", &written), IoStatus::kOk);
  // The count is of the bytes passed in, not of the four that went out after doubling; a writer
  // uses it to know where to resume.
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(Drain(link.caller()), "x\xff\xffy");
  EXPECT_TRUE(t->CarrierDetected());
}

// The three telnet roles on one script: the door writes "x\xffy", the peer
// sends keys, then DO NAWS with IAC IAC, then the door writes again. A BBS's
// socket (a passthru that shows bytes as text) must see no IAC the door did
// not owe; once the peer speaks telnet it is answered and 0xFF doubled.
TEST_F(TransportTest, SocketTelnetRoles) {
  const std::string kKeys("k\r\0", 3);
  const std::string kNegotiation("\xff\xfd\x1f" "a\xff\xff", 6);
  const struct {
    const char* name;
    TelnetRole role;
    std::string greeting, first_write, keys_read, reply, negotiation_read,
        second_write;
  } cases[] = {
      {"first program (inetd)", TelnetRole::kNegotiate, kGreeting,
       "x\xff\xffy", "k\r", "\xff\xfc\x1f", "a\xff", "x\xff\xffy"},
      {"a BBS's socket", TelnetRole::kAnswerOnly, "", "x\xffy", "k\r",
       "\xff\xfc\x1f", "a\xff", "x\xff\xffy"},
      {"no telnet", TelnetRole::kNone, "", "x\xffy", "k\r", "",
       kNegotiation, "x\xffy"},
  };
  for (const auto& c : cases) {
    SocketPair link;
    std::string err;
    auto t = OpenHandleTransport(link.door(), &err, c.role);
    ASSERT_NE(t, nullptr) << err;
    EXPECT_EQ(Drain(link.caller()), c.greeting) << c.name;
    std::size_t written = 0;
    EXPECT_EQ(t->Write("x\xffy", &written), IoStatus::kOk) << c.name;
    EXPECT_EQ(written, 3u) << c.name;
    EXPECT_EQ(Drain(link.caller()), c.first_write) << c.name;
    ASSERT_EQ(::write(link.caller(), kKeys.data(), kKeys.size()), 3);
    std::string got;
    ReadAll(*t, &got, 2);
    EXPECT_EQ(got, c.keys_read) << c.name;
    ASSERT_EQ(::write(link.caller(), kNegotiation.data(), kNegotiation.size()),
              6);
    got.clear();
    ReadAll(*t, &got, c.negotiation_read.size());
    EXPECT_EQ(got, c.negotiation_read) << c.name;
    EXPECT_EQ(Drain(link.caller()), c.reply) << c.name;
    EXPECT_EQ(t->Write("x\xffy", &written), IoStatus::kOk) << c.name;
    EXPECT_EQ(Drain(link.caller()), c.second_write) << c.name;
  }
}

// A client's keepalive, IAC DO TIMING-MARK 2000 times (every 5 ms for 10 s,
// sent here without the pauses: the rule counts, it has no clock), keeps
// the caller on and gets every answer.
TEST_F(TransportTest, TimingMarkKeepalivesKeepTheCallerOn) {
  SocketPair link;
  std::string err;
  auto t = OpenHandleTransport(link.door(), &err);
  ASSERT_NE(t, nullptr) << err;
  Drain(link.caller());
  const std::string tm = "\xff\xfd\x06";
  std::string answers;
  std::string keys;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(::write(link.caller(), tm.data(), tm.size()), 3);
    if (i % 50 == 49) {
      ASSERT_EQ(::write(link.caller(), "k", 1), 1);
      ASSERT_NE(ReadAll(*t, &keys, keys.size() + 1), IoStatus::kCarrierLost)
          << "cut off after " << i + 1;
      answers += Drain(link.caller(), 20);
    }
  }
  EXPECT_TRUE(t->CarrierDetected());
  EXPECT_EQ(keys, std::string(40, 'k'));
  std::string want;
  for (int i = 0; i < 2000; ++i) want += "\xff\xfb\x06";
  EXPECT_EQ(answers, want);
}

TEST_F(TransportTest, SocketShortWritesCountInputBytesExactly) {
  SocketPair link;
  // A small send buffer makes the socket fill long before the input is through.
  const int small = 4096;
  ::setsockopt(link.door(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  std::string err;
  auto t = OpenHandleTransport(link.door(), &err);
  ASSERT_NE(t, nullptr) << err;
  // Mostly 0xFF, so the socket fills in the middle of doubled pairs.
  std::string input;
  // Two bytes in three are 0xFF, so the 100,000 bytes grow to 166,666 on the wire.
  for (int i = 0; i < 100'000; ++i) input += (i % 3) ? '\xff' : char('a' + i % 26);

  std::string rest = input;
  std::string received;
  bool saw_short = false;
  // Each round offers all that is left, drops what was accepted, then empties the caller's end
  // without waiting to make room. A count that is off by one would lose or repeat a byte in the
  // final comparison.
  for (int i = 0; i < 10'000 && !rest.empty(); ++i) {
    std::size_t written = 0;
    const IoStatus s = t->Write(rest, &written);
    ASSERT_NE(s, IoStatus::kCarrierLost);
    ASSERT_LE(written, rest.size());
    if (written < rest.size()) {
      saw_short = true;
      // A short write is reported as kWouldBlock even when part of the input was taken, so
      // `written` has to be read whatever the status.
      EXPECT_EQ(s, IoStatus::kWouldBlock);
    }
    rest.erase(0, written);
    received += Drain(link.caller(), 0);
  }
  ASSERT_TRUE(rest.empty());
  EXPECT_TRUE(saw_short);
  // Owed halves of pairs go out before the next write; an empty one sends.
  std::size_t written = 0;
  for (int i = 0; i < 100; ++i) {
    if (t->Write("", &written) == IoStatus::kOk) break;
    received += Drain(link.caller(), 0);
  }
  received += Drain(link.caller());

  ASSERT_EQ(received.substr(0, kGreeting.size()), kGreeting);
  // A second filter undoes the doubling. The input holds no CR, so the filter's handling of line
  // ends cannot alter the result.
  TelnetFilter unescape;
  std::string data, reply;
  unescape.Receive(received.substr(kGreeting.size()), &data, &reply);
  EXPECT_EQ(data.size(), input.size());
  // Comparing with == keeps a failure from printing both 100,000-byte strings.
  EXPECT_TRUE(data == input) << "the caller got other bytes than were sent";
}

TEST_F(TransportTest, SocketHangUpIsCarrierLoss) {
  SocketPair link;
  std::string err;
  auto t = OpenHandleTransport(link.door(), &err);
  ASSERT_NE(t, nullptr) << err;
  ::write(link.caller(), "bye", 3);
  link.CloseCaller();
  std::string got;
  // Asking for more bytes than were sent keeps ReadAll going past the data until it meets the
  // hang-up.
  EXPECT_EQ(ReadAll(*t, &got, 100), IoStatus::kCarrierLost);
  EXPECT_EQ(got, "bye");  // what came before the hang-up is kept
  EXPECT_FALSE(t->CarrierDetected());
  // Starts at 1 so that the zero below shows that Write set it.
  std::size_t written = 1;
  EXPECT_EQ(t->Write("x", &written), IoStatus::kCarrierLost);
  EXPECT_EQ(written, 0u);
}

TEST_F(TransportTest, SocketWriteAfterPeerGoneFailsWithoutSignal) {
  SocketPair link;
  std::string err;
  auto t = OpenHandleTransport(link.door(), &err);
  ASSERT_NE(t, nullptr) << err;
  ::signal(SIGPIPE, SIG_DFL);  // the write itself must not raise it
  link.CloseCaller();
  std::size_t written = 0;
  // Nothing has been read since the caller left, so the loss has to be found by Write itself.
  // Under the default action a SIGPIPE would end the process here.
  EXPECT_EQ(t->Write("x", &written), IoStatus::kCarrierLost);
  ::signal(SIGPIPE, SIG_IGN);
}

TEST_F(TransportTest, ReleaseRestoresFlagsAndHangUpShutsTheSocket) {
  SocketPair link;
  ASSERT_FALSE(NonBlocking(link.door()));
  std::string err;
  auto t = OpenHandleTransport(link.door(), &err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_TRUE(NonBlocking(link.door()));
  t->Release(/*hangup=*/true);
  t->Release(/*hangup=*/true);  // harmless twice
  // The descriptor is still open and has its old flags back; Release gives it up without closing
  // it.
  EXPECT_FALSE(NonBlocking(link.door()));
  // Takes the greeting out of the way; otherwise the one-byte read below would return its first
  // byte instead of the end of the stream.
  Drain(link.caller());
  char c;
  EXPECT_EQ(::read(link.caller(), &c, 1), 0);  // the caller sees the hang-up
  std::string got;
  // A released transport answers like one whose caller has gone.
  EXPECT_EQ(t->Read(&got), IoStatus::kCarrierLost);
}

// A pseudo-terminal pair; the door's side is the slave.
struct Pty {
  // The slave can be opened after grantpt and unlockpt have run on the master. O_NOCTTY keeps
  // either side from becoming the test's controlling terminal.
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    // ptsname returns a static buffer that the next call overwrites, so the name is copied.
    name = ::ptsname(master);
    slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    CloseMaster();
  }
  // Closing the master is a hang-up as seen from the slave.
  void CloseMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // Settings belong to the terminal, not to a descriptor, so this also sees changes made by a
  // transport that opened the slave by name.
  termios Mode() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  int master = -1;
  int slave = -1;
  std::string name;
};

TEST_F(TransportTest, TerminalsAreRawWhileInUseAndRestoredAfter) {
  struct Kind {
    const char* name;
    // Lambdas without captures convert to this pointer, which gives both ways of opening one
    // signature.
    std::unique_ptr<Transport> (*open)(int fd, std::string* err);
  };
  const Kind kinds[] = {
      {"terminal", [](int fd, std::string* err) {
         return OpenHandleTransport(fd, err);
       }},
      {"stdio", [](int fd, std::string* err) {
         // One descriptor serves as input and output, so its original settings must survive being
         // taken over for both.
         return OpenStdioTransportOn(fd, fd, err);
       }},
  };
  for (const Kind& kind : kinds) {
    Pty pty;
    const termios before = pty.Mode();
    // A new terminal works in line mode. If it did not, the checks for raw mode below would prove
    // nothing.
    ASSERT_TRUE(before.c_lflag & ICANON);
    std::string err;
    auto t = kind.open(pty.slave, &err);
    ASSERT_NE(t, nullptr) << err;
    EXPECT_STREQ(t->kind_name(), kind.name);
    const termios raw = pty.Mode();
    // Without ICANON bytes arrive before a line is complete, without ECHO the kernel does not
    // repeat them, and without ISIG Ctrl-C is delivered as 0x03.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG)) << kind.name;
    // With OPOST on, the terminal could turn the "\n" written below into "\r\n".
    EXPECT_FALSE(raw.c_oflag & OPOST) << kind.name;

    // Bytes pass untouched: no CR/LF translation, Ctrl-C is a key.
    ::write(pty.master, "ab\r\x03", 4);
    std::string got;
    EXPECT_EQ(ReadAll(*t, &got, 4), IoStatus::kOk);
    EXPECT_EQ(got, "ab\r\x03") << kind.name;
    std::size_t written = 0;
    EXPECT_EQ(t->Write("x\n", &written), IoStatus::kOk);
    EXPECT_EQ(Drain(pty.master), "x\n") << kind.name;

    t->Release(/*hangup=*/false);
    const termios after = pty.Mode();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << kind.name;
    EXPECT_EQ(after.c_oflag, before.c_oflag) << kind.name;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << kind.name;
    EXPECT_FALSE(NonBlocking(pty.slave)) << kind.name;
  }
}

TEST_F(TransportTest, TerminalHangUpIsCarrierLoss) {
  Pty pty;
  std::string err;
  auto t = OpenHandleTransport(pty.slave, &err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_TRUE(t->CarrierDetected());
  pty.CloseMaster();
  // No Read has met the hang-up yet, so the check must ask the terminal and not rely on a
  // remembered loss.
  EXPECT_FALSE(t->CarrierDetected());
  std::string got;
  EXPECT_EQ(t->Read(&got), IoStatus::kCarrierLost);
}

TEST_F(TransportTest, StdioPipesCarryBytesAndEndOnHangUp) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  std::string err;
  auto t = OpenStdioTransportOn(in[0], out[1], &err);
  ASSERT_NE(t, nullptr) << err;
  // Input and output are different descriptors here: waiting for keys uses one, waiting for room
  // to write the other.
  EXPECT_EQ(t->poll_fd(), in[0]);
  EXPECT_EQ(t->write_fd(), out[1]);

  // No telnet filter here: 0xFF is the caller's own byte.
  const std::string keys("q\xff\0", 3);
  ::write(in[1], keys.data(), keys.size());
  std::string got;
  EXPECT_EQ(ReadAll(*t, &got, 3), IoStatus::kOk);
  EXPECT_EQ(got, keys);
  std::size_t written = 0;
  EXPECT_EQ(t->Write("\xff", &written), IoStatus::kOk);
  EXPECT_EQ(Drain(out[0]), "\xff");
  EXPECT_TRUE(t->CarrierDetected());

  ::close(in[1]);  // the caller's input ends
  // The end of the input alone counts as carrier loss, though the output pipe is still open.
  EXPECT_FALSE(t->CarrierDetected());
  EXPECT_EQ(t->Read(&got), IoStatus::kCarrierLost);
  ::close(out[0]);  // and nobody reads the output any more
  EXPECT_EQ(t->Write("x", &written), IoStatus::kCarrierLost);
  // The transport goes before its descriptors are closed, so that its clean-up works on open ones.
  t.reset();
  ::close(in[0]);
  ::close(out[1]);
}

// Enter as CR, CR LF or CR NUL is one CR whatever carries it, also when
// the pair is split between reads; LF and NUL elsewhere stay keys.
TEST_F(TransportTest, EnterIsOneCrOnEveryTransport) {
  struct Link {
    const char* name;
    int write_fd;  // the caller's end
    std::unique_ptr<Transport> transport;
  };
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  Pty handle_pty, stdio_pty;
  SocketPair pair;
  std::string err;
  Link links[] = {
      {"stdio pipes", in[1], OpenStdioTransportOn(in[0], out[1], &err)},
      {"terminal handle", handle_pty.master,
       OpenHandleTransport(handle_pty.slave, &err)},
      {"stdio terminal", stdio_pty.master,
       OpenStdioTransportOn(stdio_pty.slave, stdio_pty.slave, &err)},
      {"socket", pair.caller(), OpenHandleTransport(pair.door(), &err)},
  };
  // A CR swallows at most one LF or NUL after it. The LF alone in the third chunk completes the CR
  // that ended the second, so the NUL opening the fourth follows a finished pair and stays a key,
  // as do the LF and NUL after "x". The last chunk is two Enters: a bare CR, then CR LF.
  const std::vector<std::string> chunks = {std::string("one\r\ntwo\r\0th", 12),
                                           "ree\r",
                                           "\n",
                                           std::string("\0x\n\0", 4),
                                           "\r",
                                           std::string("\0", 1),
                                           "\r\r\nq"};
  // Twenty-two bytes: fourteen through the CR after "three", four for NUL, x, LF and NUL, three
  // CRs and the q.
  const std::string want("one\rtwo\rthree\r\0x\n\0\r\r\rq", 22);
  for (Link& link : links) {
    ASSERT_NE(link.transport, nullptr) << link.name << ": " << err;
    std::string got;
    for (const std::string& chunk : chunks) {
      ASSERT_EQ(::write(link.write_fd, chunk.data(), chunk.size()),
                static_cast<ssize_t>(chunk.size()));
      // Each chunk is read before the next is written, so pairs split.
      pollfd p = {link.transport->poll_fd(), POLLIN, 0};
      // Reads until the link has been quiet for 50 ms. A swallowed LF or NUL adds nothing to
      // `got`, so its length could not tell when a chunk has been taken.
      while (::poll(&p, 1, 50) > 0 &&
             link.transport->Read(&got) != IoStatus::kCarrierLost) {
      }
    }
    EXPECT_EQ(got, want) << link.name;
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
}

TEST_F(TransportTest, SerialLineIsRaw8N1WithModemControl) {
  Pty pty;  // a pty stands in for the port: it has termios but no modem lines
  termios before = pty.Mode();
  // Set beforehand so that both changes show: opening must clear CLOCAL, and Release must put it
  // back.
  before.c_cflag |= CLOCAL;
  ::tcsetattr(pty.slave, TCSANOW, &before);
  std::string err;
  auto t = OpenSerialDevice(pty.name, 19200, &err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_STREQ(t->kind_name(), "serial");
  const termios line = pty.Mode();
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // No parity, one stop bit, and modem control on: with CLOCAL set the line would ignore a lost
  // carrier.
  EXPECT_FALSE(line.c_cflag & (PARENB | CSTOPB | CLOCAL));
  EXPECT_TRUE(line.c_cflag & CREAD);
  // While the door holds the port, the last close drops the line; Release below must take this off
  // again.
  EXPECT_TRUE(line.c_cflag & HUPCL);
  EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B19200));
  EXPECT_FALSE(line.c_lflag & (ICANON | ECHO));
  // A terminal without modem lines cannot report a carrier, and that must not be taken as a
  // hang-up.
  EXPECT_TRUE(t->CarrierDetected());

  ::write(pty.master, "hi", 2);
  std::string got;
  EXPECT_EQ(ReadAll(*t, &got, 2), IoStatus::kOk);
  EXPECT_EQ(got, "hi");

  t->Release(/*hangup=*/false);
  const termios after = pty.Mode();
  EXPECT_TRUE(after.c_cflag & CLOCAL);
  EXPECT_TRUE(after.c_lflag & ICANON);
  // Returning the caller to the BBS must not drop the line on close.
  EXPECT_FALSE(after.c_cflag & HUPCL);
}

// Linux's termios has no constant for 28800. The port must still open, at the 38400 it was already
// set to.
TEST_F(TransportTest, SerialSpeedThatIsNoLineRateIsLeftAlone) {
  Pty pty;
  termios before = pty.Mode();
  ::cfsetospeed(&before, B38400);
  ::cfsetispeed(&before, B38400);
  ::tcsetattr(pty.slave, TCSANOW, &before);
  std::string err;
  auto t = OpenSerialDevice(pty.name, 28800, &err);
  ASSERT_NE(t, nullptr) << err;
  const termios line = pty.Mode();
  EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B38400));
}

TEST_F(TransportTest, OpenFailuresSayWhy) {
  std::string err;
  // Port number 99 becomes /dev/ttyS99, so the expected text holds on a machine without such a
  // device.
  EXPECT_EQ(OpenSerialTransport(99, 2400, &err), nullptr);
  EXPECT_EQ(err, "Unable to open serial port /dev/ttyS99: No such file or "
                 "directory");

  // mkstemp writes the name it chose into this array. An ordinary file opens without trouble, so
  // the failure below comes from asking it for terminal settings.
  char file[] = "/tmp/zbx-not-a-port-XXXXXX";
  const int fd = ::mkstemp(file);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(OpenSerialDevice(file, 2400, &err), nullptr);
  EXPECT_EQ(err, std::string("Unable to open serial port ") + file +
                     ": Inappropriate ioctl for device");
  ::unlink(file);

  // A descriptor number that is not open (this one was just closed).
  ::close(fd);
  // Nothing may open a descriptor between the close and this call, since the system hands out the
  // lowest free number.
  EXPECT_EQ(OpenHandleTransport(fd, &err), nullptr);
  EXPECT_EQ(err, "Handle " + std::to_string(fd) + " is not an open descriptor");
  EXPECT_EQ(OpenHandleTransport(-1, &err), nullptr);
  EXPECT_EQ(err, "Handle -1 is not an open descriptor");
}

// What a transport says it still holds, on each kind of descriptor: what
// the caller has not taken yet, and nothing once the caller has it all.
TEST_F(TransportTest, UnsentCountsWhatTheCallerHasNotTaken) {
  // A pipe (a stdio door): exactly the bytes in it.
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  std::string err;
  {
    // The inner scope ends the transport before the pipe ends are closed below.
    auto stdio = OpenStdioTransportOn(in[0], out[1], &err);
    ASSERT_NE(stdio, nullptr) << err;
    std::size_t written = 0;
    ASSERT_EQ(stdio->Write(std::string(100, 'x'), &written), IoStatus::kOk);
    EXPECT_EQ(stdio->Unsent(), 100u);
    EXPECT_EQ(Drain(out[0]).size(), 100u);
    EXPECT_EQ(stdio->Unsent(), 0u);
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);

  // A local socket reports buffer memory: at least the bytes.
  SocketPair local;
  auto unix_socket = OpenHandleTransport(local.door(), &err);
  ASSERT_NE(unix_socket, nullptr) << err;
  Drain(local.caller());  // the telnet greeting
  EXPECT_EQ(unix_socket->Unsent(), 0u);
  std::size_t written = 0;
  ASSERT_EQ(unix_socket->Write(std::string(100, 'x'), &written),
            IoStatus::kOk);
  // The kernel charges its bookkeeping along with the data, so 100 bytes may be reported as more;
  // zero still means that all was taken.
  EXPECT_GE(unix_socket->Unsent(), 100u);
  EXPECT_EQ(Drain(local.caller()).size(), 100u);
  EXPECT_EQ(unix_socket->Unsent(), 0u);

  // TCP to a caller whose small window is full: what has not gone yet.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so bind picks a free one and getsockname reads it back into `addr` for
  // the connect.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
            0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int caller = ::socket(AF_INET, SOCK_STREAM, 0);
  // The receive buffer is set before connect because it shapes the window offered from the
  // handshake on.
  const int small = 2048;
  ::setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(::connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
            0);
  const int door = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  {
    auto tcp = OpenHandleTransport(door, &err);
    ASSERT_NE(tcp, nullptr) << err;
    std::size_t total = 0;
    // Writes until both the caller's window and the door's send buffer are full. The last write
    // may be partly accepted, so its count is added before the status ends the loop.
    for (int k = 0; k < 1000; ++k) {
      const IoStatus status = tcp->Write(std::string(4096, 'x'), &written);
      total += written;
      if (status != IoStatus::kOk) break;
    }
    const std::size_t unsent = tcp->Unsent();
    EXPECT_GT(unsent, 0u);
    // The remainder of `total` has already crossed to the caller's receive buffer.
    EXPECT_LE(unsent, total);
    std::size_t received = 0;
    // The greeting was not drained on this connection, so it arrives ahead of the x's and counts
    // towards what is received.
    const std::size_t greeting = kGreeting.size();
    for (int k = 0; k < 200 && received < total + greeting; ++k) {
      received += Drain(caller, 50).size();
    }
    ASSERT_EQ(received, total + greeting);
    EXPECT_EQ(tcp->Unsent(), 0u);
  }
  for (int fd : {listener, caller, door}) ::close(fd);
}

}  // namespace
}  // namespace kit
