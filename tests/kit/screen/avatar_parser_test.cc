/*
 * Runs AVATAR byte streams through an AvatarParser placed in front of an AnsiParser and compares
 * the recorded events. AVATAR codes come out as equivalent CSI, text or control events, so a sink
 * needs no separate AVATAR handling. Other bytes go on to the ANSI parser.
 */
#include "kit/screen/avatar_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/screen/recording_sink.h"

namespace kit {
namespace {

using Trace = std::vector<std::string>;
using namespace std::string_literals;  // NUL bytes in the cases

struct TraceCase {
  const char* name;
  std::vector<std::string> chunks;
  Trace expected;
};

// Attribute 0x1e is bright (1), yellow (33) on blue (44), sent after a reset. In 0x8f the top bit
// is ignored, leaving bright white; 37 is not sent because the reset already gives it.
const TraceCase kCases[] = {
    {"AttrYellowOnBlue", {"\x16\x01\x1e"}, {"csi m 0,1,33,44"}},
    {"AttrZeroIsANulByte", {"\x16\x01\x00"s}, {"csi m 0,30"}},
    {"AttrHighBitIsNotBlink", {"\x16\x01\x8f"}, {"csi m 0,1"}},
    {"Blink", {"\x16\x02"}, {"csi m 5"}},
    {"Moves", {"\x16\x03\x16\x04\x16\x05\x16\x06"},
     {"csi A 1", "csi B 1", "csi D 1", "csi C 1"}},
    {"ClearToEndOfLine", {"\x16\x07"}, {"csi K"}},
    {"Goto", {"\x16\x08\x05\x0a"}, {"csi H 5,10"}},
    {"GotoSplit", {"\x16", "\x08\x05", "\x0a"}, {"csi H 5,10"}},
    {"ArgumentsAreRawBytes", {"\x16\x08\x1b\x18"}, {"csi H 27,24"}},
    {"Repeat", {"\x19x\x04"}, {"text \"xxxx\""}},
    {"RepeatSplit", {"\x19", "\xdb", "\x03"}, {"text \"\xdb\xdb\xdb\""}},
    {"RepeatZeroSendsNothing", {"\x19x\x00" "A"s}, {"text \"A\""}},
    {"ClearResetsAttr", {"\x0c"}, {"csi m 0,36", "control 0c"}},
    {"UnknownCodeDropped", {"\x16ZOK"}, {"text \"OK\""}},
    {"AnsiPassesThrough", {"\x1b[1mA\r"}, {"csi m 1", "text \"A\"", "control 0d"}},
    {"CodeInsideAnsiSequence", {"\x1b[2\x16\x03;3H"}, {"csi A 1", "csi H 2,3"}},
};

Trace Parse(const std::vector<std::string>& chunks) {
  test_support::RecordingSink sink;
  AnsiParser ansi(&sink);
  // Both parsers share one sink, so events keep stream order: a code inside an unfinished CSI is
  // reported first, and the CSI then completes.
  AvatarParser avatar(&sink, &ansi);
  for (const std::string& c : chunks) avatar.Feed(c);
  return sink.trace;
}

TEST(AvatarParserTest, Traces) {
  for (const TraceCase& c : kCases) {
    EXPECT_EQ(Parse(c.chunks), c.expected) << c.name;
    EXPECT_EQ(Parse(test_support::OneBytePerChunk(c.chunks)), c.expected)
        << c.name << " (byte by byte)";
  }
}

}  // namespace
}  // namespace kit
