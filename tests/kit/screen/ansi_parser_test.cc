/*
 * Feeds byte chunks to the ANSI parser and compares the events it reports, recorded as text lines,
 * with an expected trace. Each case runs twice, once with its own chunks and once byte by byte, so
 * parser state has to survive between Feed calls. A separate test covers how defaults and minimums
 * apply to CSI parameters.
 */
#include "kit/screen/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/screen/recording_sink.h"

namespace kit {
namespace {

using Trace = std::vector<std::string>;

struct TraceCase {
  const char* name;
  std::vector<std::string> chunks;
  Trace expected;
};

// One parameter over the limit: the whole sequence is dropped, not cut to its first sixteen, and
// the X after it is text again.
const std::string k17Params = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17m";
const std::string k16Params = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m";

// Some literals are split, as in "\x1b" "7", because a hex escape takes every hex digit that
// follows it. A control inside a CSI is reported at once without ending the sequence: "1", CR,
// "2H" gives the control first, then H with 12.
const TraceCase kCases[] = {
    {"TextAndControls", {"AB\r\n"}, {"text \"AB\"", "control 0d", "control 0a"}},
    {"Cp437IsText", {"\xdb\xb2 \xff"}, {"text \"\xdb\xb2 \xff\""}},
    {"Cup", {"\x1b[3;4H"}, {"csi H 3,4"}},
    {"SplitMidSequence", {"\x1b", "[3", ";4", "H"}, {"csi H 3,4"}},
    {"LoneEscAtEndOfChunk", {"A\x1b", "[B"}, {"text \"A\"", "csi B"}},
    {"EmptyParams", {"\x1b[;5H\x1b[H\x1b[1;m"}, {"csi H ,5", "csi H", "csi m 1,"}},
    {"PrivateMarker", {"\x1b[?25h"}, {"csi ?h 25"}},
    {"Intermediate", {"\x1b[!p"}, {"csi !p"}},
    {"Escapes", {"\x1b" "7\x1b(B"}, {"esc 7", "esc (B"}},
    {"EscRestartsSequence", {"\x1b[3\x1b[5A"}, {"csi A 5"}},
    {"CanCancels", {"\x1b[3\x18" "A"}, {"text \"A\""}},
    {"SubCancels", {"\x1b[3;\x1a" "B"}, {"text \"B\""}},
    {"CanCancelsEscape", {"\x1b(\x18" "C"}, {"text \"C\""}},
    {"ControlInsideCsiIsExecuted", {"\x1b[1\r2H"}, {"control 0d", "csi H 12"}},
    {"DelIgnoredInsideCsi", {"\x1b[1\x7f" "A\x7f"}, {"csi A 1", "control 7f"}},
    {"SixteenParamsKept", {k16Params},
     {"csi m 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}},
    {"SeventeenParamsDiscarded", {k17Params, "X"}, {"text \"X\""}},
    {"FiveDigitsKept", {"\x1b[12345m"}, {"csi m 12345"}},
    {"SixDigitsDiscarded", {"\x1b[123", "456mX"}, {"text \"X\""}},
    {"SubParamsDiscarded", {"\x1b[38:5:1mZ"}, {"text \"Z\""}},
    {"ParamAfterIntermediateDiscarded", {"\x1b[ 1mQ"}, {"text \"Q\""}},
    {"MisplacedMarkerDiscarded", {"\x1b[1?hQ"}, {"text \"Q\""}},
    {"TooManyIntermediatesDiscarded", {"\x1b[!!!pQ"}, {"text \"Q\""}},
    {"EscapeIntermediatesCapped", {"\x1b(((" "7Q"}, {"text \"Q\""}},
    {"HighByteEndsSequence", {"\x1b[3\xb2"}, {"text \"\xb2\""}},
};

Trace Parse(const std::vector<std::string>& chunks) {
  test_support::RecordingSink sink;
  AnsiParser parser(&sink);
  for (const std::string& c : chunks) parser.Feed(c);
  return sink.trace;
}

TEST(AnsiParserTest, Traces) {
  for (const TraceCase& c : kCases) {
    EXPECT_EQ(Parse(c.chunks), c.expected) << c.name;
    EXPECT_EQ(Parse(test_support::OneBytePerChunk(c.chunks)), c.expected)
        << c.name << " (byte by byte)";
  }
}

TEST(AnsiParserTest, ParamReadsDefaultAndMinimum) {
  CsiParams p;
  p.count = 2;
  // -1 marks a parameter left empty. With count at 2, index 5 was not given, so it takes its
  // default of 3.
  p.values = {0, -1};
  EXPECT_EQ(p.Param(0, 1, 1), 1);  // 0 means 1 for cursor moves
  EXPECT_EQ(p.Param(0, 0, 0), 0);
  EXPECT_EQ(p.Param(1, 7, 1), 7);  // empty
  EXPECT_EQ(p.Param(5, 3, 1), 3);  // not given
}

}  // namespace
}  // namespace kit
