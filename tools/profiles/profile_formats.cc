/*
 * Writes profile records as text or JSON that a person can edit, and reads either back. The
 * exporters trim each field, quote it through the field codec and add the 17th entry only when it
 * holds something. ParseImport clears the output and picks ParseText or JsonReader by the first
 * character; both decode a value to CP437 bytes and let StoreField check its length. The first
 * error ends the parse with source and line. Records completed before it stay in the output, so a
 * caller must look at the result before using them.
 */
#include "tools/profiles/profile_formats.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <span>

#include "fixed_text.h"
#include "tools/profiles/field_codec.h"

namespace profiles_tool {
namespace {

using profile_record::kEntryCount;
using profile_record::kLineWidth;
using profile_record::kNameWidth;
using profile_record::kShownLines;

// Goes by the width and not by a terminator, because a full field has none.
std::string_view FieldBytes(const char* field, int width) {
  return Significant(std::string_view(field, static_cast<std::size_t>(width)));
}

// Looks at the entry with index 16. A non-zero byte anywhere in it counts, even behind a NUL,
// since dropping it would make the copy inexact.
bool HasUnseenEntry(const prf& r) {
  return !FieldBytes(r.data[kShownLines].line, kLineWidth).empty();
}

void Quote(std::string_view bytes, Quoting quoting, std::string* out) {
  out->push_back('"');
  AppendQuoted(bytes, quoting, out);
  out->push_back('"');
}

// Checks a decoded value against its field and stores it, zero-filled.
bool StoreField(const std::string& bytes, char* field, int width,
                const std::string& what, std::string* err) {
  // Counts decoded bytes, not characters of the file: \x1b counts as one, and so does a glyph that
  // takes three bytes in UTF-8. A value exactly as long as the field is accepted and leaves no
  // terminator.
  if (bytes.size() > static_cast<std::size_t>(width)) {
    *err = what + " is " + std::to_string(bytes.size()) +
           " bytes; it holds at most " + std::to_string(width) +
           (width == kLineWidth ? " (the door's editor writes 47 and a NUL)"
                                : "");
    return false;
  }
  fixed_text::SetFull(std::span<char>(field, static_cast<std::size_t>(width)),
                      bytes);
  return true;
}

// Tests the stored field, so it must run after StoreField. Only the first byte counts: a name
// given as "\0x" has two bytes but reads as empty and is refused.
bool CheckName(const prf& r, std::string* err) {
  if (r.player_name[0] == '\0') {
    *err = "the profile has no name; give its owner's game name";
    return false;
  }
  return true;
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
      if (value.substr(pos + 1).find_first_not_of(" \t") !=
          std::string_view::npos) {
        *err = "text after the closing quote";
        return false;
      }
      return true;
    }
    if (ch == '\\') {
      // A backslash at the very end has nothing to escape, so it is reported as a missing closing
      // quote.
      if (pos + 1 >= value.size()) break;
      const char e = value[pos + 1];
      if (e == '\\' || e == '"') {
        bytes->push_back(e);
        pos += 2;
      } else if (e == '0') {
        // Takes no further digits, so \012 is a NUL followed by the characters 1 and 2.
        bytes->push_back('\0');
        pos += 2;
      } else if (e == 'x' && pos + 3 < value.size() + 0 &&
                 std::isxdigit(static_cast<unsigned char>(value[pos + 2])) &&
                 std::isxdigit(static_cast<unsigned char>(value[pos + 3]))) {
        // Both digits were checked above, so stoi cannot throw here; "1b" becomes the byte 0x1B.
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
    // NextUtf8 moves the position past the character itself, so this path has no step of its own.
    if (!NextUtf8(value, &pos, &c)) {
      *err = "not UTF-8 text; export writes CP437 as its Unicode glyphs";
      return false;
    }
    if (!CharToByte(c, bytes, err)) return false;
  }
  *err = "the value has no closing quote";
  return false;
}

bool ParseText(std::string_view text, std::string_view source,
               std::vector<prf>* out, std::string* err) {
  // Holds the profile being read, and being set is what marks the parser as inside a block. It
  // reaches the output only at "end", so a half-read profile is never added.
  std::optional<prf> open;
  bool named = false;
  std::vector<bool> lines_given;
  int line_no = 0;
  std::size_t start = 0;
  // Returns false so that a caller can report and leave in one statement. After the loop the line
  // number is still that of the last line read, which is where a missing "end" is reported.
  const auto fail = [&](const std::string& why) {
    *err = std::string(source) + ":" + std::to_string(line_no) + ": " + why;
    return false;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a newline; start then passes the end of the text and the loop
    // finishes.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_no;
    // Accepts files with CRLF line ends, whose carriage return would otherwise spoil the keyword
    // comparisons.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line.remove_prefix(first);
    if (line == "profile") {
      if (open) return fail("\"profile\" inside a profile; close it with \"end\"");
      // Starts from all zeros, so lines that are not given stay empty. The name and the lines may
      // then come in any order.
      open = prf{};
      named = false;
      lines_given.assign(kEntryCount, false);
      continue;
    }
    if (!open) return fail("expected \"profile\" to start a profile");
    if (line == "end") {
      if (!named) return fail("the profile has no name; give its owner's game name");
      out->push_back(*open);
      open.reset();
      continue;
    }
    // Everything before the first quote is the key, so blanks between the two are trimmed below
    // and the value may contain further escaped quotes.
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
      if (!StoreField(bytes, open->player_name, kNameWidth, "the name", &why) ||
          !CheckName(*open, &why)) {
        return fail(why);
      }
      named = true;
    } else if (key.starts_with("line ")) {
      const std::string number(key.substr(5));
      const bool digits = !number.empty() && number.size() <= 2 &&
                          number.find_first_not_of("0123456789") ==
                              std::string::npos;
      const int n = digits ? std::stoi(number) : 0;
      if (n < 1 || n > kEntryCount) return fail("line numbers go from 1 to 17");
      if (lines_given[n - 1]) return fail("line " + number + " given twice");
      lines_given[n - 1] = true;
      if (!StoreField(bytes, open->data[n - 1].line, kLineWidth,
                      "line " + number, &why)) {
        return fail(why);
      }
    } else {
      return fail("unknown field \"" + std::string(key) + "\"");
    }
  }
  if (open) return fail("the last profile has no \"end\"");
  return true;
}

// --- JSON form.

class JsonReader {
 public:
  // Stores views only, so the text and the source name must outlive the reader. The position is
  // never rewound, so one reader serves one Parse.
  JsonReader(std::string_view text, std::string_view source)
      : text_(text), source_(source) {}

  bool Parse(std::vector<prf>* out, std::string* err) {
    // Must be set before anything can fail, because Fail writes its message through this pointer.
    err_ = err;
    if (!Expect('[')) return false;
    Skip();
    // An empty array is valid and yields no records.
    if (Peek() == ']') return Finish(1);
    for (;;) {
      prf record{};
      if (!Object(&record)) return false;
      out->push_back(record);
      Skip();
      // After a comma the loop requires another object, so a comma before the closing bracket is
      // refused.
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      return Finish(0);
    }
  }

 private:
  bool Finish(int) {
    if (!Expect(']')) return false;
    Skip();
    if (pos_ != text_.size()) return Fail("text after the closing \"]\"");
    return true;
  }

  bool Object(prf* record) {
    if (!Expect('{')) return false;
    bool named = false, had_lines = false, had_17 = false;
    Skip();
    // Answers an empty object with the real problem, the missing name, where the loop below would
    // complain about a missing quote.
    if (Peek() == '}') return Fail("the profile has no name; give its owner's game name");
    for (;;) {
      std::string key, why;
      Skip();
      if (!String(&key)) return false;
      if (!Expect(':')) return false;
      Skip();
      // Keys may come in any order but only once. A second "name" fails this condition and falls
      // through to the last branch, whose message covers unknown and repeated keys alike.
      if (key == "name" && !named) {
        std::string bytes;
        if (!String(&bytes)) return false;
        if (!StoreField(bytes, record->player_name, kNameWidth, "the name",
                        &why) ||
            !CheckName(*record, &why)) {
          return Fail(why);
        }
        named = true;
      } else if (key == "lines" && !had_lines) {
        if (!Lines(record)) return false;
        had_lines = true;
      } else if (key == "line17" && !had_17) {
        std::string bytes;
        if (!String(&bytes)) return false;
        // The entry that callers do not see has its own key, because the lines array stops at 16.
        if (!StoreField(bytes, record->data[kShownLines].line, kLineWidth,
                        "line17", &why)) {
          return Fail(why);
        }
        had_17 = true;
      } else {
        return Fail("unknown or repeated key \"" + key +
                    "\"; a profile has name, lines and line17");
      }
      Skip();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (!Expect('}')) return false;
      // Can be decided only at the closing brace, since the name may be the last key.
      if (!named) return Fail("the profile has no name; give its owner's game name");
      return true;
    }
  }

  bool Lines(prf* record) {
    if (!Expect('[')) return false;
    Skip();
    if (Peek() == ']') {
      ++pos_;
      return true;
    }
    for (int n = 0;; ++n) {
      // Checked before the next string is read, so the index never goes beyond 15 and a 17th
      // element cannot slip into the unseen entry. A shorter array leaves the remaining lines
      // zero.
      if (n >= kShownLines) return Fail("more than 16 lines");
      Skip();
      std::string bytes, why;
      if (!String(&bytes)) return false;
      if (!StoreField(bytes, record->data[n].line, kLineWidth,
                      "line " + std::to_string(n + 1), &why)) {
        return Fail(why);
      }
      Skip();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      return Expect(']');
    }
  }

  bool Hex4(char32_t* value) {
    // Expects the position on the first digit and moves it only when all four are good. "001b"
    // builds up as 0, 0, 1 and then 1 * 16 + 11 = 27.
    if (pos_ + 4 > text_.size()) return Fail("a short \\u escape");
    *value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[pos_ + k];
      if (!std::isxdigit(static_cast<unsigned char>(h))) {
        return Fail("a bad \\u escape");
      }
      *value = *value * 16 +
               static_cast<char32_t>(std::stoi(std::string(1, h), nullptr, 16));
    }
    pos_ += 4;
    return true;
  }

  // A JSON string; each character stands for its CP437 byte, and \u0000 to
  // \u001f and \u007f for those bytes.
  bool String(std::string* bytes) {
    if (!Expect('"')) return false;
    while (pos_ < text_.size()) {
      const char ch = text_[pos_];
      if (ch == '"') {
        ++pos_;
        return true;
      }
      std::string why;
      if (ch == '\\') {
        if (pos_ + 1 >= text_.size()) break;
        const char e = text_[pos_ + 1];
        // Steps over the backslash and the letter before the switch, so Hex4 finds its digits at
        // the current position.
        pos_ += 2;
        char32_t c = 0;
        switch (e) {
          case '"': case '\\': case '/': c = static_cast<char32_t>(e); break;
          case 'b': c = 8; break;
          case 'f': c = 12; break;
          case 'n': c = 10; break;
          case 'r': c = 13; break;
          case 't': c = 9; break;
          case 'u':
            if (!Hex4(&c)) return false;
            if (c >= 0xD800 && c < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
              pos_ += 2;
              char32_t low = 0;
              if (!Hex4(&low)) return false;
              c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            }
            break;
          default:
            return Fail("unknown escape \"\\" + std::string(1, e) + "\"");
        }
        if (c < 32 || c == 127) {
          bytes->push_back(static_cast<char>(c));
        } else if (!CharToByte(c, bytes, &why)) {
          return Fail(why);
        }
        continue;
      }
      if (static_cast<unsigned char>(ch) < 32) {
        return Fail("a raw control byte in a string; write it as \\u00HH");
      }
      char32_t c = 0;
      if (!NextUtf8(text_, &pos_, &c)) return Fail("not UTF-8 text");
      if (!CharToByte(c, bytes, &why)) return Fail(why);
    }
    return Fail("a string has no closing quote");
  }

  void Skip() {
    // strchr also finds the terminator of its search string, so the last test is needed to keep a
    // NUL in the input from passing as a blank.
    while (pos_ < text_.size() &&
           std::strchr(" \t\r\n", text_[pos_]) != nullptr && text_[pos_]) {
      ++pos_;
    }
  }
  // At the end of the text this gives NUL, which matches no bracket, comma or quote, so callers
  // need no end check of their own.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool Expect(char c) {
    // Blanks are skipped first, so a mismatch is reported on the line of the offending character.
    // On failure the position stays there.
    Skip();
    if (Peek() != c) {
      return Fail(std::string("expected \"") + c + "\"");
    }
    ++pos_;
    return true;
  }
  bool Fail(const std::string& why) {
    int line = 1;
    for (std::size_t k = 0; k < pos_ && k < text_.size(); ++k) {
      if (text_[k] == '\n') ++line;
    }
    *err_ = std::string(source_) + ":" + std::to_string(line) + ": " + why;
    return false;
  }

  std::string_view text_;
  std::string_view source_;
  std::size_t pos_ = 0;
  std::string* err_ = nullptr;
};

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
    // The comma goes before each record but the first, so none is left hanging after the last.
    out += i == 0 ? "\n" : ",\n";
    out += "  {\n    \"name\": ";
    Quote(FieldBytes(r.player_name, kNameWidth), Quoting::kJson, &out);
    out += ",\n    \"lines\": [";
    for (int k = 0; k < kShownLines; ++k) {
      out += k == 0 ? "\n      " : ",\n      ";
      Quote(FieldBytes(r.data[k].line, kLineWidth), Quoting::kJson, &out);
    }
    out += "\n    ]";
    // Written under its own key, since the reader refuses a lines array with more than 16
    // elements.
    if (HasUnseenEntry(r)) {
      out += ",\n    \"line17\": ";
      Quote(FieldBytes(r.data[kShownLines].line, kLineWidth), Quoting::kJson,
            &out);
    }
    out += "\n  }";
  }
  // Without records this completes "[]", which the reader accepts as an empty list.
  out += records.empty() ? "]\n" : "\n]\n";
  return out;
}

bool ParseImport(std::string_view text, std::string_view source,
                 std::vector<prf>* out, std::string* err) {
  // Drops what the caller's vector held, so old records cannot mix with imported ones.
  out->clear();
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // A JSON export starts with a bracket, while text starts with a comment or "profile". Blank
  // input has no first character and goes to ParseText, which succeeds with no records.
  if (first != std::string_view::npos && text[first] == '[') {
    return JsonReader(text, source).Parse(out, err);
  }
  return ParseText(text, source, out, err);
}

}  // namespace profiles_tool
