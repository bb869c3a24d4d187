#include "kit/output/utf8_codec.h"
#include "kit/output/probe_reply.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/screen/cp437.h"

namespace kit {
namespace {

using namespace std::string_literals;

const std::string kFullBlock = "\xE2\x96\x88";  // U+2588, CP437 0xDB
const std::string kEAcute = "\xC3\xA9";         // U+00E9, CP437 0x82
const std::string kClearHome = "\x1b[2J\x1b[H";

// A new filter for each call keeps an unfinished sequence from leaking into the next case.
std::string Out(TermKind kind, const std::string& cp437) {
  Utf8Output filter(kind);
  std::string out;
  filter.Convert(cp437, &out);
  return out;
}

std::string In(const std::string& utf8) {
  Utf8Input filter;
  std::string out;
  filter.Convert(utf8, &out);
  return out;
}

TEST(Utf8OutputTest, GlyphsBecomeUtf8AndControlsStay) {
  // AVATAR arguments are numbers that may look like glyphs or controls: in the goto, 0x0C is a
  // row, not a form feed, and 0x82 a column, not an accented letter. A repeat carries a single
  // byte, so a glyph that needs three in UTF-8 has to be written out count times.
  const struct {
    const char* name;
    TermKind kind;
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"text and CSI untouched", TermKind::kAnsi, "\x1b[1;33mHi\r\n\b\a",
       "\x1b[1;33mHi\r\n\b\a"},
      {"art", TermKind::kAnsi, "\xDB\x82", kFullBlock + kEAcute},
      {"ANSI form feed clears and homes", TermKind::kAnsi, "a\fb",
       "a" + kClearHome + "b"},
      {"plain form feed stays", TermKind::kPlain, "\f\xDB", "\f" + kFullBlock},
      {"AVATAR form feed stays", TermKind::kAvatar, "\f", "\f"},
      {"AVATAR colour keeps its raw byte", TermKind::kAvatar,
       "\x16\x01\x8F\xDB", "\x16\x01\x8F" + kFullBlock},
      {"AVATAR goto keeps row and column", TermKind::kAvatar,
       "\x16\x08\x0C\x82x", "\x16\x08\x0C\x82x"},
      {"AVATAR repeat of ASCII stays", TermKind::kAvatar, "\x19-\x85",
       "\x19-\x85"},
      {"AVATAR repeat of a glyph is written out", TermKind::kAvatar,
       "\x19\xDB\x03\x82", kFullBlock + kFullBlock + kFullBlock + kEAcute},
      {"AVATAR codes mean nothing to ANSI", TermKind::kAnsi, "\x19\xDB\x02",
       "\x19" + kFullBlock + "\x02"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Out(c.kind, c.cp437), c.utf8) << c.name;
    // Any chunking gives the same bytes.
    Utf8Output filter(c.kind);
    std::string bytewise;
    // This cuts every code at every point: after ^V ^A has gone in, a lone 0x8F must still be
    // taken as a colour.
    for (char ch : c.cp437) filter.Convert(std::string(1, ch), &bytewise);
    EXPECT_EQ(bytewise, c.utf8) << c.name << ", byte by byte";
  }
}

// Every CP437 glyph the door can send comes back as the same byte when the
// caller's terminal echoes or types it.
TEST(Utf8CodecTest, EveryHighByteRoundTrips) {
  // The counter is an int because an unsigned byte would wrap from 0xFF to 0 and never end the
  // loop.
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string cp437(1, static_cast<char>(b));
    const std::string utf8 = Out(TermKind::kAnsi, cp437);
    EXPECT_EQ(In(utf8), cp437) << "byte " << b;
  }
}

TEST(Utf8InputTest, TypedUtf8BecomesCp437OrIsDropped) {
  // A broken sequence is dropped, but the byte that breaks it is read afresh, so the A after a
  // lone 0xC3 survives. Some literals are split because a following b or A would be read as
  // another hex digit of the escape.
  const struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"ASCII and controls", "ab\r\x1b[D\x7f", "ab\r\x1b[D\x7f"},
      {"accented", "caf" + kEAcute, "caf\x82"},
      {"no CP437 form", "a\xE2\x82\xAC" "b", "ab"},        // euro sign
      {"glyph of a control position", "\xE2\x98\xBA!", "!"},  // U+263A
      {"four-byte character", "\xF0\x9F\x98\x80x", "x"},
      {"overlong", "\xC0\xAF\xE0\x80\xAFx", "x"},
      {"cut short by ASCII", "\xC3" "A", "A"},
      {"cut short by a new lead", "\xE2\x96" + kEAcute, "\x82"},
      {"stray continuation", "\x80\xBF" "z", "z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(In(c.utf8), c.cp437) << c.name;
    Utf8Input filter;
    std::string bytewise;
    for (char ch : c.utf8) filter.Convert(std::string(1, ch), &bytewise);
    EXPECT_EQ(bytewise, c.cp437) << c.name << ", byte by byte";
  }
}

TEST(CharsetProbeTest, ReplyIsFoundAmongTypedKeys) {
  const struct {
    std::string input;
    ProbeReply reply;
    std::string rest;
  } cases[] = {
      {"\x1b[5;2R", ProbeReply::kUtf8, ""},
      {"ab\x1b[12;3Rcd", ProbeReply::kCp437, "abcd"},
      {"\x1b[1;1R", ProbeReply::kCp437, ""},
      {"\x1b[C\x1b[24;2R", ProbeReply::kUtf8, "\x1b[C"},  // an arrow first
      {"\x1b[5;2", ProbeReply::kNone, "\x1b[5;2"},        // not all there
      {"\x1b[2R", ProbeReply::kNone, "\x1b[2R"},          // no column
      {"\x1b[;2R", ProbeReply::kNone, "\x1b[;2R"},        // no row
      {"x", ProbeReply::kNone, "x"},
      {"\x1b\x1b[3;2R", ProbeReply::kUtf8, "\x1b"},       // a lone Esc key
  };
  for (const auto& c : cases) {
    for (std::size_t step : {c.input.size(), std::size_t{1}}) {
      ProbeReader reader;
      std::string rest;
      for (std::size_t i = 0; i < c.input.size(); i += step) {
        reader.Feed(std::string_view(c.input).substr(i, step), &rest);
      }
      reader.Finish(&rest);
      EXPECT_EQ(reader.cursor_report(), c.reply) << c.input << " by " << step;
      EXPECT_EQ(rest, c.rest) << c.input << " by " << step;
    }
  }
  // The probe's own character is one column on a UTF-8 terminal and two on
  // a CP437 one, and the clean-up covers both.
  const std::string probe(CharsetProbeBytes());
  EXPECT_EQ(probe.substr(0, 3), "\r" + kEAcute);
  EXPECT_EQ(std::string(CharsetProbeCleanup()), "\r  \r");
  EXPECT_EQ(ProbeRequest(true, false), probe);
  EXPECT_EQ(ProbeRequest(true, true), "\r" + kEAcute + "\x1b[c\x1b[6n");
  EXPECT_EQ(ProbeRequest(false, true), "\x1b[c\x1b[6n");
}

// The device-attributes answer: CTerm and the xterm family (VT220 class
// and up) have ECH, CHA and REP; a VT100-class or ANSI.SYS-level answer,
// or none, does not.
TEST(CharsetProbeTest, DeviceAttributesAnswer) {
  const struct {
    std::string input;
    DeviceAnswer answer;
    bool extras;
  } cases[] = {
      {"\x1b[=67;84;101;114;109;1;318c\x1b[3;3R", DeviceAnswer::kCterm, true},
      {"\x1b[=67;84;101;114;109;13c\x1b[3;3R", DeviceAnswer::kCterm, true},
      {"\x1b[=67;84;101;114;109c\x1b[3;3R", DeviceAnswer::kCterm, true},
      {"\x1b[?64;1;2;6;9;15;18;21;22c\x1b[3;2R", DeviceAnswer::kXterm, true},
      {"\x1b[?65;1;9c\x1b[3;2R", DeviceAnswer::kXterm, true},  // VTE
      // VT100 class: tmux's REP repeats only ASCII, screen has none
      {"\x1b[?1;2c\x1b[3;2R", DeviceAnswer::kOther, false},
      {"\x1b[?6c\x1b[3;2R", DeviceAnswer::kOther, false},  // Linux console
      {"\x1b[0c\x1b[3;3R", DeviceAnswer::kOther, false},
      {"\x1b[=67;84;101c\x1b[3;3R", DeviceAnswer::kOther, false},
      {"\x1b[3;3R", DeviceAnswer::kNone, false},  // ANSI.SYS: no answer
  };
  for (const auto& c : cases) {
    ProbeReader reader;
    std::string rest;
    reader.Feed(c.input, &rest);
    reader.Finish(&rest);
    EXPECT_EQ(reader.device(), c.answer) << c.input;
    EXPECT_EQ(reader.HasExtras(), c.extras) << c.input;
    EXPECT_NE(reader.cursor_report(), ProbeReply::kNone) << c.input;
  }
}

// A flood: what is kept stays within the caps, however much comes, and a
// report after it is still found.
TEST(CharsetProbeTest, AFloodIsCappedAndTheReportStillFound) {
  ProbeReader reader;
  std::string rest;
  const std::string junk(4096, 'k');
  const std::string escapes = "\x1b[" + std::string(100, '1');  // too long
  for (int i = 0; i < 2000; ++i) {
    reader.Feed(i % 2 ? junk : escapes, &rest);
    ASSERT_LE(rest.size(), kMaxProbeKeys);
  }
  reader.Feed("\x1b[9;2R", &rest);
  reader.Finish(&rest);
  EXPECT_EQ(reader.cursor_report(), ProbeReply::kUtf8);
  EXPECT_EQ(rest.size(), kMaxProbeKeys);
}

}  // namespace
}  // namespace kit
