/*
 * Writes records as quoted text blocks or a JSON array and reads both forms back. The exporters
 * cut each field with FieldBytes and leave the escaping to AppendQuoted. ParseImport looks at the
 * first byte that is not blank and hands the stream to the JSON parser or to ParseText. ParseText
 * is a small state machine fed by NextLine: DecodeTextValue turns a quoted value into field bytes,
 * and a record is appended only at its "end". The first error stops the import.
 */
#include "tools/profiles/profile_formats.h"

#include <cctype>
#include <optional>
#include <sstream>

#include "tools/profiles/field_codec.h"
#include "tools/profiles/import_fields.h"
#include "tools/profiles/json_import.h"

namespace profiles_tool {
namespace {

using profile_record::kEntryCount;
using profile_record::kLineWidth;
using profile_record::kNameWidth;
using profile_record::kShownLines;

// An export's longest line is about 210 bytes (48 bytes, each \\xHH).
constexpr std::size_t kMaxLineBytes = 4096;

// The width is passed because a full field has no terminator: reading it as a C string would run
// into the next field.
std::string_view FieldBytes(const char* field, int width) {
  return Significant(std::string_view(field, static_cast<std::size_t>(width)));
}

bool HasUnseenEntry(const prf& r) {
  return !FieldBytes(r.data[kShownLines].line, kLineWidth).empty();
}

void Quote(std::string_view bytes, Quoting quoting, std::string* out) {
  out->push_back('"');
  AppendQuoted(bytes, quoting, out);
  out->push_back('"');
}

// --- Text form.

// Decodes the quoted value that starts at `value` (just after the opening
// quote); nothing but blanks may follow the closing one.
bool DecodeTextValue(std::string_view value, std::string* bytes,
                     std::string* err) {
  std::size_t pos = 0;
  while (pos < value.size()) {
    const char ch = value[pos];
    if (ch == '"') {
      // Blanks after the closing quote are accepted; anything else, a second quoted value
      // included, is refused rather than dropped.
      if (value.substr(pos + 1).find_first_not_of(" \t") !=
          std::string_view::npos) {
        *err = "text after the closing quote";
        return false;
      }
      return true;
    }
    if (ch == '\\') {
      // A backslash as the last character leaves the loop and is reported as a missing closing
      // quote.
      if (pos + 1 >= value.size()) break;
      const char e = value[pos + 1];
      if (e == '\\' || e == '"') {
        bytes->push_back(e);
        pos += 2;
      } else if (e == '0') {
        // Adds a real NUL to the bytes, so the text ends early and what follows is stored behind
        // it.
        bytes->push_back('\0');
        pos += 2;
      } else if (e == 'x' && pos + 3 < value.size() + 0 &&
                 std::isxdigit(static_cast<unsigned char>(value[pos + 2])) &&
                 std::isxdigit(static_cast<unsigned char>(value[pos + 3]))) {
        // Both characters were checked to be hex digits, so stoi cannot throw; "1b" gives byte 27.
        bytes->push_back(static_cast<char>(
            std::stoi(std::string(value.substr(pos + 2, 2)), nullptr, 16)));
        pos += 4;
      } else {
        *err = "unknown escape \"\\" + std::string(1, e) +
               "\"; use \\\\, \\\", \\0 or \\xHH";
        return false;
      }
      continue;
    }
    // Compared as unsigned: where char is signed, the bytes of UTF-8 glyphs are negative and would
    // be refused below as control bytes.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == 0) {
      *err = "a raw NUL byte; write it as \\0";
      return false;
    }
    if (byte < 32 || byte == 127) {
      *err = "a raw control byte; write it as \\xHH";
      return false;
    }
    char32_t c = 0;
    // Moves `pos` past the whole character, so this path adds nothing to it itself.
    if (!NextUtf8(value, &pos, &c)) {
      *err = "not UTF-8 text; export writes CP437 as its Unicode glyphs";
      return false;
    }
    if (!CharToByte(c, bytes, err)) return false;
  }
  *err = "the value has no closing quote";
  return false;
}

// One line of `in` without its LF (and CR) into `line`; false at the end.
// A line longer than kMaxLineBytes sets `too_long` and is read no further.
bool NextLine(std::istream& in, std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  // Reads the buffer directly, a byte at a time, so that the length limit applies before a huge
  // line could fill memory.
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    // Set before the LF test: an empty line returns true, and so does a last line without an LF.
    // Only a call that finds no byte at all returns false.
    any = true;
    if (c == '\n') break;
    // A line of exactly 4096 bytes passes; the next byte that is not an LF trips the limit.
    if (line->size() == kMaxLineBytes) {
      *too_long = true;  // no need to read the rest: it cannot be imported
      return true;
    }
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

bool ParseText(std::istream& in, std::string_view source, int first_line,
               std::size_t max_profiles, std::vector<prf>* out,
               std::string* err) {
  // `open` holds the profile being read and is empty between blocks. `named` and `lines_given`
  // belong to it and are reset at each "profile".
  std::optional<prf> open;
  bool named = false;
  std::vector<bool> lines_given;
  // One less than the first line, since the loop counts up before it looks at a line.
  int line_no = first_line - 1;
  std::string text_line;
  bool too_long = false;
  const auto fail = [&](const std::string& why) {
    *err = std::string(source) + ":" + std::to_string(line_no) + ": " + why;
    return false;
  };
  while (NextLine(in, &text_line, &too_long)) {
    ++line_no;
    if (too_long) return fail("longer than any line an export writes");
    std::string_view line = text_line;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    if (line == "profile") {
      if (open) return fail("\"profile\" inside a profile; close it with \"end\"");
      // Checked at the start of a block, so the profile past the limit is refused before any of
      // its fields is read.
      if (out->size() >= max_profiles) {
        return fail("more than " + std::to_string(max_profiles) +
                    " profiles; import them in parts");
      }
      // Starts from a zeroed record, so a line the block does not give stays blank.
      open = prf{};
      named = false;
      lines_given.assign(kEntryCount, false);
      continue;
    }
    if (!open) return fail("expected \"profile\" to start a profile");
    if (line == "end") {
      // Lines may be left out but the name may not, since imports match profiles by it.
      if (!named) return fail("the profile has no name; give its owner's game name");
      out->push_back(*open);
      open.reset();
      continue;
    }
    // The key is what stands before the first quote, so a "#" or a keyword inside a value is never
    // taken for syntax.
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) {
      return fail("expected name \"...\", line N \"...\" or end");
    }
    std::string_view key = line.substr(0, quote);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
      key.remove_suffix(1);
    }
    std::string bytes, why;
    if (!DecodeTextValue(line.substr(quote + 1), &bytes, &why)) return fail(why);
    if (key == "name") {
      if (named) return fail("a second name in one profile");
      if (!StoreName(bytes, &*open, &why)) return fail(why);
      named = true;
    } else if (key.starts_with("line ")) {
      const std::string number(key.substr(5));
      // Two digits at most keeps stoi clear of overflow. Anything else becomes 0, which the range
      // check below refuses along with 18 and up; "07" is taken as 7.
      const bool digits = !number.empty() && number.size() <= 2 &&
                          number.find_first_not_of("0123456789") ==
                              std::string::npos;
      const int n = digits ? std::stoi(number) : 0;
      if (n < 1 || n > kEntryCount) return fail("line numbers go from 1 to 17");
      // Lines may come in any order, but a repeat is an error rather than a silent overwrite.
      if (lines_given[n - 1]) return fail("line " + number + " given twice");
      lines_given[n - 1] = true;
      if (!StoreLine(bytes, n - 1, "line " + number, &*open, &why)) {
        return fail(why);
      }
    } else {
      return fail("unknown field \"" + std::string(key) + "\"");
    }
  }
  // Input that stops inside a block fails here, so a truncated file is not taken as complete.
  if (open) return fail("the last profile has no \"end\"");
  return true;
}

}  // namespace

std::string ExportText(std::span<const prf> records) {
  std::string out =
      "# Profiles of profile.lst, one block each; `zbx-profiles import` reads\n"
      "# this back. Escapes: \\\\ \\\" \\xHH (a byte), \\0 (the text ends;\n"
      "# what follows is kept unseen). Other characters are CP437 glyphs.\n";
  for (const prf& r : records) {
    out += "\nprofile\nname ";
    Quote(FieldBytes(r.player_name, kNameWidth), Quoting::kText, &out);
    out += '\n';
    const int count = HasUnseenEntry(r) ? kEntryCount : kShownLines;
    for (int k = 0; k < count; ++k) {
      out += "line " + std::to_string(k + 1) + " ";
      Quote(FieldBytes(r.data[k].line, kLineWidth), Quoting::kText, &out);
      out += '\n';
    }
    out += "end\n";
  }
  return out;
}

std::string ExportJson(std::span<const prf> records) {
  std::string out = "[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const prf& r = records[i];
    // The separator goes before each object rather than after it, as JSON allows no comma behind
    // the last one.
    out += i == 0 ? "\n" : ",\n";
    out += "  {\n    \"name\": ";
    Quote(FieldBytes(r.player_name, kNameWidth), Quoting::kJson, &out);
    out += ",\n    \"lines\": [";
    for (int k = 0; k < kShownLines; ++k) {
      out += k == 0 ? "\n      " : ",\n      ";
      Quote(FieldBytes(r.data[k].line, kLineWidth), Quoting::kJson, &out);
    }
    out += "\n    ]";
    if (HasUnseenEntry(r)) {
      out += ",\n    \"line17\": ";
      Quote(FieldBytes(r.data[kShownLines].line, kLineWidth), Quoting::kJson,
            &out);
    }
    out += "\n  }";
  }
  // An empty store gives "[]" on one line, which still imports as JSON.
  out += records.empty() ? "]\n" : "\n]\n";
  return out;
}

bool ParseImport(std::istream& in, std::string_view source,
                 std::size_t max_profiles, std::vector<prf>* out,
                 std::string* err) {
  // Both parsers append, and ParseText holds the size of `out` against the limit, so records left
  // from before would count.
  out->clear();
  // The form shows in the first byte that is not blank.
  int line = 1;
  std::streambuf* buf = in.rdbuf();
  // Looks at a byte before consuming it: the "[" must still be in the stream for the JSON parser.
  // LFs skipped here are counted, so error messages give the line in the whole input.
  for (int c = buf->sgetc(); c == ' ' || c == '\t' || c == '\r' || c == '\n';
       c = buf->snextc()) {
    if (c == '\n') ++line;
  }
  if (buf->sgetc() == '[') {
    return ParseJsonImport(in, source, line, max_profiles, out, err);
  }
  return ParseText(in, source, line, max_profiles, out, err);
}

bool ParseImport(std::string_view text, std::string_view source,
                 std::vector<prf>* out, std::string* err) {
  std::istringstream in{std::string(text)};
  return ParseImport(in, source, kMaxImportProfiles, out, err);
}

}  // namespace profiles_tool
