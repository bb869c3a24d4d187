// The lower bounds the page benches set the door's bytes beside: from one
// screen to another, every cursor, colour, repeat and erase form at its
// byte price, in reading order or in the best order a search finds, and
// with the codes past ANSI.SYS (ECH, CHA, REP) for a terminal that has
// them.
#ifndef ZBX_TESTS_BENCH_SCREEN_BOUNDS_H_
#define ZBX_TESTS_BENCH_SCREEN_BOUNDS_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "kit/screen/attr_table.h"
#include "kit/screen/screen_model.h"

namespace test_support::bounds {

using kit::Cell;
inline constexpr int kCells = kit::kScreenRows * kit::kScreenCols;

inline int Digits(int v) { return v >= 10 ? 2 : 1; }
// CSI n X with n left out when 1.
inline int CsiStep(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// Which codes a bound may use beyond ANSI.SYS's (and AVATAR's).
struct Codes {
  bool avatar = false;
  bool extras = false;  // ANSI with ECH, CHA and REP
};

// The cheapest move. An LF keeps only the first column (a BBS may send it
// on as CR LF), so from elsewhere it is followed by CR or CHA.
inline int MoveCost(Codes k, int r1, int c1, int r2, int c2) {
  if (r1 == r2 && c1 == c2) return 0;
  const int dr = r2 - r1;
  const int dc = c2 - c1;
  if (k.avatar) {
    const int h = dc == 0 ? 0 : std::min(dc < 0 ? -dc : 2 * dc, 1 + 2 * c2);
    const int steps = (dr >= 0 ? 2 * dr : -2 * dr) + h;
    const int lf = dr > 0 ? dr + (c1 == 0 ? h : 1 + 2 * c2) : 1 << 20;
    return std::min({4, steps, lf});
  }
  const int cup = 3 + (r2 == 0 && c2 == 0 ? 0 : Digits(r2 + 1)) +
                  (c2 == 0 ? 0 : 1 + Digits(c2 + 1));
  const int v = dr > 0 ? CsiStep(dr) : dr < 0 ? CsiStep(-dr) : 0;
  int set_col = 1 + (c2 > 0 ? CsiStep(c2) : 0);  // CR, CUF
  if (k.extras) set_col = std::min(set_col, CsiStep(c2 + 1));  // CHA
  int step = 0;
  if (dc != 0) step = dc > 0 ? CsiStep(dc) : std::min(-dc, CsiStep(-dc));
  int best = std::min(cup, v + std::min(step, set_col));
  if (dr > 0) best = std::min(best, dr + (c1 == 0 ? std::min(step, set_col)
                                                  : set_col));
  return best;
}

inline int AttrCost(Codes k, int from, int to) {
  if (from == to) return 0;
  if (k.avatar) {
    if ((from & 0x7F) == (to & 0x7F) && (to & 0x80)) return 2;
    return 3 + ((to & 0x80) ? 2 : 0);
  }
  auto bytes = [](const kit::SgrList& sgr) {
    int n = 3 + sgr.count - 1;
    for (int i = 0; i < sgr.count; ++i) n += Digits(sgr.params[i]);
    return n;
  };
  const auto t = static_cast<std::uint8_t>(to);
  return std::min(bytes(kit::SgrChange(from, t)), bytes(kit::SgrChange(-1, t)));
}

// A stretch the shortest path paints without a move, in one colour.
struct Piece {
  int start, end;  // cells; the cursor after it at `end`
  int attr;
  int body;  // bytes, the colour already set
};

// Every cell that differs written in reading order; between them a move,
// or the unchanged cells written again; erase to the end of a line where
// the rest is blank in one colour; AVATAR ^Y over runs; with the extras,
// ECH over blanks and REP over runs. Column-80 wraps and the bottom-right
// cell are not held against it, so no encoder can beat it in the same
// order. With `pieces`, the stretches of its path.
inline int ReadingOrderBound(Codes k, const kit::ScreenModel& before,
                      const kit::ScreenModel& after,
                      std::vector<Piece>* pieces = nullptr) {
  constexpr int kInf = 1 << 28;
  auto want = [&](int p) { return after.At(p / 80, p % 80); };
  std::vector<bool> changed(kCells);
  std::vector<int> next(kCells + 1, kCells);
  for (int p = kCells - 1; p >= 0; --p) {
    changed[p] = before.At(p / 80, p % 80) != want(p);
    next[p] = changed[p] ? p : next[p + 1];
  }
  const int end = after.cursor_row() * 80 + after.cursor_col();
  auto move = [&](int a, int b) {
    return MoveCost(k, a / 80, a % 80, b / 80, b % 80);
  };
  enum Op : std::uint8_t { kNoOp, kWrite, kJump, kErase, kRun, kEch };
  struct From {
    int p = -1, a = 0;
    Op op = kNoOp;
    int body = 0;  // bytes of the op, its colour change left out
  };
  std::vector<std::array<int, 256>> cost(kCells + 2);
  std::vector<std::array<From, 256>> from(kCells + 2);
  for (auto& c : cost) c.fill(kInf);
  const int kEnd = kCells + 1;
  const int start = before.cursor_row() * 80 + before.cursor_col();
  const int attr0 = before.attr();
  if (next[0] == kCells) {
    // Only the cursor moves: over a few cells, writing them may be cheaper.
    int write = 1 << 28;
    if (start / 80 == end / 80 && end > start && end - start <= 8) {
      write = 0;
      for (int p = start, a = attr0; p < end; a = want(p).attr, ++p) {
        write += AttrCost(k, a, want(p).attr) + 1;
      }
    }
    return std::min(move(start, end), write);
  }
  auto relax = [&](int to, int a, int c, int fp, int fa, Op op, int body) {
    if (c < cost[to][a]) {
      cost[to][a] = c;
      from[to][a] = {fp, fa, op, body};
    }
  };
  if (start <= next[0]) {
    cost[start][attr0] = 0;
  } else {
    relax(next[0], attr0, move(start, next[0]), -1, attr0, kJump, 0);
  }
  for (int p = 0; p < kCells; ++p) {
    const int row_end = (p / 80 + 1) * 80;
    for (int a = 0; a < 256; ++a) {
      const int c = cost[p][a];
      if (c >= kInf) continue;
      const Cell w = want(p);
      const int to_w = AttrCost(k, a, w.attr);
      relax(p + 1, w.attr, c + to_w + 1, p, a, kWrite, 1);
      if (!changed[p]) {
        if (next[p] == kCells) {
          relax(kEnd, a, c + move(p, end), p, a, kJump, 0);
        } else {
          relax(next[p], a, c + move(p, next[p]), p, a, kJump, 0);
        }
      }
      // Erase to the end of the line; the cursor stays.
      const Cell last = want(row_end - 1);
      bool blank = true;
      for (int q = p; q < row_end && blank; ++q) {
        blank = want(q).ch == ' ' && want(q).attr == last.attr;
      }
      if (blank) {
        const int el = k.avatar ? 2 : 3;
        const int ce = c + AttrCost(k, a, last.attr) + el;
        const int to = row_end < kCells ? next[row_end] : kCells;
        relax(to == kCells ? kEnd : to, last.attr,
              ce + move(p, to == kCells ? end : to), p, a, kErase, el);
      }
      int run = 1;
      while (p + run < row_end && want(p + run) == w) ++run;
      if (k.avatar) {
        for (int n = 4; n <= run; ++n) {
          relax(p + n, w.attr, c + to_w + 3, p, a, kRun, 3);
        }
      } else if (k.extras) {
        for (int n = 1; n < run; ++n) {  // the cell, then REP n
          relax(p + 1 + n, w.attr, c + to_w + 1 + CsiStep(n), p, a, kRun,
                1 + CsiStep(n));
        }
        if (w.ch == ' ') {  // ECH n; the cursor stays
          for (int n = 2; n <= run; ++n) {
            const int to = p + n < kCells ? next[p + n] : kCells;
            relax(to == kCells ? kEnd : to, w.attr,
                  c + to_w + CsiStep(n) + move(p, to == kCells ? end : to), p,
                  a, kEch, CsiStep(n));
          }
        }
      }
    }
  }
  int best = kInf;
  int best_a = 0;
  for (int a = 0; a < 256; ++a) {
    if (cost[kCells][a] < kInf) {
      relax(kEnd, a, cost[kCells][a] + move(kCells - 1, end), kCells, a,
            kJump, 0);
    }
  }
  for (int a = 0; a < 256; ++a) {
    if (cost[kEnd][a] < best) {
      best = cost[kEnd][a];
      best_a = a;
    }
  }
  if (pieces != nullptr) {
    // Back along the path, then the stretches in reading order.
    struct Step {
      int p, to, attr;
      Op op;
      int body;
    };
    std::vector<Step> steps;
    for (int p = kEnd, a = best_a; p >= 0 && from[p][a].op != kNoOp;) {
      const From f = from[p][a];
      steps.push_back({f.p, p, a, f.op, f.body});
      p = f.p;
      a = f.a;
    }
    std::reverse(steps.begin(), steps.end());
    bool open = false;
    for (const Step& st : steps) {
      if (st.op == kJump) {
        open = false;
        continue;
      }
      if (!open || pieces->back().attr != st.attr ||
          pieces->back().end != st.p) {
        pieces->push_back({st.p, st.p, st.attr, 0});
        open = true;
      }
      pieces->back().body += st.body;
      const bool stays = st.op == kErase || st.op == kEch;
      pieces->back().end = stays ? st.p : st.to;
      if (stays) open = false;
    }
  }
  return best;
}

// The same pieces in the best order a search finds: all orders for up to
// 14 pieces (Held and Karp's dynamic programme), otherwise moving runs of
// up to three pieces from reading order, from the colours grouped and
// from 30 random orders. Never above the reading-order bound.
inline int AnyOrderBound(Codes k, const kit::ScreenModel& before,
                  const kit::ScreenModel& after) {
  std::vector<Piece> pieces;
  const int reading = ReadingOrderBound(k, before, after, &pieces);
  const int n = static_cast<int>(pieces.size());
  if (n < 2) return reading;
  const int start = before.cursor_row() * 80 + before.cursor_col();
  const int end = after.cursor_row() * 80 + after.cursor_col();
  auto move = [&](int a, int b) {
    return MoveCost(k, a / 80, a % 80, b / 80, b % 80);
  };
  int bodies = 0;
  for (const Piece& p : pieces) bodies += p.body;
  // c[i][j]: piece j after i; index n is the start (as i) and the end (j).
  std::vector<std::vector<int>> c(n + 1, std::vector<int>(n + 1, 0));
  for (int i = 0; i <= n; ++i) {
    const int at = i == n ? start : pieces[i].end;
    const int attr = i == n ? before.attr() : pieces[i].attr;
    for (int j = 0; j < n; ++j) {
      if (i != j) c[i][j] = move(at, pieces[j].start) + AttrCost(k, attr, pieces[j].attr);
    }
    if (i < n) c[i][n] = move(at, end);
  }
  int best = reading;
  if (n <= 14) {
    const int full = (1 << n) - 1;
    constexpr int kInf = 1 << 28;
    std::vector<int> dp(static_cast<std::size_t>(1 << n) * n, kInf);
    for (int j = 0; j < n; ++j) dp[(1u << j) * n + j] = c[n][j];
    for (int set = 1; set <= full; ++set) {
      for (int j = 0; j < n; ++j) {
        const int v = dp[static_cast<std::size_t>(set) * n + j];
        if (v >= kInf || !(set & (1 << j))) continue;
        for (int m = 0; m < n; ++m) {
          if (set & (1 << m)) continue;
          int& t = dp[static_cast<std::size_t>(set | (1 << m)) * n + m];
          t = std::min(t, v + c[j][m]);
        }
      }
    }
    for (int j = 0; j < n; ++j) {
      best = std::min(best, dp[static_cast<std::size_t>(full) * n + j] +
                                c[j][n] + bodies);
    }
    return best;
  }
  auto total = [&](const std::vector<int>& o) {
    int t = c[n][o[0]] + c[o.back()][n];
    for (std::size_t q = 1; q < o.size(); ++q) t += c[o[q - 1]][o[q]];
    return t;
  };
  auto improve = [&](std::vector<int> o) {
    for (bool better = true; better;) {
      better = false;
      for (int len = 1; len <= 3; ++len) {
        for (int i = 0; i + len <= n; ++i) {
          std::vector<int> cut = o;
          std::vector<int> block(cut.begin() + i, cut.begin() + i + len);
          cut.erase(cut.begin() + i, cut.begin() + i + len);
          const int now = total(o);
          for (int j = 0; j <= static_cast<int>(cut.size()); ++j) {
            std::vector<int> t = cut;
            t.insert(t.begin() + j, block.begin(), block.end());
            if (total(t) < now) {
              o = t;
              better = true;
              break;
            }
          }
        }
      }
    }
    return o;
  };
  std::vector<int> order(n);
  for (int q = 0; q < n; ++q) order[q] = q;
  std::vector<std::vector<int>> starts = {order};
  std::vector<int> grouped = order;
  std::stable_sort(grouped.begin(), grouped.end(), [&](int x, int y) {
    return pieces[x].attr < pieces[y].attr;
  });
  starts.push_back(grouped);
  std::mt19937 rnd(7);
  for (int r = 0; r < 30; ++r) {
    std::shuffle(order.begin(), order.end(), rnd);
    starts.push_back(order);
  }
  for (const auto& s : starts) best = std::min(best, total(improve(s)) + bodies);
  return best;
}

}  // namespace test_support::bounds

#endif  // ZBX_TESTS_BENCH_SCREEN_BOUNDS_H_
