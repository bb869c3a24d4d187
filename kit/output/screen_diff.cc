#include "kit/output/screen_diff.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "kit/screen/attr_table.h"

namespace kit {
namespace {

constexpr int kCells = kScreenRows * kScreenCols;
constexpr int kNone = kCells;      // no cell left to write
constexpr int kLast = kCells - 1;  // bottom-right: writing it scrolls
constexpr int kEnd = kCells + 1;   // the final cursor placement
constexpr int kMinAvatarRun = 4;   // ^Y is three bytes
// Past this many pieces the reading order stands: weighing orders costs
// more time than the bytes are worth.
constexpr std::size_t kMaxReorder = 160;
constexpr int kMaxShuffledStarts = 80;
constexpr int kShuffledStarts = 24;
constexpr int kMaxMovedRun = 6;  // pieces moved at once in the search
constexpr long kSearchBudget = 2'000'000;
constexpr std::size_t kMaxColourOrders = 4;  // colours: 24 orders

enum class Op : std::uint8_t {
  kStart, kJump, kWrite, kRepeat, kEraseJump, kWriteRep, kEchJump
};

// One state of the search: the cursor at `pos`, every cell before it that
// had to change written, the terminal in colour `attr`.
struct Entry {
  int pos;
  int attr;
  CursorKnown known;
  int cost;
  int prev;  // the entry this one was reached from; -1 for the start
  Op op;
  int count;  // kRepeat, kWriteRep, kEchJump: cells written
  int next;   // the next entry at the same position
};

int RowOf(int p) { return p / kScreenCols; }
int ColOf(int p) { return p % kScreenCols; }

class Planner {
 public:
  Planner(TermKind kind, const TermSide& have, const ScreenModel& want)
      : kind_(kind), have_(have), want_(want) {
    end_ = want.cursor_row() * kScreenCols + want.cursor_col();
    end_may_pend_ = want.wrapped_at_last_column();
    max_gap_ = kind == TermKind::kAnsi ? 8 : 4;  // the dearest move
    prune_ = kind == TermKind::kAnsi ? 14 : 5;   // the dearest colour change
    Prepare();
  }

  DiffEnd Run(std::string* out) {
    Start();
    for (int p = 0; p < kCells; ++p) {
      if (head_[p] < 0) continue;
      // A pending wrap can be made exact where it is, by an absolute move:
      // then erase and repeat are open to it too.
      for (int i = head_[p]; i >= 0; i = entries_[i].next) {
        // A copy, because Add may grow entries_ and move its elements. A new exact entry goes in
        // at the head of the list, so this loop does not meet it.
        const Entry e = entries_[i];
        if (e.known != CursorKnown::kPendingWrap) continue;
        Add(p, e.attr, CursorKnown::kYes,
            e.cost + Move(p, CursorKnown::kPendingWrap, p), i, Op::kJump);
      }
      int best = INT32_MAX;
      for (int i = head_[p]; i >= 0; i = entries_[i].next) {
        best = std::min(best, entries_[i].cost);
      }
      for (int i = head_[p]; i >= 0; i = entries_[i].next) {
        const Entry& e = entries_[i];
        // A dear entry is dropped once the cheapest one could copy its colour and position for
        // less. With best 20 on ANSI, an exact cursor is kept up to 20 + 14 + 8 = 42 and a pending
        // wrap up to 34.
        const int slack = e.known == CursorKnown::kYes ? max_gap_ : 0;
        if (e.cost > best + prune_ + slack) continue;  // can never win
        Expand(i);
      }
    }
    return Emit(out);
  }

 private:
  const Cell& Want(int p) const { return want_.At(RowOf(p), ColOf(p)); }

  void Prepare() {
    // The bottom-right cell only by erasing it, which does not scroll.
    const bool last_erasable = BottomRightErasable(kind_, Want(kLast));
    for (int p = 0; p < kCells; ++p) {
      must_[p] =
          (p != kLast || last_erasable) &&
          (!have_.cells_trusted ||
           have_.screen->At(RowOf(p), ColOf(p)) != Want(p));
    }
    next_must_[kCells] = kNone;
    for (int p = kCells - 1; p >= 0; --p) {
      next_must_[p] = must_[p] ? p : next_must_[p + 1];
    }
    for (int r = 0; r < kScreenRows; ++r) {
      const Cell& last = want_.At(r, kScreenCols - 1);
      const bool clean =
          kind_ == TermKind::kAvatar || (last.attr & (kBright | kBlink)) == 0;
      int c = kScreenCols;
      while (clean && c > 0 && want_.At(r, c - 1).ch == ' ' &&
             want_.At(r, c - 1).attr == last.attr) {
        --c;
      }
      blank_from_[r] = c;
      // Blanks ECH can make: one colour without bright or blink, short of
      // the row's end (EL does that).
      for (int k = kScreenCols - 1; k >= 0; --k) {
        const int p = r * kScreenCols + k;
        const Cell& w = want_.At(r, k);
        const bool erasable = w.ch == ' ' && (w.attr & (kBright | kBlink)) == 0;
        if (!erasable) {
          blanks_[p] = 0;
        } else if (k + 1 < kScreenCols && want_.At(r, k + 1) == w) {
          blanks_[p] = blanks_[p + 1] + 1;
        } else {
          blanks_[p] = 1;
        }
      }
      // Runs of one cell (character and colour) to the row's end, stopping
      // short of the bottom-right cell.
      const int row_end = r == kScreenRows - 1 ? kScreenCols - 1 : kScreenCols;
      for (int k = kScreenCols - 1; k >= 0; --k) {
        const int p = r * kScreenCols + k;
        if (k >= row_end) {
          run_[p] = 0;
        } else if (k + 1 < row_end && want_.At(r, k + 1) == want_.At(r, k)) {
          run_[p] = run_[p + 1] + 1;
        } else {
          run_[p] = 1;
        }
      }
    }
  }

  int Move(int from, CursorKnown known, int to) const {
    return MoveCost(kind_, RowOf(from), ColOf(from), known, RowOf(to),
                    ColOf(to), have_.extras);
  }

  // Keeps one entry for each position, colour and cursor state, and overwrites it in place when a
  // cheaper way turns up. That is sound because nothing has been expanded from it yet. For kEnd
  // only the cheapest entry counts, whatever its colour, and -1 means the new one lost.
  int Add(int pos, int attr, CursorKnown known, int cost, int prev, Op op,
          int count = 0) {
    if (pos == kEnd) {
      if (best_end_ >= 0 && entries_[best_end_].cost <= cost) return -1;
      entries_.push_back({pos, attr, known, cost, prev, op, count, -1});
      best_end_ = static_cast<int>(entries_.size()) - 1;
      return best_end_;
    }
    for (int i = head_[pos]; i >= 0; i = entries_[i].next) {
      Entry& e = entries_[i];
      if (e.attr != attr || e.known != known) continue;
      if (e.cost > cost) {
        e.cost = cost;
        e.prev = prev;
        e.op = op;
        e.count = count;
      }
      return i;
    }
    entries_.push_back({pos, attr, known, cost, prev, op, count, head_[pos]});
    head_[pos] = static_cast<int>(entries_.size()) - 1;
    return head_[pos];
  }

  // From entry `i` (at position `from`, cursor `known`) with `cost` so far
  // to the final cursor.
  void AddEnd(int i, int from, CursorKnown known, int attr, int cost, Op op) {
    // A pending wrap may stay only if the wanted screen ends in one too; otherwise a move is paid
    // for even to the same cell.
    const bool in_place =
        from == end_ && (known == CursorKnown::kYes ||
                         (known == CursorKnown::kPendingWrap && end_may_pend_));
    const int move = in_place ? 0 : Move(from, known, end_);
    Add(kEnd, attr, in_place ? known : CursorKnown::kYes, cost + move, i, op);
  }

  void AddEndFrom(int i, int from, int attr, int cost, Op op, int count) {
    const int move = from == end_ ? 0 : Move(from, CursorKnown::kYes, end_);
    Add(kEnd, attr, CursorKnown::kYes, cost + move, i, op, count);
  }

  void Start() {
    entries_.reserve(256);
    const int first = next_must_[0];
    const ScreenModel& s = *have_.screen;
    const int at = have_.cursor == CursorKnown::kNo
                       ? 0
                       : s.cursor_row() * kScreenCols + s.cursor_col();
    entries_.push_back(
        {at, have_.attr, have_.cursor, 0, -1, Op::kStart, 0, -1});
    if (first == kNone) {
      AddEnd(0, at, have_.cursor, have_.attr, 0, Op::kJump);
      // Writing the cells the cursor passes (a typed space) can beat
      // moving over them.
      if (have_.cursor != CursorKnown::kNo) head_[at] = 0;
    } else if (have_.cursor != CursorKnown::kNo && at <= first) {
      head_[at] = 0;
    } else {
      Add(first, have_.attr, CursorKnown::kYes, Move(at, have_.cursor, first),
          0, Op::kJump);
    }
  }

  void Expand(int i) {
    const Entry e = entries_[i];
    const int p = e.pos;
    const int row_end = (RowOf(p) + 1) * kScreenCols;
    const int next = next_must_[p];
    if (!must_[p]) {
      if (next == kNone) {
        AddEnd(i, p, e.known, e.attr, e.cost, Op::kJump);
      } else {
        Add(next, e.attr, CursorKnown::kYes, e.cost + Move(p, e.known, next), i,
            Op::kJump);
      }
      // Writing a few unchanged cells can be cheaper than moving over them.
      const int target = next == kNone ? end_ : next;
      if (p != kLast && target > p && target < row_end &&
          target - p <= max_gap_) {
        Write(i);
      }
    } else if (p != kLast) {
      Write(i);
    }
    if (e.known != CursorKnown::kYes || next >= row_end) return;
    if (kind_ == TermKind::kAvatar) Repeat(i);
    if (ColOf(p) >= blank_from_[RowOf(p)]) Erase(i);
    if (have_.extras) {
      WriteRepeat(i);
      EraseChars(i);
    }
  }

  // Where a stretch may end: at its full length, or where a stretch of
  // cells that must change inside it ends.
  bool StretchEnd(int pos, int n, int len) const {
    const int last = pos + n - 1;
    return n == len || (must_[last] && !must_[last + 1]);
  }

  // The cell, then REP for the same cell n more times; never into the
  // last two columns: terminals part ways on the wrap there (some wait
  // with it when REP leaves the cursor in column 80).
  void WriteRepeat(int i) {
    const Entry e = entries_[i];
    const int len = std::min(run_[e.pos],
                             kScreenCols - 2 - ColOf(e.pos));  // cells
    const int attr = Want(e.pos).attr;
    const int base = e.cost + AttrCost(kind_, e.attr, attr) + 1;
    for (int n = 4; n < len; ++n) {  // REP of 3 or fewer never pays
      if (!StretchEnd(e.pos, n + 1, len)) continue;
      Add(e.pos + n + 1, attr, CursorKnown::kYes, base + CsiCountCost(n), i,
          Op::kWriteRep, n);
    }
  }

  // ECH over blanks from here, then a move on to the next cell to write.
  void EraseChars(int i) {
    const Entry e = entries_[i];
    const int len = blanks_[e.pos];
    if (len < 2) return;
    const int attr = Want(e.pos).attr;
    const int base = e.cost + AttrCost(kind_, e.attr, attr);
    for (int n = 2; n <= len; ++n) {
      if (!StretchEnd(e.pos, n, len)) continue;
      const int cost = base + CsiCountCost(n);
      const int next = next_must_[e.pos + n];
      if (next == kNone) {
        AddEndFrom(i, e.pos, attr, cost, Op::kEchJump, n);
      } else {
        Add(next, attr, CursorKnown::kYes,
            cost + Move(e.pos, CursorKnown::kYes, next), i, Op::kEchJump, n);
      }
    }
  }

  // One byte for the character plus any colour change. Blanks also get their exact colour, since
  // cells are compared by both.
  void Write(int i) {
    const Entry e = entries_[i];
    const Cell& cell = Want(e.pos);
    const CursorKnown after = ColOf(e.pos) == kScreenCols - 1
                                  ? CursorKnown::kPendingWrap
                                  : CursorKnown::kYes;
    Add(e.pos + 1, cell.attr, after,
        e.cost + AttrCost(kind_, e.attr, cell.attr) + 1, i, Op::kWrite);
  }

  // ^Y over the run from here: to its end, or to the end of any stretch of
  // cells that must change inside it.
  void Repeat(int i) {
    const Entry e = entries_[i];
    const int len = run_[e.pos];
    if (len < kMinAvatarRun) return;
    const int attr = Want(e.pos).attr;
    const int cost = e.cost + AttrCost(kind_, e.attr, attr) + kAvatarRepeatCost;
    for (int n = kMinAvatarRun; n <= len; ++n) {
      const int last = e.pos + n - 1;
      // Every length costs the same, so only useful stops are tried. In a run of 10 whose first 6
      // cells must change, these are 6 and 10.
      if (n < len && !(must_[last] && !must_[last + 1])) continue;
      const CursorKnown after = ColOf(last) == kScreenCols - 1
                                    ? CursorKnown::kPendingWrap
                                    : CursorKnown::kYes;
      Add(e.pos + n, attr, after, cost, i, Op::kRepeat, n);
    }
  }

  // Erase to the end of the line, then on to the next cell to write.
  void Erase(int i) {
    const Entry e = entries_[i];
    const int row = RowOf(e.pos);
    const int attr = want_.At(row, kScreenCols - 1).attr;
    const int cost =
        e.cost + AttrCost(kind_, e.attr, attr) + EraseLineCost(kind_);
    // The erase makes the rest of this row right, so the search resumes at the first change from
    // the next row on.
    const int next =
        row + 1 < kScreenRows
            ? next_must_[static_cast<std::size_t>(row + 1) * kScreenCols]
            : kNone;
    if (next == kNone) {
      AddEnd(i, e.pos, CursorKnown::kYes, attr, cost, Op::kEraseJump);
    } else {
      Add(next, attr, CursorKnown::kYes,
          cost + Move(e.pos, CursorKnown::kYes, next), i, Op::kEraseJump);
    }
  }

  // What the shortest path does, in stretches the terminal paints without
  // a move and in one colour: the pieces may go out in any order, each cell
  // being in one piece only.
  struct Piece {
    int start = 0;
    int end = 0;  // the cursor after it
    CursorKnown end_known = CursorKnown::kYes;
    int attr = 0;
    bool text_first = true;  // begins with a character, which lands right
                             // after a pending wrap
    std::string body;        // its bytes, the colour already set
  };

  DiffEnd Emit(std::string* out) {
    std::vector<int> path;
    for (int i = best_end_; i > 0; i = entries_[i].prev) path.push_back(i);
    std::reverse(path.begin(), path.end());
    std::vector<Piece> pieces;
    bool open = false;
    auto body_op = [&](int at, int attr, bool text) -> Piece& {
      if (!open || pieces.back().attr != attr || pieces.back().end != at) {
        pieces.push_back(Piece{at, at, CursorKnown::kYes, attr, text, {}});
        open = true;
      }
      return pieces.back();
    };
    for (int i : path) {
      const Entry& e = entries_[i];
      const Entry& from = entries_[e.prev];
      switch (e.op) {
        case Op::kStart:
          break;
        case Op::kJump:
          open = false;
          break;
        case Op::kWrite:
        case Op::kRepeat:
        case Op::kWriteRep: {
          const Cell& cell = Want(from.pos);
          Piece& piece = body_op(from.pos, cell.attr, e.op != Op::kRepeat);
          if (e.op == Op::kRepeat) {
            AppendAvatarRepeat(cell.ch, e.count, &piece.body);
          } else {
            piece.body += static_cast<char>(cell.ch);
            if (e.op == Op::kWriteRep) AppendRepeatLast(e.count, &piece.body);
          }
          piece.end = e.pos;
          piece.end_known = e.known;
          break;
        }
        case Op::kEraseJump:
        case Op::kEchJump: {
          Piece& piece = body_op(from.pos, e.attr, false);
          if (e.op == Op::kEraseJump) {
            AppendEraseLine(kind_, &piece.body);
          } else {
            AppendEraseChars(e.count, &piece.body);
          }
          piece.end = from.pos;
          piece.end_known = CursorKnown::kYes;
          open = false;
          break;
        }
      }
    }
    std::vector<int> order(pieces.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
    if (pieces.size() > 2 && pieces.size() <= kMaxReorder) {
      order = BestOrder(pieces);
    }
    return EmitPieces(pieces, order, out);
  }

  // Zero when `b` can follow the cursor `a` leaves without a move.
  int Between(int from, CursorKnown known, const Piece& b) const {
    if (from == b.start && (known == CursorKnown::kYes ||
                            (known == CursorKnown::kPendingWrap &&
                             b.text_first))) {
      return 0;
    }
    return Move(from, known, b.start);
  }
  int Finish(const Piece& a) const {
    const bool in_place =
        a.end == end_ && (a.end_known == CursorKnown::kYes ||
                          (a.end_known == CursorKnown::kPendingWrap &&
                           end_may_pend_));
    return in_place ? 0 : Move(a.end, a.end_known, end_);
  }

  // The pieces' order with the fewest bytes found: reading order, and the
  // colours grouped, each improved by moving runs of up to three pieces.
  std::vector<int> BestOrder(const std::vector<Piece>& pieces) const {
    const int n = static_cast<int>(pieces.size());
    const ScreenModel& s = *have_.screen;
    const int at = have_.cursor == CursorKnown::kNo
                       ? 0
                       : s.cursor_row() * kScreenCols + s.cursor_col();
    // cost[i][j]: piece j after piece i; row n is the start, column n the end.
    const std::size_t side = static_cast<std::size_t>(n) + 1;
    std::vector<int> cost(side * side);
    auto c = [&](int i, int j) -> int& {
      return cost[static_cast<std::size_t>(i) * side +
                  static_cast<std::size_t>(j)];
    };
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; j <= n; ++j) {
        if (i == j) continue;
        if (j == n) {
          c(i, j) = i == n ? 0 : Finish(pieces[i]);
          continue;
        }
        const Piece& b = pieces[j];
        c(i, j) = i == n ? Between(at, have_.cursor, b) +
                               AttrCost(kind_, have_.attr, b.attr)
                         : Between(pieces[i].end, pieces[i].end_known, b) +
                               AttrCost(kind_, pieces[i].attr, b.attr);
      }
    }
    auto total = [&](const std::vector<int>& o) {
      int t = c(n, o[0]) + c(o.back(), n);
      for (std::size_t k = 1; k < o.size(); ++k) t += c(o[k - 1], o[k]);
      return t;
    };
    // Places weighed in all, so that a frame of many pieces costs a few
    // milliseconds at most.
    long budget = kSearchBudget;
    auto improve = [&](std::vector<int> o) {
      // Or-opt: take out o[i..i+len) and put it back elsewhere.
      for (int pass = 0; pass < 30 && budget > 0; ++pass) {
        bool better = false;
        for (int len = 1; len <= kMaxMovedRun; ++len) {
          for (int i = 0; i + len <= n && budget > 0; ++i, budget -= n) {
            const int prev = i == 0 ? n : o[i - 1];
            const int next = i + len == n ? n : o[i + len];
            const int first = o[i];
            const int last = o[i + len - 1];
            const int removed = c(prev, first) + c(last, next) - c(prev, next);
            int best_gain = 0;
            int best_at = -1;
            for (int j = 0; j <= n; ++j) {  // between o[j-1] and o[j]
              if (j >= i && j <= i + len) continue;
              const int a = j == 0 ? n : o[j - 1];
              const int b = j == n ? n : o[j];
              if (a == n && b == n) continue;
              const int added = c(a, first) + c(last, b) - c(a, b);
              if (removed - added > best_gain) {
                best_gain = removed - added;
                best_at = j;
              }
            }
            if (best_at < 0) continue;
            std::vector<int> block(o.begin() + i, o.begin() + i + len);
            o.erase(o.begin() + i, o.begin() + i + len);
            const int j = best_at > i ? best_at - len : best_at;
            o.insert(o.begin() + j, block.begin(), block.end());
            better = true;
          }
        }
        if (!better) break;
      }
      return o;
    };
    std::vector<int> reading(pieces.size());
    for (int k = 0; k < n; ++k) reading[k] = k;
    // The colours grouped, reading order within each: every order of the
    // groups while there are few colours, else as they first appear.
    std::vector<int> colours;
    for (const Piece& piece : pieces) {
      if (std::find(colours.begin(), colours.end(), piece.attr) ==
          colours.end()) {
        colours.push_back(piece.attr);
      }
    }
    std::vector<std::vector<int>> starts = {reading};
    std::vector<int> groups(colours.size());
    for (std::size_t g = 0; g < groups.size(); ++g) groups[g] = static_cast<int>(g);
    do {
      std::vector<int> grouped;
      for (int g : groups) {
        for (int k = 0; k < n; ++k) {
          if (pieces[k].attr == colours[g]) grouped.push_back(k);
        }
      }
      starts.push_back(std::move(grouped));
    } while (colours.size() <= kMaxColourOrders &&
             std::next_permutation(groups.begin(), groups.end()));
    // A few shuffles too, while the pieces are few enough for it to be
    // cheap: the search can stop in a local best from either order above.
    if (n <= kMaxShuffledStarts) {
      std::uint32_t seed = 0x9E3779B9u;
      for (int r = 0; r < kShuffledStarts; ++r) {
        std::vector<int> o = reading;
        for (int k = n - 1; k > 0; --k) {
          seed = seed * 1664525u + 1013904223u;
          std::swap(o[k], o[seed % static_cast<std::uint32_t>(k + 1)]);
        }
        starts.push_back(std::move(o));
      }
    }
    std::vector<int> best = reading;
    int best_cost = total(reading);
    for (const std::vector<int>& start : starts) {
      const std::vector<int> o = improve(start);
      const int t = total(o);
      if (t < best_cost) {
        best_cost = t;
        best = o;
      }
    }
    return best;
  }

  DiffEnd EmitPieces(const std::vector<Piece>& pieces,
                     const std::vector<int>& order, std::string* out) {
    const ScreenModel& s = *have_.screen;
    int pos = have_.cursor == CursorKnown::kNo
                  ? 0
                  : s.cursor_row() * kScreenCols + s.cursor_col();
    CursorKnown known = have_.cursor;
    int attr = have_.attr;
    for (int k : order) {
      const Piece& piece = pieces[k];
      if (Between(pos, known, piece) != 0) {
        AppendMove(kind_, RowOf(pos), ColOf(pos), known, RowOf(piece.start),
                   ColOf(piece.start), out, have_.extras);
      }
      AppendAttr(kind_, attr, static_cast<std::uint8_t>(piece.attr), out);
      attr = piece.attr;
      out->append(piece.body);
      pos = piece.end;
      known = piece.end_known;
    }
    const bool in_place =
        pos == end_ && (known == CursorKnown::kYes ||
                        (known == CursorKnown::kPendingWrap && end_may_pend_));
    if (!in_place) {
      AppendMove(kind_, RowOf(pos), ColOf(pos), known, RowOf(end_),
                 ColOf(end_), out, have_.extras);
      known = CursorKnown::kYes;
    }
    return DiffEnd{known, attr};
  }

  const TermKind kind_;
  const TermSide& have_;
  const ScreenModel& want_;
  int end_ = 0;
  bool end_may_pend_ = false;
  int max_gap_ = 8;
  int prune_ = 14;
  std::array<bool, kCells + 1> must_{};  // the last entry stays false
  std::array<int, kCells + 1> next_must_{};
  std::array<int, kCells> run_{};
  std::array<int, kCells> blanks_{};
  std::array<int, kScreenRows> blank_from_{};
  // Index of the first entry at each position, -1 for none. Indexes stay valid when entries_
  // grows; pointers would not.
  std::array<int, kCells> head_ = [] {
    std::array<int, kCells> h{};
    h.fill(-1);
    return h;
  }();
  std::vector<Entry> entries_;
  int best_end_ = -1;
};

}  // namespace

bool BottomRightErasable(TermKind kind, const Cell& cell) {
  return cell.ch == ' ' &&
         (kind == TermKind::kAvatar || (cell.attr & (kBright | kBlink)) == 0);
}

// Only appends to `out` and leaves both screens as they were. The caller has to feed the new bytes
// to the shown screen and store the returned cursor and colour before the next call.
DiffEnd AppendScreenChange(TermKind kind, const TermSide& have,
                           const ScreenModel& want, std::string* out) {
  Planner planner(kind, have, want);
  return planner.Run(out);
}

}  // namespace kit
