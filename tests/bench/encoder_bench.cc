// Bytes the caller pays for: what the ANSI and AVATAR encoders send for a
// profile page change and for one splash block, beside a naive encoder that
// sends every move as a full CUP and every colour as a full SGR from reset.
// The encoders draw into their frame and flush at the end of each page or
// block, as the kit does before it waits for a key; and how long painting
// and flushing one page takes.
// Run: cmake --build <dir> --target encoder_bench && <dir>/tests/bench/encoder_bench
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kit/output/encoder.h"

namespace {

struct Profile {
  std::string name;
  std::vector<std::string> lines;  // 16
};

const Profile kFirst = {
    "Captain Vela Morrow",
    {"Flies a battered freighter named Lucky Star.", "Trader by day, smuggler by night.",
     "Born on the mining moon of Kessa IV.", "Lost her first ship in the Orrin Belt.",
     "Owes money to three cartels, pays none.", "Best pilot in the sector, ask anyone.",
     "Favourite drink: Kessan black ale.", "Never fights fair, never loses.",
     "Crew: two droids and a grumpy cat.", "Looking for a navigator. Apply within.",
     "", "Hates: customs officers, slow jumps.", "Likes: cheap fuel and fast credits.",
     "Motto: shoot first, haggle later.", "Rank 12 in the merchant guild.",
     "Say hi on the sub-space channel!"}};

const Profile kSecond = {
    "Dr. Ixander Thole of the Deep Rim",
    {"Xenobiologist and reluctant warlord.", "Commands the research cruiser Halcyon.",
     "Studies the drifting crystal fields.", "Allied with the Free Worlds Compact.",
     "Has mapped 41 uncharted systems.", "", "",
     "Will trade star charts for rare ores.", "Do not attack my survey drones.",
     "Peaceful, unless provoked.", "Once held off a pirate fleet alone.",
     "Writes poetry about nebulae.", "Collects ancient alien coins.",
     "Seeks the lost homeworld of the Ur.", "Top scientist of the season.",
     "Signal me: channel 7, priority blue."}};

// Every move a full CUP, every colour a full SGR from reset.
class NaiveAnsi {
 public:
  void SetAttr(std::uint8_t a, std::string* out) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    *out += "\x1b[0";
    if (a & 0x08) *out += ";1";
    if (a & 0x80) *out += ";5";
    *out += ";3" + std::to_string(kAnsi[a & 7]) + ";4" +
            std::to_string(kAnsi[(a >> 4) & 7]) + "m";
  }
  void MoveTo(int r, int c, std::string* out) {
    *out += "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H";
  }
  void Repeat(std::uint8_t ch, int n, std::string* out) { out->append(n, ch); }
  void Text(std::string_view t, std::string* out) { out->append(t); }
  void ClearScreen(std::string* out) { *out += '\f'; }
  void Flush(std::string*) {}
};

template <typename Enc>
void PaintProfile(Enc* e, const Profile& p, std::string* out) {
  e->MoveTo(1, 27, out);
  e->SetAttr(0x5E, out);  // 14 on 5
  e->Repeat(' ', 25, out);
  e->MoveTo(1, 27, out);
  e->Text(p.name, out);
  e->MoveTo(2, 23, out);
  for (int n = 0; n < 16; ++n) {
    const int r = n + 2;
    e->SetAttr(r % 2 == 0 ? 0x3F : 0x7F, out);  // 15 on 3 / 15 on 7
    e->Repeat(' ', 48, out);
    e->MoveTo(r, 23, out);
    e->Text(p.lines[n], out);
    e->MoveTo(r + 1, 23, out);
  }
  e->Flush(out);
}

template <typename Enc>
void SplashBlock(Enc* e, std::mt19937* rnd, std::string* out) {
  static const int kFg[5] = {1, 2, 3, 4, 5};
  static const int kBg[5] = {3, 2, 1, 7, 5};
  static const char kChars[5] = {'\xb2', '\xb1', '\xb0', '\xdd', '\xde'};
  const int row = 1 + static_cast<int>((*rnd)() % 20);
  const int col = 1 + static_cast<int>((*rnd)() % 60);
  e->MoveTo(row, col, out);
  const int fg = kFg[(*rnd)() % 5];
  const int bg = kBg[(*rnd)() % 5];
  e->SetAttr(static_cast<std::uint8_t>(fg | bg << 4), out);
  e->Text(std::string_view(&kChars[(*rnd)() % 5], 1), out);
  e->Flush(out);  // the splash looks for a key after each block
}

// Bytes for the second page, after the first one was painted.
template <typename Enc>
std::size_t PageChangeBytes(Enc* e, const Profile& from, const Profile& to) {
  std::string out;
  e->ClearScreen(&out);
  PaintProfile(e, from, &out);
  out.clear();
  PaintProfile(e, to, &out);
  return out.size();
}

template <typename Enc>
double SplashBytesPerBlock(Enc* e, int blocks) {
  std::mt19937 rnd(301);
  std::string out;
  e->ClearScreen(&out);
  out.clear();
  for (int i = 0; i < blocks; ++i) SplashBlock(e, &rnd, &out);
  return static_cast<double>(out.size()) / blocks;
}

double NanosPerPage(kit::TermKind kind) {
  constexpr int kPages = 20000;
  kit::Encoder e(kind);
  std::string out;
  e.ClearScreen(&out);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kPages; ++i) {
    out.clear();
    PaintProfile(&e, i % 2 ? kFirst : kSecond, &out);
  }
  const auto ns = std::chrono::duration<double, std::nano>(
                      std::chrono::steady_clock::now() - start).count();
  return ns / kPages;
}

}  // namespace

struct Column {
  const char* name;
  kit::TermKind kind;
};

constexpr Column kColumns[] = {
    {"ANSI", kit::TermKind::kAnsi},
    {"AVATAR", kit::TermKind::kAvatar},
};

int main() {
  constexpr int kBlocks = 100000;
  std::size_t page[2];
  double block[2];
  double ns[2];
  for (int i = 0; i < 2; ++i) {
    kit::Encoder e(kColumns[i].kind);
    page[i] = PageChangeBytes(&e, kFirst, kSecond);
    kit::Encoder e2(kColumns[i].kind);
    block[i] = SplashBytesPerBlock(&e2, kBlocks);
    ns[i] = NanosPerPage(kColumns[i].kind);
  }
  NaiveAnsi naive;
  const std::size_t page_naive = PageChangeBytes(&naive, kFirst, kSecond);
  NaiveAnsi naive2;
  const double blk_naive = SplashBytesPerBlock(&naive2, kBlocks);

  std::printf("%-28s %10s", "", "naive");
  for (const Column& c : kColumns) std::printf(" %10s", c.name);
  std::printf("\n%-28s %10zu", "page change, bytes", page_naive);
  for (std::size_t b : page) std::printf(" %10zu", b);
  std::printf("\n%-28s %10.2f", "page change, s at 2400 bps",
              page_naive * 10 / 2400.0);
  for (std::size_t b : page) std::printf(" %10.2f", b * 10 / 2400.0);
  std::printf("\n%-28s %10.2f", "splash block, bytes (mean)", blk_naive);
  for (double b : block) std::printf(" %10.2f", b);
  std::printf("\n%-28s %10.0f", "splash blocks/s at 2400 bps",
              240 / blk_naive);
  for (double b : block) std::printf(" %10.0f", 240 / b);
  std::printf("\n%-28s %10s", "encode one page, ns", "-");
  for (double n : ns) std::printf(" %10.0f", n);
  std::printf("\n");
  return 0;
}
