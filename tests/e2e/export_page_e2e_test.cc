// zbx-profiles export --html and --ans against the door itself. The door
// shows every profile of a hostile store to a caller (decoded by libvterm);
// the exported page, drawn by headless Chromium and read back cell by cell
// through its DOM (each character with the colours the browser computed),
// and the bulletin, decoded by libvterm, must show the same cells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/screen/cp437.h"
#include "tests/support/game_data.h"
#include "tests/support/harness.h"
#include "tests/support/headless_browser.h"
#include "tests/support/screen_asserts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vterm_screen.h"
#include "tools/profiles/profiles_cli.h"

namespace {

using test_support::MakeProfile;
using test_support::TextAt;

using Row = std::vector<kit::Cell>;
using Grid = std::vector<Row>;

constexpr int kProfileRows = 17;

// Everything a profile can hold that is no plain text, one kind per
// profile. The door pages to them from the last to the first, so the
// 30-character name (which runs past its bar and would stay on the screen
// under a shorter one) comes last.
std::vector<prf> HostileStore() {
  const std::string full_name = "Arcturus Vel Maranthe-Oskooloo";
  std::string high_a, high_b, high_c;
  for (int b = 0x80; b < 0xB0; ++b) high_a += static_cast<char>(b);  // 0x9B too
  for (int b = 0xB0; b < 0xE0; ++b) high_b += static_cast<char>(b);
  for (int b = 0xE0; b <= 0xFF; ++b) high_c += static_cast<char>(b);
  std::vector<prf> store = {
      MakeProfile(full_name,
                  {std::string(48, '#'),
                   "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL",
                   "`bright yellow`" + std::string(33, '=')}),
      MakeProfile("<b>Lyra</b> & Co",
                  {"<script>alert('x')</script>",
                   "a & b \"q\" 'x' </pre></section></body>",
                   "&amp; &lt;b&gt; &#x41; &nbsp;", "<!-- --> ]]> <![CDATA[",
                   "<img src=x onerror=alert(1)>"}),
      MakeProfile("`bright cyan`Nova `red on blue`Reyes",
                  {"`bright red`red `blue on grey`x", "unclosed `bright green",
                   "`flashing yellow on blue`blink`grey`after",
                   "``empty`` `BRIGHT WHITE ON RED`caps", "no`on`colour"}),
      MakeProfile("Ctl\x1b[31mRed", {"ab\x1b[2Jcd",
                                     "\r\n\t\b\x07"
                                     "bell",
                                     "\x9b"
                                     "2J csi",
                                     "a\x7f"
                                     "b del",
                                     "x\x0c"
                                     "ff",
                                     "\x16\x01\x0e avatar",
                                     "\x18\x1a"
                                     "can sub",
                                     std::string("nul\0hidden", 10)}),
      MakeProfile("K\x8e\x99nig \xb0\xb1\xb2",
                  {high_a, high_b, high_c, "\xc9\xcd\xcd\xbb caf\x82"}),
  };
  EXPECT_EQ(full_name.size(), 30u);
  store[4].data[16].line[0] = '\x1b';  // the unseen 17th line
  return store;
}

// A torn tail: a save's start that never finished.
const std::string kTornTail = "<script>\x1b[2J" + std::string(90, '\xdb');

std::string StoreBytes() {
  return test_support::ProfileBytes(HostileStore()) + kTornTail;
}

// The door: what the caller sees of each stored profile, paging with Left
// from the start screen (the sample again, then the last profile, ...,
// the first profile).
class DoorScreens {
 public:
  // `art`: the profile screen's screen file.
  bool Run(const std::string& art, std::vector<Grid>* screens) {
    std::string roster = test_support::PlayerRecord("Someone Else", "Eve Doe");
    roster += test_support::PlayerRecord("Captain Nova", "Bob Walker", 1);
    if (!door_.CopyScreenFiles() || !door_.WriteFile("profile.ans", art) ||
        !door_.WriteFile("player.lst", roster) ||
        !door_.WriteFile("profile.lst", StoreBytes())) {
      return false;
    }
    // On standard input and output, as a BBS runs a door on Linux: no telnet
    // between door and caller, so every byte reaches the screen as sent.
    test_support::DoorOptions options;
    options.link = test_support::CallerLink::kStdio;
    options.args = {"-STDIO", "-USERNAME", "Bob", "Walker",    "-B",
                    "38400",  "-P",        "1",   "-TIMELEFT", "30"};
    if (!door_.Start(options)) {
      ADD_FAILURE() << door_.error();
      return false;
    }
    if (!door_.WaitFor([&] { return door_.output().size() > 200; }) ||
        !door_.Send(" ") || !door_.ReadUntil("press any key to enter", 5000) ||
        !door_.Send(" ") || !WaitForName("Default Dude")) {
      ADD_FAILURE() << "no profile screen:\n" << Dump();
      return false;
    }
    const int count = static_cast<int>(HostileStore().size());
    screens->assign(count, Grid());
    // The start screen is the sample's slot after the last profile, but the
    // index is 0: the first Left shows the sample again.
    if (!door_.Send("\x1b[D")) return false;
    door_.WaitQuiet(300);
    std::string shown = NameBar();
    for (int k = count - 1; k >= 0; --k) {
      if (!door_.Send("\x1b[D")) return false;
      // The page is paced to the link: wait for its name, then for quiet.
      door_.WaitFor([&] { return NameBar() != shown; }, 5000);
      door_.WaitQuiet(300);
      shown = NameBar();
      Grid& grid = (*screens)[k];
      for (int r = 0; r < kit::kScreenRows; ++r) {
        grid.emplace_back();
        for (int c = 0; c < kit::kScreenCols; ++c) {
          grid.back().push_back(door_.caller_screen().At(r, c));
        }
      }
    }
    return true;
  }

  const std::string& work_dir() const { return door_.work_dir(); }

 private:
  std::string NameBar() { return TextAt(door_.caller_screen(), 0, 26, 30); }
  bool WaitForName(const std::string& name) {
    const bool seen =
        door_.WaitFor([&] { return NameBar().rfind(name, 0) == 0; }, 5000);
    door_.WaitQuiet(200);
    return seen;
  }
  std::string Dump() { return test_support::DumpScreen(door_.caller_screen()); }

  test_support::DoorProcess door_;
};

struct ToolRun {
  int status;
  std::string out, err;
};

// zbx-profiles run on the door directory; the current directory is kept.
ToolRun Export(const std::string& door_dir, std::vector<std::string> args) {
  char cwd[4096];
  const bool here = ::getcwd(cwd, sizeof cwd) != nullptr;
  args.insert(args.begin(), {"-d", door_dir, "export"});
  std::ostringstream out, err;
  const int status = profiles_tool::RunProfilesTool(args, out, err, false);
  if (here) {
    EXPECT_EQ(::chdir(cwd), 0);
  }
  return {status, out.str(), err.str()};
}

// Read back in the browser: every grid's cells with the colours computed
// for them, the page's element names and its title, written into the DOM.
constexpr char kReader[] = R"js(
(function () {
  var me = document.currentScript;
  var tags = {};
  document.querySelectorAll('*').forEach(function (e) {
    if (e !== me) tags[e.tagName.toLowerCase()] = 1;
  });
  var blinking = new Set();
  document.querySelectorAll('pre.s span').forEach(function (s) {
    if (getComputedStyle(s).animationName !== 'none') blinking.add(s);
  });
  var still = document.createElement('style');
  still.textContent = '*{animation:none!important}';
  document.head.appendChild(still);
  function hex(css) {
    var m = css.match(/[\d.]+/g);
    if (!m || (m.length > 3 && +m[3] === 0)) return '';
    return m.slice(0, 3).map(function (x) {
      return (256 + Math.round(+x)).toString(16).slice(1);
    }).join('');
  }
  function background(el) {
    for (; el; el = el.parentElement) {
      var b = hex(getComputedStyle(el).backgroundColor);
      if (b) return b;
    }
    return 'none';
  }
  function points(text) {
    var o = [];
    for (var ch of text) o.push(ch.codePointAt(0).toString(16));
    return o.join(' ');
  }
  var lines = ['TAGS ' + Object.keys(tags).sort().join(' '),
               'TITLE ' + points(document.title)];
  document.querySelectorAll('pre.s').forEach(function (pre) {
    lines.push('GRID');
    var row = [];
    var walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      var el = n.parentElement;
      var look = hex(getComputedStyle(el).color) + ':' + background(el) +
                 ':' + (blinking.has(el) ? 1 : 0);
      for (var ch of n.data) {
        if (ch === '\n') { lines.push(row.join(' ')); row = []; continue; }
        row.push(ch.codePointAt(0).toString(16) + ':' + look);
      }
    }
    lines.push(row.join(' '));
  });
  var out = document.createElement('pre');
  out.id = 'zbx-cells';
  out.textContent = lines.join('\n');
  document.body.appendChild(out);
})();
)js";

// The VGA palette, as BBS art is drawn for it.
constexpr const char* kVga[16] = {"000000", "0000aa", "00aa00", "00aaaa",
                                  "aa0000", "aa00aa", "aa5500", "aaaaaa",
                                  "555555", "5555ff", "55ff55", "55ffff",
                                  "ff5555", "ff55ff", "ffff55", "ffffff"};

int PaletteIndex(const std::string& hex) {
  for (int k = 0; k < 16; ++k) {
    if (hex == kVga[k]) return k;
  }
  return -1;
}

struct PageSeen {
  std::set<std::string> tags;
  std::u32string title;
  std::vector<Grid> grids;
};

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(at, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// One cell as the reader wrote it, "41:ffffff:00aaaa:0".
bool ParseCell(const std::string& text, kit::Cell* cell, std::string* why) {
  const std::vector<std::string> f = Split(text, ':');
  if (f.size() != 4) {
    *why = "cell \"" + text + "\"";
    return false;
  }
  const char32_t cp = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
  const int ch = kit::UnicodeToCp437(cp);
  const int fg = PaletteIndex(f[1]), bg = PaletteIndex(f[2]);
  if (ch < 0 || fg < 0 || bg < 0 || bg > 7) {
    *why = "cell \"" + text + "\" is no CP437 character in VGA colours";
    return false;
  }
  cell->ch = static_cast<std::uint8_t>(ch);
  cell->attr =
      static_cast<std::uint8_t>(fg | bg << 4 | (f[3] == "1" ? 0x80 : 0));
  return true;
}

// Opens `page` in the browser and reads it back. False, with the reason
// in *skip, when there is no browser to run.
bool ReadInBrowser(const std::string& page, PageSeen* seen, std::string* skip) {
  const std::string browser = test_support::FindChromium(skip);
  if (browser.empty()) return false;
  test_support::TempDir dir;
  std::string probe = page;
  const std::size_t body = probe.rfind("</body>");
  EXPECT_NE(body, std::string::npos);
  if (body == std::string::npos) return true;
  probe.insert(body, std::string("<script>") + kReader + "</script>\n");
  EXPECT_TRUE(dir.Write("page.html", probe));
  const test_support::BrowserRun run = test_support::RunChromium(
      browser, {"--dump-dom", "file://" + dir.Path("page.html")});
  if (!run.ok && run.out.empty()) {
    *skip = browser + " is there but did not run: " + run.why;
    return false;
  }
  EXPECT_TRUE(run.ok) << run.why;
  const std::string open = "<pre id=\"zbx-cells\">";
  const std::size_t from = run.out.find(open);
  const std::size_t to = run.out.find("</pre>", from);
  EXPECT_NE(from, std::string::npos) << "the reader did not run";
  if (from == std::string::npos || to == std::string::npos) return true;
  const std::vector<std::string> lines =
      Split(run.out.substr(from + open.size(), to - from - open.size()), '\n');
  for (const std::string& line : lines) {
    if (line.rfind("TAGS ", 0) == 0) {
      for (const std::string& t : Split(line.substr(5), ' '))
        seen->tags.insert(t);
    } else if (line.rfind("TITLE", 0) == 0) {
      for (const std::string& p : Split(line.substr(5), ' ')) {
        if (!p.empty())
          seen->title += static_cast<char32_t>(std::stoul(p, nullptr, 16));
      }
    } else if (line == "GRID") {
      seen->grids.emplace_back();
    } else {
      if (seen->grids.empty()) {
        ADD_FAILURE() << "a row before any grid: " << line;
        return true;
      }
      Row row;
      if (!line.empty()) {
        for (const std::string& cell_text : Split(line, ' ')) {
          kit::Cell cell;
          std::string why;
          if (!ParseCell(cell_text, &cell, &why)) {
            ADD_FAILURE() << why;
            return true;
          }
          row.push_back(cell);
        }
      }
      EXPECT_LE(row.size(), 80u) << "a row wider than the screen";
      row.resize(kit::kScreenCols);  // blanks after the last thing drawn
      seen->grids.back().push_back(row);
    }
  }
  return true;
}

// The first few cells where `page` differs from `door` in rows [0, rows).
std::string Differences(const Grid& page, const Grid& door, int rows) {
  if (static_cast<int>(page.size()) != rows) {
    return "the page has " + std::to_string(page.size()) + " rows, not " +
           std::to_string(rows);
  }
  std::string out;
  int count = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kit::kScreenCols; ++c) {
      if (page[r][c] == door[r][c]) continue;
      if (++count > 8) continue;
      char line[96];
      std::snprintf(line, sizeof line,
                    "row %d col %d: page 0x%02X/0x%02X, door 0x%02X/0x%02X\n",
                    r + 1, c + 1, page[r][c].ch, page[r][c].attr, door[r][c].ch,
                    door[r][c].attr);
      out += line;
    }
  }
  if (count > 8) out += std::to_string(count - 8) + " more cells\n";
  return out;
}

std::string Asset(const std::string& name) {
  return test_support::ReadBytes(std::string(ZBX_SOURCE_DIR) + "/assets/" +
                                 name);
}

// With --with-art each profile is the caller's whole screen: profile.ans
// and the bars painted over it, cell for cell as the door shows it.
TEST(ExportPageE2E, PageWithArtIsTheCallersScreen) {
  std::string skip;
  if (test_support::FindChromium(&skip).empty()) GTEST_SKIP() << skip;
  DoorScreens door;
  std::vector<Grid> screens;
  ASSERT_TRUE(door.Run(Asset("profile.ans"), &screens));
  const ToolRun page = Export(door.work_dir(), {"--html", "--with-art"});
  ASSERT_EQ(page.status, 0) << page.err;
  PageSeen seen;
  if (!ReadInBrowser(page.out, &seen, &skip)) GTEST_SKIP() << skip;
  ASSERT_EQ(seen.grids.size(), screens.size()) << "the torn tail is no profile";
  for (std::size_t k = 0; k < screens.size(); ++k) {
    EXPECT_EQ(Differences(seen.grids[k], screens[k], kit::kScreenRows), "")
        << "profile " << k + 1;
  }
}

// Without art the page shows the 17 rows of bars, and the bulletin (fed
// to libvterm) the same rows for each profile: the door's own rendering
// on a screen that profile.ans only cleared.
TEST(ExportPageE2E, PageAndBulletinShowTheBarsAsTheDoorPaintsThem) {
  std::string skip;
  if (test_support::FindChromium(&skip).empty()) GTEST_SKIP() << skip;
  DoorScreens door;
  std::vector<Grid> screens;
  ASSERT_TRUE(door.Run("\x1b[0m\x1b[2J", &screens));
  for (std::size_t k = 0; k < screens.size(); ++k) {
    for (int r = kProfileRows; r < kit::kScreenRows; ++r) {
      ASSERT_EQ(screens[k][r], Row(kit::kScreenCols)) << "row " << r + 1;
    }
  }
  const ToolRun page = Export(door.work_dir(), {"--html"});
  ASSERT_EQ(page.status, 0) << page.err;
  PageSeen seen;
  if (!ReadInBrowser(page.out, &seen, &skip)) GTEST_SKIP() << skip;
  ASSERT_EQ(seen.grids.size(), screens.size());
  for (std::size_t k = 0; k < screens.size(); ++k) {
    EXPECT_EQ(Differences(seen.grids[k], screens[k], kProfileRows), "")
        << "page, profile " << k + 1;
  }

  const ToolRun ans =
      Export(door.work_dir(), {"--ans", "--sort", "index", "--count", "9"});
  ASSERT_EQ(ans.status, 0) << ans.err;
  const int block = kProfileRows + 1;
  test_support::VtermScreen bulletin(static_cast<int>(screens.size()) * block);
  bulletin.Feed(ans.out);
  for (std::size_t k = 0; k < screens.size(); ++k) {
    Grid rows;
    for (int r = 0; r < kProfileRows; ++r) {
      rows.emplace_back();
      for (int c = 0; c < kit::kScreenCols; ++c) {
        rows.back().push_back(bulletin.At(static_cast<int>(k) * block + r, c));
      }
    }
    EXPECT_EQ(Differences(rows, screens[k], kProfileRows), "")
        << "bulletin, profile " << k + 1;
  }
}

// A hostile store and title give a page the validator finds no fault in,
// whose DOM holds only the page's own elements, with every stored byte as
// text in the grid.
TEST(ExportPageE2E, HostileStoreGivesAValidPageOfText) {
  std::string skip;
  if (test_support::FindChromium(&skip).empty()) GTEST_SKIP() << skip;
  test_support::TempDir dir;
  ASSERT_TRUE(dir.Write("profile.lst", StoreBytes()));
  const std::string title =
      "Sector <script>alert(1)</script> & \"\xe2\x98\x85\" \x1b\xff";
  const ToolRun page =
      Export(dir.path(), {"--html", "--with-art", "--title", title});
  EXPECT_EQ(page.status, 1) << "no profile.ans here";
  ASSERT_TRUE(dir.Write("profile.ans", Asset("profile.ans")));
  const std::string file = dir.Path("www.html");
  const ToolRun done =
      Export(dir.path(), {"--html", file, "--with-art", "--title", title});
  ASSERT_EQ(done.status, 0) << done.err;
  const std::string html = test_support::ReadBytes(file);

  if (std::system("command -v tidy >/dev/null 2>&1") == 0) {
    const std::string command = "tidy -q -e " + file + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
      report.append(buffer, n);
    }
    EXPECT_EQ(::pclose(pipe), 0) << report;
    EXPECT_EQ(report, "");
  } else {
    ADD_FAILURE() << "no tidy to validate the page (scripts/install-deps.sh)";
  }

  PageSeen seen;
  if (!ReadInBrowser(html, &seen, &skip)) GTEST_SKIP() << skip;
  const std::set<std::string> own = {
      "html", "head", "meta", "title",   "style", "body", "header",
      "h1",   "p",    "main", "section", "pre",   "span"};
  for (const std::string& tag : seen.tags) {
    EXPECT_TRUE(own.count(tag)) << "the store made a <" << tag << ">";
  }
  // The title as typed, less the control byte; 0xFF is no UTF-8, so CP437.
  EXPECT_EQ(seen.title,
            U"Sector <script>alert(1)</script> & \"\u2605\" \u00a0");
  ASSERT_EQ(seen.grids.size(), 5u);
  const auto row_text = [&](int k, int row) {
    std::string text;
    for (const kit::Cell& cell : seen.grids[k][row])
      text += static_cast<char>(cell.ch);
    return text;
  };
  EXPECT_NE(row_text(1, 0).find("<b>Lyra</b> & Co"), std::string::npos);
  EXPECT_NE(row_text(1, 1).find("<script>alert('x')</script>"),
            std::string::npos);
  EXPECT_NE(row_text(1, 2).find("a & b \"q\" 'x' </pre></section></body>"),
            std::string::npos);
  EXPECT_NE(row_text(1, 5).find("<img src=x onerror=alert(1)>"),
            std::string::npos);
  EXPECT_NE(row_text(3, 1).find("ab[2Jcd"), std::string::npos);
  // Bytes 0x80-0xAF, without 0x9B (CSI on an 8-bit terminal).
  std::string high_a;
  for (int b = 0x80; b < 0xB0; ++b) {
    if (b != 0x9B) high_a += static_cast<char>(b);
  }
  EXPECT_NE(row_text(4, 1).find(high_a), std::string::npos);
}

}  // namespace
