#include "kit/transport/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Named telnet bytes, so that expected streams read as intent.
const std::string IAC = "\xff";
// The brace list makes a string of exactly three bytes, so an option numbered 0 is kept; a C
// string would end there.
std::string Cmd(std::uint8_t verb, std::uint8_t option) {
  return std::string{'\xff', static_cast<char>(verb), static_cast<char>(option)};
}
std::string WILL(std::uint8_t o) { return Cmd(telnet::kWill, o); }
std::string WONT(std::uint8_t o) { return Cmd(telnet::kWont, o); }
std::string DO(std::uint8_t o) { return Cmd(telnet::kDo, o); }
std::string DONT(std::uint8_t o) { return Cmd(telnet::kDont, o); }
// IAC SB 31. Whatever follows belongs to the subnegotiation until SE closes it.
const std::string SB_NAWS = "\xff\xfa\x1f";
const std::string SE = "\xff\xf0";
const std::string NOP = "\xff\xf1";
const std::string GA = "\xff\xf9";
constexpr std::uint8_t kEcho = telnet::kEcho, kSga = telnet::kSga,
                       kBinary = telnet::kBinary, kNaws = 31, kTtype = 24;
// The explicit length keeps NUL bytes inside the literal.
std::string Bytes(const char* s, std::size_t n) { return std::string(s, n); }

struct Case {
  const char* name;
  std::vector<std::string> chunks;
  std::string data;
  std::string reply;
};

struct Result {
  std::string data;
  std::string reply;
};

enum class Split { kAsGiven, kWhole, kByteByByte };

// A new filter for each run, so no option state leaks between cases. Both strings grow over all
// pieces, which lets one expected result serve every way of cutting the stream.
Result Filter(const Case& c, Split split) {
  TelnetFilter filter;
  (void)filter.Greeting();
  std::string all;
  for (const std::string& chunk : c.chunks) all += chunk;
  std::vector<std::string> pieces;
  if (split == Split::kAsGiven) pieces = c.chunks;
  if (split == Split::kWhole) pieces = {all};
  if (split == Split::kByteByByte) {
    for (char ch : all) pieces.emplace_back(1, ch);
  }
  Result r;
  for (const std::string& piece : pieces) filter.Receive(piece, &r.data, &r.reply);
  return r;
}

// Cutting at each byte puts a boundary inside every command and every CR pair, so this fails if
// the filter holds any half-seen sequence in a local variable instead of a member.
TEST(TelnetFilterTest, TraceAnySplit) {
  // Replies depend on the option's state. In the DONT case the first DO ECHO agrees to the
  // greeting and is silent, DONT turns echo off and gets WONT, the second DONT changes nothing and
  // is silent, and the last DO gets WILL.
  const Case cases[] = {
      {"plain text", {"hello"}, "hello", ""},
      {"IAC IAC is one 0xFF", {"a" + IAC + IAC + "b"}, "a\xff" "b", ""},
      {"IAC IAC split", {"a" + IAC, IAC + "b"}, "a\xff" "b", ""},
      {"CR NUL and CR LF are one CR",
       {Bytes("1\r\0" "2\r\n" "3\r4", 9)}, "1\r2\r3\r4", ""},
      {"CR CR LF", {"\r\r\n"}, "\r\r", ""},
      {"CR then LF in the next chunk", {"x\r", "\ny"}, "x\ry", ""},
      {"two-byte commands vanish", {"a" + NOP + "b" + GA + "c"}, "abc", ""},
      {"subnegotiation vanishes",
       {"a" + SB_NAWS + Bytes("\0\x50\0\x19", 4) + SE + "b"}, "ab", ""},
      {"IAC IAC inside a subnegotiation",
       {SB_NAWS + "x" + IAC + IAC + "y" + SE + "z"}, "z", ""},
      {"subnegotiation split", {SB_NAWS + "\x01", "\x02" + IAC, "\xf0ok"},
       "ok", ""},
      {"agreement to the greeting is not answered",
       {DO(kEcho) + DO(kSga) + WILL(kSga) + "k"}, "k", ""},
      {"unsupported options refused once",
       {DO(kNaws) + WILL(kTtype) + DO(kNaws) + WILL(kTtype) + WILL(kNaws)},
       "", WONT(kNaws) + DONT(kTtype) + DONT(kNaws)},
      {"binary accepted both ways", {DO(kBinary) + WILL(kBinary)}, "",
       WILL(kBinary) + DO(kBinary)},
      {"peer's echo refused", {WILL(kEcho)}, "", DONT(kEcho)},
      {"DONT of an option in force is acknowledged, then it can come back",
       {DO(kEcho) + DONT(kEcho) + DONT(kEcho) + DO(kEcho)}, "",
       WONT(kEcho) + WILL(kEcho)},
      {"WONT of what was never on needs no answer", {WONT(kTtype)}, "", ""},
      {"negotiation split", {"a" + IAC, "\xfd", "\x1f" "b"}, "ab", WONT(kNaws)},
  };
  for (const Case& c : cases) {
    for (Split split : {Split::kAsGiven, Split::kWhole, Split::kByteByByte}) {
      const Result r = Filter(c, split);
      EXPECT_EQ(r.data, c.data) << c.name << " split " << int(split);
      EXPECT_EQ(r.reply, c.reply) << c.name << " split " << int(split);
    }
  }
}

// The options count as enabled once the client has agreed. The reply string is shared with the
// refusing filter below, so its being empty at the end shows that neither agreement nor refusal
// was answered.
TEST(TelnetFilterTest, GreetingAsksForCharacterModeOnce) {
  TelnetFilter filter;
  EXPECT_EQ(filter.Greeting(), WILL(kEcho) + WILL(kSga) + DO(kSga));
  EXPECT_EQ(filter.Greeting(), "");
  std::string data, reply;
  filter.Receive(DO(kEcho) + DO(kSga) + WILL(kSga), &data, &reply);
  EXPECT_TRUE(filter.local_enabled(kEcho));
  EXPECT_TRUE(filter.local_enabled(kSga));
  EXPECT_TRUE(filter.remote_enabled(kSga));
  // A client that refuses gets no reply, and the option stays off.
  TelnetFilter refused;
  (void)refused.Greeting();
  refused.Receive(DONT(kEcho) + WONT(kSga), &data, &reply);
  EXPECT_EQ(reply, "");
  EXPECT_FALSE(refused.local_enabled(kEcho));
  EXPECT_FALSE(refused.remote_enabled(kSga));
}

// No SE arrives here. Where the filter gives up is left open, so some of the z's may come out as
// data; the test asks that later input gets through and that part of the run was swallowed.
TEST(TelnetFilterTest, RunawaySubnegotiationIsAbandoned) {
  TelnetFilter filter;
  std::string data, reply;
  filter.Receive(SB_NAWS + std::string(2 * kMaxSubnegotiation, 'z'), &data,
                 &reply);
  filter.Receive("ok", &data, &reply);
  ASSERT_GE(data.size(), 2u);
  EXPECT_EQ(data.substr(data.size() - 2), "ok");
  EXPECT_LT(data.size(), 2 * kMaxSubnegotiation);
}

// A peer toggling options it never stops asking about: the replies end at
// the per-option limit, and the flood is seen whatever the option.
TEST(TelnetFilterTest, RepeatedNegotiationIsAnsweredOnlySoOften) {
  // Sizes are in bytes: two commands a round, three bytes a reply, up to the per-option limit.
  // Where a repeat changes nothing, one reply of three bytes is all that is due.
  const struct {
    const char* name;
    std::string round;  // sent over and over
    std::size_t most_reply;
  } cases[] = {
      {"DO / DONT ECHO", DO(kEcho) + DONT(kEcho), 2 * 3 * kMaxAnswersPerOption},
      {"WILL / WONT BINARY", WILL(kBinary) + WONT(kBinary),
       2 * 3 * kMaxAnswersPerOption},
      {"DO BINARY, WILL SGA, both again", DO(kBinary) + WILL(kSga), 3},
      {"unsupported option", DO(kNaws) + DONT(kNaws), 3},
  };
  for (const auto& c : cases) {
    TelnetFilter filter;
    (void)filter.Greeting();
    std::string data, reply;
    int rounds = 0;
    // The bound makes a filter that does not report a flood fail the test instead of looping
    // forever.
    for (; rounds < 10 * kMaxUnansweredNegotiation && !filter.flooded();
         ++rounds) {
      filter.Receive(c.round, &data, &reply);
    }
    EXPECT_TRUE(filter.flooded()) << c.name;
    // A round holds two commands, so this also checks that the flood is not declared before the
    // limit's worth of commands has come.
    EXPECT_GT(rounds, kMaxUnansweredNegotiation / 2) << c.name;
    EXPECT_LE(reply.size(), c.most_reply) << c.name;
    EXPECT_EQ(data, "") << c.name;
  }
  // An ordinary exchange is far from it.
  TelnetFilter filter;
  (void)filter.Greeting();
  std::string data, reply;
  filter.Receive(DO(kEcho) + DO(kSga) + WILL(kSga) + DO(kNaws) + WILL(kTtype) +
                     DONT(kEcho) + DO(kEcho) + "k",
                 &data, &reply);
  EXPECT_FALSE(filter.flooded());
  EXPECT_EQ(data, "k");
  // The three agreements are silent, the two unsupported options are refused, and echo going off
  // and on again is acknowledged twice.
  EXPECT_EQ(reply, WONT(kNaws) + DONT(kTtype) + WONT(kEcho) + WILL(kEcho));
}

// IAC DO TIMING-MARK is a keepalive: clients and BBS front ends send it for
// the whole call, and each one is answered. A client doing it every 5 ms
// for 10 s (2000 of them, with its other negotiation) stays a caller, while
// a flood of real repeats is still cut off.
TEST(TelnetFilterTest, TimingMarkIsAnsweredEveryTime) {
  constexpr std::uint8_t kTm = telnet::kTimingMark;
  TelnetFilter filter;
  (void)filter.Greeting();
  std::string data, reply;
  filter.Receive(DO(kEcho) + DO(kSga) + WILL(kSga), &data, &reply);
  for (int i = 0; i < 2000; ++i) {
    reply.clear();
    filter.Receive(DO(kTm) + (i % 100 == 0 ? "k" : ""), &data, &reply);
    ASSERT_EQ(reply, WILL(kTm)) << "keepalive " << i;
  }
  EXPECT_FALSE(filter.flooded());
  EXPECT_EQ(data, std::string(20, 'k'));
  // The peer's own mark and a refusal need no answer and are no repeats.
  reply.clear();
  filter.Receive(WILL(kTm) + WONT(kTm) + DONT(kTm), &data, &reply);
  EXPECT_EQ(reply, "");
  // Between keepalives, a peer that repeats a settled option is still cut.
  for (int i = 0; i <= kMaxUnansweredNegotiation && !filter.flooded(); ++i) {
    filter.Receive(DO(kTm) + DO(kEcho), &data, &reply);
  }
  EXPECT_TRUE(filter.flooded());
}

// Whether the peer speaks telnet: any IAC it sends says so, nothing else.
TEST(TelnetFilterTest, PeerSpeaksTelnetOnceItSendsAnIac) {
  const struct {
    std::string bytes;
    bool speaks;
  } cases[] = {
      {"plain keys\r", false},
      {"\xfe\xfd\xfb high bytes", false},
      {IAC + IAC, true},
      {"a" + NOP, true},
      {DO(kNaws), true},
  };
  for (const auto& c : cases) {
    TelnetFilter filter;
    std::string data, reply;
    filter.Receive(c.bytes, &data, &reply);
    EXPECT_EQ(filter.peer_spoke_telnet(), c.speaks) << c.bytes;
  }
}

TEST(TelnetFilterTest, EscapeDoublesIac) {
  std::string out;
  TelnetFilter::Escape(Bytes("a\xff\0\xff\xff", 5), &out);
  // Three of the five bytes are 0xFF, so eight come out; the NUL passes as it is.
  EXPECT_EQ(out, Bytes("a\xff\xff\0\xff\xff\xff\xff", 8));
}

}  // namespace
}  // namespace kit
