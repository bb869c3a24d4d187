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
#include <string>
#include <vector>

#include "kit/screen/attr_table.h"
#include "kit/screen/cp437.h"
#include "kit/screen/screen_model.h"
#include "tests/bench/bench_caller.h"
#include "tests/bench/screen_bounds.h"
#include "tests/support/bbs_links.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"

namespace {

using kit::Cell;
using kit::kScreenCols;
using kit::kScreenRows;
using namespace test_support::bounds;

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
  if (!test_support::ToProfileScreen(door)) return false;
  Quiet(door);  // the profile screen with slot 0 ("Default Dude")

  test_support::CallerView view(door, avatar);
  const kit::ScreenModel& screen = view.screen();
  view.CatchUp();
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
    view.CatchUp();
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
