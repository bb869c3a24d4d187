// Bytes a page flip costs the caller on the profile screen, through the
// real door on a socket, beside anchors computed over the same before and
// after screens: ncurses (terminfo pcansi, and an AVATAR terminfo of our
// own: colour as the attribute byte, ^V^H, ^Y, ^V^G); the lower bound (a
// shortest path through the cells that differ, in reading order, with
// every cursor, colour, repeat and erase form at its byte price); the
// any-order bound (that path's stretches in the best order a search
// finds); and the same with ECH, CHA and REP for a terminal that has them.
//
// The set: whole pages, one line changed, identical pages, short and empty
// profiles, colour markup, 30-character names, 47 identical characters;
// flipped right through every slot and back left, ANSI and AVATAR.
//
// Run: cmake --build <dir> --target flip_bench zbx &&
// <dir>/tests/bench/flip_bench
#include <curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/screen/attr_table.h"
#include "kit/screen/cp437.h"
#include "kit/screen/screen_model.h"
#include "tests/bench/bench_caller.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using kit::Cell;
using kit::kScreenCols;
using kit::kScreenRows;

constexpr int kCells = kScreenRows * kScreenCols;

// ---------------------------------------------------------------------------
// The profiles, in slot order. Flipping right from slot k shows slot k+1.

struct Slot {
  const char* name;
  prf record;
};

std::vector<Slot> FlipSet() {
  std::vector<std::string> long_a, long_b, markup, equal;
  for (int i = 0; i < 16; ++i) {
    long_a.push_back("Trader line " + std::to_string(i) +
                     ": hauls ore between the belt moons.");
    long_b.push_back("Pirate log " + std::to_string(i) +
                     " - raided convoys near Kessa IV!!");
    markup.push_back(i % 2 ? "A `bright red`red`white` word and `cyan`more"
                           : "`bright yellow`Gold`green` and green text here");
    equal.push_back(std::string(47, i % 3 ? '=' : '\xCD'));
  }
  std::vector<std::string> one_changed = long_b;
  one_changed[7] = "Pirate log 7 - now a peaceful trader, honest.";
  const std::string name30(30, 'N');
  std::vector<Slot> s;
  s.push_back({"A", test_support::MakeProfile("Vela Morrow", long_a)});
  s.push_back({"B", test_support::MakeProfile("Ixander Thole", long_b)});
  s.push_back({"B, line 8 changed",
               test_support::MakeProfile("Ixander Thole", one_changed)});
  s.push_back({"B, line 8 changed, again",
               test_support::MakeProfile("Ixander Thole", one_changed)});
  s.push_back(
      {"short", test_support::MakeProfile("Bo", {"Hi.", "Short one."})});
  s.push_back({"empty", test_support::MakeProfile("Nobody", {})});
  s.push_back({"empty again", test_support::MakeProfile("Nobody", {})});
  s.push_back({"colour markup", test_support::MakeProfile("Painter", markup)});
  s.push_back({"30-character name",
               test_support::MakeProfile(name30, {"Name fills the field."})});
  s.push_back({"30-char name 2",
               test_support::MakeProfile(std::string(30, 'M'), long_a)});
  s.push_back(
      {"47 identical characters", test_support::MakeProfile("Liner", equal)});
  s.push_back({"47s again", test_support::MakeProfile("Liner", equal)});
  s.push_back({"A again", test_support::MakeProfile("Vela", long_a)});
  return s;
}

// ---------------------------------------------------------------------------
// The lower bounds.

int Digits(int v) { return v >= 10 ? 2 : 1; }
// CSI n X with n left out when 1.
int CsiStep(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// Which codes a bound may use beyond ANSI.SYS's (and AVATAR's).
struct Codes {
  bool avatar = false;
  bool extras = false;  // ANSI with ECH, CHA and REP
};

// The cheapest move. An LF keeps only the first column (a BBS may send it
// on as CR LF), so from elsewhere it is followed by CR or CHA.
int MoveCost(Codes k, int r1, int c1, int r2, int c2) {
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

int AttrCost(Codes k, int from, int to) {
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
int ReadingOrderBound(Codes k, const kit::ScreenModel& before,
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
  if (next[0] == kCells) return move(start, end);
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
int AnyOrderBound(Codes k, const kit::ScreenModel& before,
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

// ---------------------------------------------------------------------------
// The ncurses anchor: each screen drawn in full, ncurses sends what it
// finds changed. Glyphs go out as UTF-8 and are counted as one byte each,
// as the CP437 byte a BBS terminal gets.

constexpr char kTerminfo[] =
    "pcansi25|pcansi with the BBS screen's 25 lines,\n"
    "\tlines#25, use=pcansi,\n"
    "avt0|AVATAR level 0: colour as the attribute byte,\n"
    "\tam, msgr,\n"
    "\tcolors#16, cols#80, lines#25, pairs#128,\n"
    "\tbel=^G, blink=^V^B, clear=^L, cr=\\r, cub1=^H, cud1=\\n,\n"
    "\tcuf1=^V^F, cup=^V^H%p1%{1}%+%c%p2%{1}%+%c, cuu1=^V^C,\n"
    "\tel=^V^G, ind=\\n, op=^V^A^G, rep=^Y%p1%c%p2%c,\n"
    "\tscp=^V^A%p1%{7}%^%c, sgr0=^V^A^G,\n";

class CursesAnchor {
 public:
  CursesAnchor(bool avatar, const std::string& terminfo_dir) : avatar_(avatar) {
    setenv("TERMINFO", terminfo_dir.c_str(), 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm(avatar ? "avt0" : "pcansi25", out_, in_);
    if (screen_ == nullptr) return;
    set_term(screen_);
    start_color();
    for (int a = 0; a < 128; ++a) {
      const int pair = Pair(static_cast<std::uint8_t>(a));
      if (pair == 0) continue;
      if (avatar_) {
        init_pair(static_cast<short>(pair), static_cast<short>(a & 0x0F),
                  static_cast<short>((a >> 4) & 7));
      } else {
        init_pair(static_cast<short>(pair),
                  static_cast<short>(kit::kPcToAnsiColor[a & 7]),
                  static_cast<short>(kit::kPcToAnsiColor[(a >> 4) & 7]));
      }
    }
    refresh();
    Taken();
  }
  ~CursesAnchor() {
    if (screen_ != nullptr) {
      set_term(screen_);
      endwin();
      delscreen(screen_);
    }
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
  }
  bool ok() const { return screen_ != nullptr; }

  // Bytes to show `screen`, from what the last call left.
  std::size_t Show(const kit::ScreenModel& screen) {
    set_term(screen_);
    for (int r = 0; r < kScreenRows; ++r) {
      for (int c = 0; c < kScreenCols; ++c) {
        const Cell cell = screen.At(r, c);
        wchar_t wc[2] = {static_cast<wchar_t>(kit::Cp437ToUnicode(cell.ch)), 0};
        attr_t attrs = (cell.attr & kit::kBlink) ? A_BLINK : A_NORMAL;
        if (!avatar_ && (cell.attr & kit::kBright)) attrs |= A_BOLD;
        cchar_t cc;
        setcchar(&cc, wc, attrs, static_cast<short>(Pair(cell.attr)), nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    move(screen.cursor_row(), screen.cursor_col());
    refresh();
    return Taken();
  }

 private:
  // ANSI: one pair per foreground/background, grey on black as pair 0.
  // AVATAR: the pair is the attribute byte, xor 7 so that pair 0 is grey
  // on black (the terminfo's scp undoes it).
  int Pair(std::uint8_t attr) const {
    if (avatar_) return (attr & 0x7F) ^ 0x07;
    const int fg = kit::kPcToAnsiColor[attr & 7];
    const int bg = kit::kPcToAnsiColor[(attr >> 4) & 7];
    if (fg == 7 && bg == 0) return 0;
    if (fg == 0 && bg == 0) return 56;  // the slot grey on black left free
    return fg * 8 + bg;
  }

  // Bytes written since the last call, glyphs counted once.
  std::size_t Taken() {
    std::fflush(out_);
    struct stat st {};
    fstat(fileno(out_), &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    std::string bytes(size - taken_, '\0');
    if (pread(fileno(out_), bytes.data(), bytes.size(),
              static_cast<off_t>(taken_)) < 0) {
      return 0;
    }
    taken_ = size;
    std::size_t n = 0;
    for (unsigned char b : bytes) n += (b & 0xC0) != 0x80;
    return n;
  }

  bool avatar_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::size_t taken_ = 0;
};

// ---------------------------------------------------------------------------
// The door.

// Telnet as the caller's client takes it: IAC IAC is one 0xFF, other
// commands are dropped.
std::string Untelnet(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b != 0xFF || i + 1 >= bytes.size()) {
      out += static_cast<char>(b);
      continue;
    }
    const auto verb = static_cast<unsigned char>(bytes[++i]);
    if (verb == 0xFF) out += '\xFF';
    if (verb >= 251 && verb <= 254) ++i;  // WILL, WONT, DO, DONT + option
  }
  return out;
}

std::size_t Quiet(test_support::DoorProcess& door) {
  const std::size_t before = door.output().size();
  for (int k = 0; k < 50 && !door.ReadFor(150).empty(); ++k) {
  }
  return door.output().size() - before;
}

struct Flip {
  std::string what;
  std::size_t ours = 0;
  std::size_t curses = 0;
  int bound = 0;     // reading order
  int any = 0;       // any order
  int extras = 0;    // any order, with ECH, CHA and REP
};

// `extras`: an ANSI caller whose terminal has ECH, CHA and REP (door.cfg
// ExtendedCodes YES).
bool Measure(bool avatar, bool extras, const std::string& terminfo_dir,
             std::vector<Flip>* flips) {
  test_support::DoorProcess door;
  if (!door.CopyScreenFiles()) return false;
  if (extras) door.WriteFile("door.cfg", "ExtendedCodes Yes\r\n");
  const std::vector<Slot> slots = FlipSet();
  std::vector<prf> records;
  for (const Slot& s : slots) records.push_back(s.record);
  door.WriteFile("profile.lst", test_support::ProfileBytes(records));
  if (!test_support::StartBenchCaller(door, avatar)) return false;
  if (!door.WaitFor([&] { return door.output().size() > 2000; }, 10'000)) {
    return false;
  }
  door.Send(" ");
  if (!door.ReadUntil("press any key to enter", 10'000)) return false;
  door.Send(" ");
  Quiet(door);  // the profile screen with slot 0 ("Default Dude")

  kit::ScreenModel screen;
  screen.SetAvatar(avatar);
  std::size_t fed = 0;
  auto feed = [&] {
    screen.Feed(Untelnet(std::string_view(door.output()).substr(fed)));
    fed = door.output().size();
  };
  feed();
  CursesAnchor curses(avatar, terminfo_dir);
  if (!curses.ok()) {
    std::fprintf(stderr, "ncurses: no terminal %s\n",
                 avatar ? "avt0" : "pcansi25");
    return false;
  }
  curses.Show(screen);
  // Right through every slot to the sample and round to the first again,
  // then left back to the second.
  const int n = static_cast<int>(slots.size());
  auto name = [&](int k) { return k == n ? "sample" : slots[k].name; };
  std::vector<int> path;
  for (int k = 1; k <= n; ++k) path.push_back(k);
  path.push_back(0);
  for (int k = n; k >= 1; --k) path.push_back(k);
  int at = 0;
  for (int to : path) {
    kit::ScreenModel before;
    before.CopyScreen(screen);
    const bool right = to == (at + 1) % (n + 1);
    door.Send(right ? "\x1b[C" : "\x1b[D");
    Flip f;
    f.what =
        std::string(name(at)) + " -> " + name(to) + (right ? "" : " (left)");
    f.ours = Quiet(door);
    feed();
    f.curses = curses.Show(screen);
    f.bound = ReadingOrderBound({avatar, false}, before, screen);
    f.any = AnyOrderBound({avatar, false}, before, screen);
    f.extras = avatar ? f.any : AnyOrderBound({false, true}, before, screen);
    flips->push_back(f);
    at = to;
  }
  door.Send("q");
  door.WaitExit(5000);
  return true;
}

}  // namespace

int main() {
  char dir[] = "/tmp/zbx-flip-terminfo-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string src = std::string(dir) + "/bench.ti";
  if (FILE* f = std::fopen(src.c_str(), "w")) {
    std::fputs(kTerminfo, f);
    std::fclose(f);
  }
  const std::string tic = "tic -x -o " + std::string(dir) + " " + src;
  if (std::system(tic.c_str()) != 0) {
    std::fprintf(stderr, "tic failed\n");
    return 1;
  }
  std::setlocale(LC_ALL, "C.UTF-8");
  int failures = 0;
  const struct {
    const char* name;
    bool avatar, extras;
  } kRuns[] = {{"ANSI", false, false},
               {"ANSI with ECH, CHA and REP", false, true},
               {"AVATAR", true, false}};
  for (const auto& run : kRuns) {
    std::vector<Flip> flips;
    if (!Measure(run.avatar, run.extras, dir, &flips)) {
      std::printf("%s: measurement failed\n", run.name);
      ++failures;
      continue;
    }
    std::printf("\n%s: bytes per flip (bounds: reading order, any order, "
                "any order with ECH/CHA/REP)\n"
                "%-44s %6s %7s %6s %6s %6s %8s %7s %7s %7s\n",
                run.name, "flip", "ours", "ncurses", "bound", "any", "ext",
                "/ncurses", "/bound", "/any", "/ext");
    std::size_t ours = 0, curses = 0, bound = 0, any = 0, ext = 0;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    for (const Flip& f : flips) {
      ours += f.ours;
      curses += f.curses;
      bound += static_cast<std::size_t>(f.bound);
      any += static_cast<std::size_t>(f.any);
      ext += static_cast<std::size_t>(f.extras);
      std::printf("%-44.44s %6zu %7zu %6d %6d %6d %8.2f %7.2f %7.2f %7.2f\n",
                  f.what.c_str(), f.ours, f.curses, f.bound, f.any, f.extras,
                  ratio(f.ours, f.curses), ratio(f.ours, f.bound),
                  ratio(f.ours, f.any), ratio(f.ours, f.extras));
    }
    std::printf("%-44s %6zu %7zu %6zu %6zu %6zu %8.3f %7.3f %7.3f %7.3f"
                "   (%zu flips)\n",
                "total", ours, curses, bound, any, ext, ratio(ours, curses),
                ratio(ours, bound), ratio(ours, any), ratio(ours, ext),
                flips.size());
  }
  std::system(("rm -rf " + std::string(dir)).c_str());
  return failures == 0 ? 0 : 1;
}
