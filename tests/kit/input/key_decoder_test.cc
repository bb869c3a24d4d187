#include "kit/input/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
namespace {

std::vector<QueuedKey> Keys(std::string_view bytes, bool remote = true,
                            std::int64_t at_ms = 0) {
  std::vector<QueuedKey> keys;
  for (unsigned char c : bytes) keys.push_back({c, remote, at_ms});
  return keys;
}

std::string Describe(const tODInputEvent& e) {
  char text[16];
  std::snprintf(text, sizeof text, "%s %02x",
                e.EventType == EVENT_EXTENDED_KEY ? "key" : "char",
                e.chKeyPress);
  return text;
}

// Decodes everything queued, long after the last key arrived, and renders
// the events one per word: "key 48 char 71".
std::string DecodeAll(std::vector<QueuedKey> keys) {
  constexpr std::int64_t kLater = 10'000;
  std::string trace;
  while (!keys.empty()) {
    const DecodeResult r = DecodeKey(keys, kLater);
    if (r.status == DecodeStatus::kNeedMore) {
      EXPECT_EQ(r.decide_at_ms, kNoDecision) << "stuck waiting";
      EXPECT_EQ(r.consumed, keys.size()) << "stuck on a partial sequence";
      break;
    }
    EXPECT_GT(r.consumed, 0u);
    if (!trace.empty()) trace += ' ';
    trace += Describe(r.event);
    keys.erase(keys.begin(), keys.begin() + static_cast<long>(r.consumed));
  }
  return trace;
}

struct Case {
  std::string_view bytes;
  std::string_view events;
};

TEST(KeyDecoderTest, SequencesAndControlKeys) {
  const Case cases[] = {
      // Cursor keys in ANSI, application and VT52 forms.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "key 48 key 50 key 4d key 4b"},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", "key 48 key 50 key 4d key 4b"},
      {"\x1b" "A\x1b" "B\x1b" "C\x1b" "D", "key 48 key 50 key 4d key 4b"},
      // Editing keypad.
      {"\x1b[1~\x1b[H\x1b[7~\x1bOH", "key 47 key 47 key 47 key 47"},
      {"\x1b[4~\x1b[F\x1b[8~\x1bOF", "key 4f key 4f key 4f key 4f"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "key 52 key 53 key 49 key 51"},
      // Function keys.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "key 3b key 3c key 3d key 3e"},
      {"\x1b[11~\x1b[14~\x1b[15~\x1b[17~\x1b[21~",
       "key 3b key 3e key 3f key 40 key 44"},
      // xterm modifier parameters do not change the key.
      {"\x1b[1;5C\x1b[1;2A\x1b[3;5~", "key 4d key 48 key 53"},
      // WordStar keys, DEL, NUL + scan code.
      {"\x05\x18\x13\x04\x7f", "key 48 key 50 key 4b key 4d key 53"},
      {std::string_view("\0\x4b\0\x4d\0H", 6), "key 4b key 4d key 48"},
      // Plain characters, including controls that are no key.
      {"Qq?\r\b", "char 51 char 71 char 3f char 0d char 08"},
      // ESC + a byte that starts no sequence: ESC, then the byte.
      {"\x1bx", "char 1b char 78"},
      {"\x1b\x1b[D", "char 1b key 4b"},
      {"\x1b\r", "char 1b char 0d"},
      // Unknown complete sequences vanish; what follows is kept.
      {"\x1b[99zq", "char 71"},
      {"\x1b[24;80Rq", "char 71"},
      {"\x1b[<0;10;5Mq", "char 71"},
      {"\x1bOxq", "char 71"},
      // A CSI broken by a control byte was no sequence.
      {"\x1b[1\r", "char 1b char 5b char 31 char 0d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(Keys(c.bytes)), c.events)
        << "bytes: " << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoderTest, OverlongSequenceIsDroppedNotLeaked) {
  const std::string digits(40, '1');
  EXPECT_EQ(DecodeAll(Keys("\x1b[" + digits + "Aq")), "char 71");
  // Still without a final byte: dropped at once, not waited for.
  const auto keys = Keys("\x1b[" + digits);
  const DecodeResult r = DecodeKey(keys, 0);
  EXPECT_EQ(r.status, DecodeStatus::kNeedMore);
  EXPECT_EQ(r.consumed, keys.size());
  EXPECT_EQ(r.decide_at_ms, kNoDecision);
}

TEST(KeyDecoderTest, LoneEscapeWaitsForTheLatency) {
  const auto keys = Keys("\x1b", true, /*at_ms=*/0);
  DecodeResult r = DecodeKey(keys, 100);
  EXPECT_EQ(r.status, DecodeStatus::kNeedMore);
  EXPECT_EQ(r.decide_at_ms, kEscapeLatencyMs);
  EXPECT_EQ(DecodeKey(keys, 249).status, DecodeStatus::kNeedMore);
  r = DecodeKey(keys, 250);
  ASSERT_EQ(r.status, DecodeStatus::kEvent);
  EXPECT_EQ(Describe(r.event), "char 1b");
  EXPECT_EQ(r.consumed, 1u);
  EXPECT_EQ(r.event.bFromRemote, 1);
}

TEST(KeyDecoderTest, SplitSequenceCompletesWithinTheLatency) {
  // ESC at 0, "[" at 200: the wait restarts from the newest key.
  std::vector<QueuedKey> keys = {{0x1b, true, 0}, {'[', true, 200}};
  DecodeResult r = DecodeKey(keys, 300);
  ASSERT_EQ(r.status, DecodeStatus::kNeedMore);
  EXPECT_EQ(r.decide_at_ms, 200 + kEscapeLatencyMs);
  keys.push_back({'D', true, 320});
  r = DecodeKey(keys, 320);
  ASSERT_EQ(r.status, DecodeStatus::kEvent);
  EXPECT_EQ(Describe(r.event), "key 4b");
  EXPECT_EQ(r.consumed, 3u);
}

TEST(KeyDecoderTest, PartialSequenceTimesOutAsCharacters) {
  const auto keys = Keys("\x1b[1", true, 0);
  EXPECT_EQ(DecodeKey(keys, 100).status, DecodeStatus::kNeedMore);
  const DecodeResult r = DecodeKey(keys, kEscapeLatencyMs);
  ASSERT_EQ(r.status, DecodeStatus::kEvent);
  EXPECT_EQ(Describe(r.event), "char 1b");
  EXPECT_EQ(r.consumed, 1u);  // "[1" stays queued
  EXPECT_EQ(DecodeAll(Keys("[1")), "char 5b char 31");
}

TEST(KeyDecoderTest, NulWithoutScanCodeWaitsThenIsACharacter) {
  const auto keys = Keys(std::string_view("\0", 1), false, 0);
  EXPECT_EQ(DecodeKey(keys, 10).status, DecodeStatus::kNeedMore);
  const DecodeResult r = DecodeKey(keys, kEscapeLatencyMs);
  ASSERT_EQ(r.status, DecodeStatus::kEvent);
  EXPECT_EQ(Describe(r.event), "char 00");
  EXPECT_EQ(r.event.bFromRemote, 0);
}

TEST(KeyDecoderTest, SourceIsKeptAndKeysOfTheOtherSourceEndASequence) {
  // Local NUL + scan code.
  DecodeResult r = DecodeKey(Keys(std::string_view("\0\x4d", 2), false), 0);
  ASSERT_EQ(r.status, DecodeStatus::kEvent);
  EXPECT_EQ(Describe(r.event), "key 4d");
  EXPECT_EQ(r.event.bFromRemote, 0);

  // A remote ESC followed by a local "[D" is a lone ESC, decided at once.
  std::vector<QueuedKey> keys = Keys("\x1b", true);
  for (const QueuedKey& k : Keys("[D", false)) keys.push_back(k);
  r = DecodeKey(keys, 0);
  ASSERT_EQ(r.status, DecodeStatus::kEvent);
  EXPECT_EQ(Describe(r.event), "char 1b");
  EXPECT_EQ(r.event.bFromRemote, 1);
  EXPECT_EQ(r.consumed, 1u);
}

TEST(KeyDecoderTest, SwallowedSequenceAloneReportsWhatCanBeDropped) {
  const auto keys = Keys("\x1b[99z");
  const DecodeResult r = DecodeKey(keys, 0);
  EXPECT_EQ(r.status, DecodeStatus::kNeedMore);
  EXPECT_EQ(r.consumed, keys.size());
  EXPECT_EQ(r.decide_at_ms, kNoDecision);
  EXPECT_EQ(DecodeKey({}, 0).status, DecodeStatus::kNeedMore);
}

}  // namespace
}  // namespace kit
