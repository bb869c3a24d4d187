// Fuzz target for the frame encoder, built with the other fuzz targets
// (CMakeLists.txt here).
//
// The first byte picks ANSI or AVATAR, and ECH, CHA and REP; the rest is read as drawing calls,
// clears, screen files and flushes. After every flush past the first clear
// the terminal's screen must be the frame, cell for cell and cursor; at the
// end it must be the screen the same calls sent one by one in full make,
// and the terminal's screen must have parsed each byte sent exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/output/encoder.h"
#include "kit/screen/screen_model.h"
#include "tests/kit/output/screen_ops.h"

namespace {

using test_support::ScreenOp;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : d_(data), n_(size) {}
  bool more() const { return i_ < n_; }
  int Next() { return i_ < n_ ? d_[i_++] : 0; }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t i_ = 0;
};

// Text the screen model and the frame read alike: printable bytes, CR, LF,
// BS, TAB, BEL, and whole SGR sequences.
std::string TextFrom(Reader* r) {
  std::string t;
  for (int k = r->Next() % 24; k > 0; --k) {
    const int b = r->Next();
    switch (b % 16) {
      case 0:
        t += '\r';
        break;
      case 1:
        t += '\n';
        break;
      case 2:
        t += '\b';
        break;
      case 3:
        t += '\t';
        break;
      case 4:
        t += '\a';
        break;
      case 5:
        t += "\x1b[" + std::to_string(b % 2) + ";3" +
             std::to_string(b / 16 % 8) + "m";
        break;
      default:
        t += static_cast<char>(b < 0x20 ? b + 0x20 : b == 0x7F ? 'x' : b);
    }
  }
  return t;
}

std::vector<ScreenOp> OpsFrom(Reader* r) {
  std::vector<ScreenOp> ops;
  while (r->more()) {
    switch (r->Next() % 8) {
      case 0:
        ops.push_back(test_support::Attr(r->Next()));
        break;
      case 1: {
        const int row = 1 + r->Next() % 25;
        ops.push_back(test_support::Move(row, 1 + r->Next() % 80));
        break;
      }
      case 2: {
        const int ch = 0x20 + r->Next() % 0x5F;
        ops.push_back({ScreenOp::Kind::kRepeat, ch, r->Next() % 120, {}});
        break;
      }
      case 3:
        ops.push_back(test_support::Text(TextFrom(r)));
        break;
      case 4:
        ops.push_back(test_support::Clear());
        break;
      case 5: {
        std::string raw = TextFrom(r);
        if (r->Next() % 2)
          raw += "\x1b[" + std::to_string(1 + r->Next() % 25) + "H";
        // A screen file now and then, which may go through the frame.
        ops.push_back(r->Next() % 2 ? test_support::Raw(raw)
                                    : test_support::File(raw));
        break;
      }
      default:
        ops.push_back(test_support::Flush());
        break;
    }
  }
  return ops;
}

void ExpectFrameShown(const kit::Encoder& e) {
  const kit::ScreenModel& a = e.shown();
  const kit::ScreenModel& b = e.wanted();
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      if (a.At(r, c) != b.At(r, c)) std::abort();
    }
  }
  if (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const bool avatar = data[0] & 1;
  Reader reader(data + 1, size - 1);
  const std::vector<ScreenOp> ops = OpsFrom(&reader);
  kit::Encoder e(avatar ? kit::TermKind::kAvatar : kit::TermKind::kAnsi);
  e.UseEcmaExtras(data[0] & 2);
  std::string out;
  bool cleared = false;
  for (const ScreenOp& op : ops) {
    test_support::EncodeOne(&e, op, &out);
    cleared = cleared || op.kind == ScreenOp::Kind::kClear;
    if (cleared && op.kind == ScreenOp::Kind::kFlush) ExpectFrameShown(e);
  }
  e.Flush(&out);
  kit::ScreenModel want;
  want.SetAvatar(avatar);
  want.Feed(test_support::NaiveStream(ops, avatar));
  for (int r = 0; r < kit::kScreenRows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      if (e.shown().At(r, c) != want.At(r, c)) std::abort();
    }
  }
  if (e.shown().cursor_row() != want.cursor_row() ||
      e.shown().cursor_col() != want.cursor_col()) {
    std::abort();
  }
  // Every byte sent is parsed once, by the caller's screen; the frame is
  // drawn without a parser.
  if (e.shown().parsed_bytes() != out.size() ||
      e.wanted().parsed_bytes() != 0) {
    std::abort();
  }
  return 0;
}
