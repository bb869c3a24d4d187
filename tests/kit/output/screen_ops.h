// Screen operations for the encoder tests: the same list is sent through an
// encoder and applied directly to a plain reference screen, and the two
// screens must agree. Random lists, and short named ones for the cases.
#ifndef ZBX_TESTS_KIT_OUTPUT_SCREEN_OPS_H_
#define ZBX_TESTS_KIT_OUTPUT_SCREEN_OPS_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kit/output/encoder.h"
#include "kit/screen/screen_model.h"

namespace test_support {

struct ScreenOp {
  // kRaw bytes are printable, CR or LF unless RandomOps was asked for art,
  // so the reference reads them as text; kFile bytes are a screen file that
  // may go through the frame (Encoder::BeginFile), read like kRaw; kFlush
  // changes nothing on the screen.
  enum class Kind { kAttr, kMove, kRepeat, kText, kClear, kRaw, kFile, kFlush };
  Kind kind = Kind::kText;
  int a = 0, b = 0;  // attr; row, col; char, count
  std::string text;
};

inline ScreenOp Attr(int a) { return {ScreenOp::Kind::kAttr, a, 0, {}}; }
inline ScreenOp Move(int row, int col) {
  return {ScreenOp::Kind::kMove, row, col, {}};
}
inline ScreenOp Spaces(int n) { return {ScreenOp::Kind::kRepeat, ' ', n, {}}; }
inline ScreenOp Text(std::string t) {
  return {ScreenOp::Kind::kText, 0, 0, std::move(t)};
}
inline ScreenOp Raw(std::string t) {
  return {ScreenOp::Kind::kRaw, 0, 0, std::move(t)};
}
inline ScreenOp File(std::string t) {
  return {ScreenOp::Kind::kFile, 0, 0, std::move(t)};
}
inline ScreenOp Clear() { return {ScreenOp::Kind::kClear, 0, 0, {}}; }
inline ScreenOp Flush() { return {ScreenOp::Kind::kFlush, 0, 0, {}}; }

// A screen file's worth of ANSI art: colours and reverse video, absolute
// and relative moves, CHA and VPA, CR LF, a clear now and then.
template <typename Pick>
std::string RandomArt(Pick& pick) {
  std::string art;
  for (int k = pick(1, 8); k > 0; --k) {
    switch (pick(0, 7)) {
      case 0: art += "\x1b[" + std::to_string(pick(0, 1)) + ";3" +
                     std::to_string(pick(0, 7)) + ";4" +
                     std::to_string(pick(0, 7)) + "m"; break;
      case 1: art += "\x1b[" + std::to_string(pick(1, 24)) + ";" +
                     std::to_string(pick(1, 80)) + "H"; break;
      case 2: art += "\x1b[" + std::to_string(pick(1, 5)) + "C"; break;
      case 3: art += "\r\n"; break;
      case 4: if (pick(0, 3) == 0) art += "\x1b[2J"; break;
      case 5:
        switch (pick(0, 3)) {
          case 0: art += "\x1b[" + std::to_string(pick(1, 80)) + "G"; break;
          case 1: art += "\x1b[" + std::to_string(pick(1, 24)) + "d"; break;
          case 2: art += "\x1b[7m"; break;
          default: art += "\x1b[27m"; break;
        }
        break;
      default:
        for (int j = pick(1, 12); j > 0; --j) {
          art += static_cast<char>(pick(0, 2) ? pick(0x20, 0x7E)
                                              : pick(0xB0, 0xDF));
        }
    }
  }
  return art;
}

// Text holds printable ASCII and CP437 bytes, with CR, LF and BS now and
// then; moves go everywhere, corners and column 80 included. With `art`,
// screen files of ANSI art come between the drawing.
inline std::vector<ScreenOp> RandomOps(std::uint32_t seed, int n,
                                       bool art = false) {
  std::mt19937 rnd(seed);
  auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rnd);
  };
  auto printable = [&]() -> char {
    return static_cast<char>(pick(0, 3) == 0 ? pick(0x80, 0xFF)
                                             : pick(0x20, 0x7E));
  };
  auto printable_text = [&](int max_len) {
    std::string t;
    for (int k = pick(0, max_len); k > 0; --k) t += printable();
    return t;
  };
  std::vector<ScreenOp> ops;
  for (int i = 0; i < n; ++i) {
    ScreenOp op;
    switch (pick(0, 13)) {
      case 11: case 12: {
        // A bar: spaces in a colour, a move back into them and text in
        // pieces with colour changes, as the profile screen paints; now
        // and then reaching column 80, moving off the row or out of the
        // run, or with a line break in the text.
        const int row = pick(1, 25);
        const int col = pick(1, 79);
        const int count = pick(0, 5) == 0 ? 81 - col : pick(1, 81 - col);
        ops.push_back(Move(row, col));
        ops.push_back(Attr(pick(0, 255)));
        ops.push_back(Spaces(count));
        if (pick(0, 6) == 0) ops.push_back(Flush());
        int at = col + pick(0, count);
        ops.push_back(pick(0, 6) == 0 ? Move(pick(1, 25), pick(1, 80))
                                      : Move(row, at));
        for (int k = pick(0, 3); k > 0; --k) {
          std::string t = printable_text(count / 2 + 2);
          if (pick(0, 8) == 0) t += pick(0, 1) ? "\r" : "\n";
          ops.push_back(Text(t));
          at += static_cast<int>(t.size());
          if (pick(0, 1)) ops.push_back(Attr(pick(0, 255)));
          // Skipping ahead over a few cells, or back over written ones.
          if (pick(0, 2) == 0) ops.push_back(Move(row, at + pick(-2, 4)));
        }
        op = pick(0, 5) == 0 ? Raw(printable_text(5))
             : pick(0, 3) == 0 ? Flush()
                               : Move(row + 1, col);
        break;
      }
      case 13:
        op = pick(0, 1)  ? Flush()
             : art       ? (pick(0, 1) ? Raw(RandomArt(pick))
                                       : File(RandomArt(pick)))
                         : Raw(printable_text(6));
        break;
      case 0: case 1:
        op.kind = ScreenOp::Kind::kAttr;
        op.a = pick(0, 255);
        break;
      case 2: case 3: case 4:
        op.kind = ScreenOp::Kind::kMove;
        op.a = pick(0, 4) == 0 ? pick(1, 2) * 12 + 1 : pick(1, 25);
        op.b = pick(0, 4) == 0 ? (pick(0, 1) ? 80 : 1) : pick(1, 80);
        break;
      case 5: case 6:
        op.kind = ScreenOp::Kind::kRepeat;
        op.a = static_cast<std::uint8_t>(printable());
        op.b = pick(0, 5) == 0 ? pick(80, 300) : pick(0, 50);
        break;
      case 7: case 8:
        for (int k = pick(0, 30); k > 0; --k) {
          const int r = pick(0, 19);
          op.text += r == 0 ? '\r' : r == 1 ? '\n' : r == 2 ? '\b' : printable();
        }
        break;
      case 9:
        if (pick(0, 1) == 0) {
          // Text that ends exactly in column 80, then a nearby move: the
          // case where terminals and the model part ways.
          const int k = pick(1, 4);
          ops.push_back({ScreenOp::Kind::kMove, pick(1, 25), 81 - k, {}});
          op.text = std::string(k, printable());
          ops.push_back(op);
          op.kind = ScreenOp::Kind::kMove;
          op.a = pick(1, 25);
          op.b = pick(1, 3);
          op.text.clear();
          break;
        }
        [[fallthrough]];
      default:
        op.kind = pick(0, 3) == 0 ? ScreenOp::Kind::kClear
                                  : ScreenOp::Kind::kAttr;
        op.a = pick(0, 255);
        break;
    }
    ops.push_back(op);
  }
  return ops;
}

// One operation through the encoder.
inline void EncodeOne(kit::Encoder* e, const ScreenOp& op, std::string* out) {
  switch (op.kind) {
    case ScreenOp::Kind::kAttr:
      e->SetAttr(static_cast<std::uint8_t>(op.a), out);
      break;
    case ScreenOp::Kind::kMove: e->MoveTo(op.a, op.b, out); break;
    case ScreenOp::Kind::kRepeat:
      e->Repeat(static_cast<std::uint8_t>(op.a), op.b, out);
      break;
    case ScreenOp::Kind::kText: e->Text(op.text, out); break;
    case ScreenOp::Kind::kClear: e->ClearScreen(out); break;
    case ScreenOp::Kind::kRaw: e->Raw(op.text, out); break;
    case ScreenOp::Kind::kFile: {
      // In pieces of up to 5 bytes, never cut inside a sequence, as
      // od_send_file sends a file.
      std::string plan;
      e->BeginFile(op.text, /*may_frame=*/true, out, &plan);
      for (std::size_t pos = 0; pos < plan.size();) {
        std::size_t end = std::min(plan.size(), pos + 5);
        e->SentFile(std::string_view(plan).substr(pos, end - pos));
        while (e->InSequence() && end < plan.size()) {
          e->SentFile(std::string_view(plan).substr(end++, 1));
        }
        out->append(plan, pos, end - pos);
        pos = end;
      }
      e->EndFile();
      break;
    }
    case ScreenOp::Kind::kFlush: e->Flush(out); break;
  }
}

// The encoder's bytes for `ops`, ending with a Flush.
inline std::string Encode(kit::Encoder* e, const std::vector<ScreenOp>& ops) {
  std::string out;
  for (const ScreenOp& op : ops) EncodeOne(e, op, &out);
  e->Flush(&out);
  return out;
}

// The operations drawn one by one, as plainly as the terminal language
// allows: every move absolute, a colour set in full before the text that
// follows it, every repeat as its characters, raw bytes as they are (their
// colour then stays until the next one is set). Fed to a screen model, it
// is what the caller should end up seeing.
inline std::string NaiveStream(const std::vector<ScreenOp>& ops, bool avatar) {
  std::string out;
  int attr = 0x07;
  bool pending = true;
  auto colour = [&] {
    if (!pending) return;
    pending = false;
    if (avatar) {
      out += {'\x16', '\x01', static_cast<char>(attr & 0x7F)};
      if (attr & 0x80) out += {'\x16', '\x02'};
      return;
    }
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    out += "\x1b[0";
    if (attr & 0x08) out += ";1";
    if (attr & 0x80) out += ";5";
    out += ";3" + std::to_string(kAnsi[attr & 7]) + ";4" +
           std::to_string(kAnsi[(attr >> 4) & 7]) + "m";
  };
  for (const ScreenOp& op : ops) {
    switch (op.kind) {
      case ScreenOp::Kind::kAttr:
        attr = op.a;
        pending = true;
        break;
      case ScreenOp::Kind::kMove: {
        const int r = std::min(op.a, kit::kScreenRows);
        const int c = std::min(op.b, kit::kScreenCols);
        if (avatar) {
          out += {'\x16', '\x08', static_cast<char>(r), static_cast<char>(c)};
        } else {
          out += "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H";
        }
        break;
      }
      case ScreenOp::Kind::kRepeat:
        colour();
        if (op.b > 0) out.append(op.b, static_cast<char>(op.a));
        break;
      case ScreenOp::Kind::kText: colour(); out += op.text; break;
      case ScreenOp::Kind::kClear:
        colour();
        out += '\f';
        if (avatar) attr = 0x03;
        break;
      case ScreenOp::Kind::kRaw:
      case ScreenOp::Kind::kFile:
        colour();
        out += op.text;
        break;
      case ScreenOp::Kind::kFlush: break;
    }
  }
  return out;
}

// What the operations mean on a DOS-console-like screen, written out
// directly: immediate wrap at column 80, scroll at the bottom, form feed
// clears in the current colour (AVATAR: colour 3 first).
class ReferenceScreen {
 public:
  explicit ReferenceScreen(bool avatar) : avatar_(avatar) {}

  void Apply(const std::vector<ScreenOp>& ops) {
    for (const ScreenOp& op : ops) {
      switch (op.kind) {
        case ScreenOp::Kind::kAttr:
          attr_ = static_cast<std::uint8_t>(op.a);
          break;
        case ScreenOp::Kind::kMove:
          row_ = std::min(op.a, kit::kScreenRows) - 1;
          col_ = std::min(op.b, kit::kScreenCols) - 1;
          break;
        case ScreenOp::Kind::kRepeat:
          for (int k = 0; k < op.b; ++k) Put(static_cast<std::uint8_t>(op.a));
          break;
        case ScreenOp::Kind::kText:
        case ScreenOp::Kind::kRaw:
        case ScreenOp::Kind::kFile:
          for (char c : op.text) Byte(static_cast<std::uint8_t>(c));
          break;
        case ScreenOp::Kind::kFlush:
          break;
        case ScreenOp::Kind::kClear:
          if (avatar_) attr_ = 0x03;
          for (auto& r : cells_) r.fill(kit::Cell{' ', attr_});
          row_ = col_ = 0;
          break;
      }
    }
  }

  const kit::Cell& At(int r, int c) const { return cells_[r][c]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  std::uint8_t attr() const { return attr_; }

 private:
  void Byte(std::uint8_t b) {
    if (b == '\r') col_ = 0;
    else if (b == '\n') Down();
    else if (b == '\b') col_ = std::max(col_ - 1, 0);
    else Put(b);
  }
  void Put(std::uint8_t b) {
    cells_[row_][col_] = kit::Cell{b, attr_};
    if (++col_ == kit::kScreenCols) {
      col_ = 0;
      Down();
    }
  }
  void Down() {
    if (row_ + 1 < kit::kScreenRows) {
      ++row_;
      return;
    }
    for (int r = 0; r + 1 < kit::kScreenRows; ++r) cells_[r] = cells_[r + 1];
    cells_.back().fill(kit::Cell{' ', attr_});
  }

  bool avatar_;
  std::array<std::array<kit::Cell, kit::kScreenCols>, kit::kScreenRows> cells_{};
  int row_ = 0, col_ = 0;
  std::uint8_t attr_ = 0x07;
};

}  // namespace test_support

#endif  // ZBX_TESTS_KIT_OUTPUT_SCREEN_OPS_H_
