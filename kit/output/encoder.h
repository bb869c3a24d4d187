// Turns what the kit wants on the caller's screen into the fewest bytes of
// the caller's terminal language. Pure: it keeps two 80x25 screens and
// appends to a byte buffer (std::string, may hold NUL: the AVATAR colour
// code carries the attribute as a raw byte).
//
// The two screens. The shown one is the kit's only model of the caller's
// screen: its parser reads every byte appended, once, and the session and
// the local console read it too. The wanted one is drawn into without a
// parser. Drawing calls (SetAttr, MoveTo, Repeat, Text) fill the wanted
// screen, the frame, and send nothing. Flush() sends the cheapest bytes
// found that take the shown screen to the wanted one (screen_diff.h):
// unchanged cells are not sent, and a page drawn twice costs nothing the
// second time. The colour is changed only as cells need it, so after a
// Flush() the terminal's colour may differ from the one asked for; Raw()
// and text that must go as it stands bring it along first.
//
// What goes out at once. ClearScreen() sends what the frame holds, then
// its form feed, and empties the frame. Some terminals take a form feed as
// a line feed: they keep what was drawn, and the cursor counts as unknown
// until an absolute move. Raw()
// bytes (screen files) go as they are and the frame takes up what they
// drew. Text that would scroll the screen (a line feed on row 25, a
// character in its last column) or that holds other control codes (ESC,
// BEL, and on AVATAR ^V and ^Y) goes as it stands, after what the frame
// holds; the frame takes up the result.
//
// Until the first form feed (or a screen file that clears) the caller's
// screen is whatever the BBS left: the frame cannot know which cells to
// skip, so drawing goes out as a stream: text as it is made, each move and
// colour with the text that follows it (or at Flush()).
//
// Line feeds: some BBSes send each LF on as CR LF, so no move relies on an
// LF keeping the column (only from the first column, or before a CR), and
// text that holds a bare LF gets its column set again after it.
//
// Column 80: the screen model wraps at once, xterm-family terminals wait
// for the next character. Text lands right on both; after such a cell the
// next move is absolute. Form feed: ANSI clears in the current colour,
// AVT/0 sets colour 3. Plain: text only; SetAttr and MoveTo send nothing.
#ifndef ZBX_KIT_OUTPUT_ENCODER_H_
#define ZBX_KIT_OUTPUT_ENCODER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/output/screen_diff.h"
#include "kit/output/term_codes.h"
#include "kit/screen/screen_model.h"

namespace kit {

// Colour and cursor (1-based rows and columns); -1 = not known.
struct TermState {
  int attr = -1;
  int row = -1;
  int col = -1;
  bool operator==(const TermState&) const = default;
};

class Encoder {
 public:
  explicit Encoder(TermKind kind);
  ~Encoder();
  Encoder(Encoder&&) noexcept;
  Encoder& operator=(Encoder&&) noexcept;

  TermKind kind() const { return kind_; }
  // The screen as the kit sees it: the colour the next character gets and
  // where it goes. Always known.
  TermState state() const;
  // What the bytes appended so far leave on the terminal: the colour and
  // cursor where known.
  TermState terminal() const;
  // False until the first form feed (or a screen file that clears): the
  // caller's screen, and the cursor's row on it, are whatever the BBS left.
  bool cells_known() const { return cells_known_; }
  // The screen the drawing calls ask for, and the one the terminal shows
  // (fed every byte appended; what the local console mirrors).
  const ScreenModel& wanted() const;
  const ScreenModel& shown() const;

  // Drawing calls. Each may append bytes when they must go out at once.
  void SetAttr(std::uint8_t attr, std::string* out);
  // REQUIRES row, col >= 1; a row past 25 or column past 80 is taken as 25
  // or 80, where a terminal would clamp it.
  void MoveTo(int row, int col, std::string* out);
  // `count` copies of `ch`; nothing when count <= 0.
  void Repeat(std::uint8_t ch, int count, std::string* out);
  // Text to show: printable bytes, CR, LF, BS and TAB go into the frame, a
  // form feed clears, anything else goes out as it stands.
  void Text(std::string_view text, std::string* out);
  void ClearScreen(std::string* out);  // form feed, at once

  // Bytes sent unchanged, after the frame and the colour and cursor asked
  // for; the frame then shows what the screen model makes of them.
  void Raw(std::string_view bytes, std::string* out);

  // A screen file, in steps, so that it can go out in pieces and stop part
  // way. BeginFile() appends to *out what must go first and puts in *plan
  // the bytes that show the file:
  // - with `may_frame`, when the caller's screen is known, the screen model
  //   reads every byte of the file with no doubt (screen_model.h) and the
  //   difference is no dearer than the file: the file's result joins the
  //   frame and *plan is the difference from what the caller has;
  // - otherwise the file itself, never with a byte put in.
  // Then SentFile() with each piece of *plan as it goes out, in order, and
  // EndFile() after the last one, whether all of *plan went or not (once
  // the file has ended, it does nothing): the
  // frame then holds what the caller's screen shows. Where the file leaves
  // the cursor or colour in doubt, the next move is absolute and the next
  // colour complete. Flush() in between sends nothing; a drawing call in
  // between (the kit's own: a sysop's chat) ends the file where it got to,
  // as EndFile() would, and InFile() turns false.
  void BeginFile(std::string_view file, bool may_frame, std::string* out,
                 std::string* plan);
  void SentFile(std::string_view piece);
  void EndFile();
  // True while the bytes sent end inside a control sequence: a piece cut
  // there would leave the terminal half way through one.
  bool InSequence() const { return shown_->InSequence(); }
  bool InFile() const { return file_way_ != FileWay::kNone; }
  // Instead of SentFile() and EndFile() for a file that went into the
  // frame: nothing of it is sent now, and the next Flush() sends the
  // difference with whatever is drawn over it by then. False (and nothing
  // changed) for a file that goes as it stands. With `stoppable`, the
  // encoder remembers the file's cells until TakeOutFile(), ReleaseFile(),
  // the next file or a clear: a caller's stop key may still take them out.
  bool KeepFileInFrame(bool stoppable = false);
  bool HoldsFile() const { return held_ != nullptr; }
  // Whether the shown screen has every cell the held file changed and
  // nothing has drawn over since. Ask when all that was made has been
  // written: the shown screen is then the terminal's.
  bool HeldFileShown() const;
  // The held file's cells that the shown screen lacks leave the frame:
  // they keep what the terminal shows. Cells drawn over since the file keep
  // what was drawn. Ends the hold.
  void TakeOutFile();
  void ReleaseFile();
  // Sends what the frame holds that the terminal does not show, and puts
  // the cursor where the kit wants it. Call before the bytes go to the
  // caller and before anyone reads a screen fed with them. Cheap when
  // nothing was drawn since the last call. While text sent as it stands
  // has left a control sequence open, waits for the rest of it.
  void Flush(std::string* out);
  // Flush(), and the terminal's colour and cursor made exactly the ones
  // asked for: for whoever writes next without the encoder (the BBS once
  // the door has closed).
  void Settle(std::string* out) {
    EndFile();
    CatchUp(out);
  }
  // The bytes appended since the terminal showed `terminal` were never
  // sent (newer ones replace them): the next Flush() goes from there, with
  // an absolute move and a complete colour. Only while the frame knows the
  // terminal's cells and no control sequence is left open; false, and
  // nothing changed, otherwise.
  bool Resync(const ScreenModel& terminal);
  // The terminal's cells are no longer to be trusted (its screen was taken
  // over): the next Flush() writes every cell of the frame.
  void DistrustCells();
  // The caller's ANSI terminal is known to have ECH, CHA and REP: the
  // frame may use them.
  void UseEcmaExtras(bool on);
  bool ecma_extras() const { return extras_; }

 private:
  void Stream(std::string_view bytes, std::string* out);
  void Plain(std::string_view bytes, std::string* out);
  void CatchUp(std::string* out);  // Flush, then exact cursor and colour
  void TakeUpShown();
  bool Framing() const;
  // The difference that shows `file` on top of the frame, in *diff, and
  // the frame with it in *with; false when the file is not read without
  // doubt or costs less as it stands.
  bool FileThroughFrame(std::string_view file, ScreenModel* with,
                        std::string* diff, DiffEnd* end) const;

  TermKind kind_;
  std::unique_ptr<ScreenModel> shown_;   // fed every byte appended
  std::unique_ptr<ScreenModel> wanted_;  // the frame, drawn without a parser
  CursorKnown cursor_ = CursorKnown::kNo;
  int attr_ = kUnknownAttr;   // the terminal's colour
  bool cells_known_ = false;  // the caller's screen has been cleared
  bool cells_trusted_ = true;
  bool dirty_ = false;  // the frame changed since the last Flush
  bool extras_ = false;  // ECH, CHA and REP
  // Before the first clear only what the program asked for is sent: the
  // text goes where the BBS left the cursor unless it was moved.
  bool move_asked_ = false;
  bool attr_asked_ = false;
  // The screen file on its way (BeginFile to EndFile).
  enum class FileWay { kNone, kRaw, kFrame };
  FileWay file_way_ = FileWay::kNone;
  std::size_t file_left_ = 0;      // plan bytes not sent yet
  std::size_t plan_size_ = 0;      // kFrame: the whole difference
  std::uint64_t file_clears_ = 0;  // shown_->clears() at its start
  bool file_lf_uncertain_ = false;  // kRaw: an LF since the last CR, mid-row
  CursorKnown file_end_cursor_ = CursorKnown::kYes;  // kFrame, sent whole
  int file_end_attr_ = kUnknownAttr;
  // A file through the frame: the frame's cells before it and with it.
  struct FileCells;
  std::unique_ptr<FileCells> file_cells_;  // BeginFile to its end
  std::unique_ptr<FileCells> held_;        // KeepFileInFrame(stoppable)
};

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_ENCODER_H_
