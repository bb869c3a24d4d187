/*
 * Goes through the raw bytes of a store and gathers one sentence for each thing found, without
 * printing or changing anything. CheckStore judges the size, then cuts the name and lines of each
 * whole record out of the bytes with Field and passes them to CheckText. Names are collected on
 * the way, since duplicates can be told only once all records have been seen.
 */
#include "tools/profiles/store_check.h"

#include <cstdio>
#include <map>

#include "data/profile_record.h"
#include "fixed_text.h"
#include "tools/profiles/field_codec.h"

namespace profiles_tool {
namespace {

constexpr std::size_t kRecord = profile_record::kRecordSize;

// The view points into `record` and ends at the terminator, or at `width` when there is none. A
// size equal to the width therefore means an unterminated field, which the checks below rely on.
std::string_view Field(std::string_view record, int offset, int width) {
  return fixed_text::Get(record.data() + offset,
                         static_cast<std::size_t>(width));
}

const char* ControlName(unsigned char byte) {
  switch (byte) {
    case 7: return "BEL";
    case 8: return "backspace";
    case 9: return "tab";
    case 10: return "line feed";
    case 12: return "form feed";
    case 13: return "carriage return";
    case 22: return "AVATAR ^V";
    case 25: return "AVATAR ^Y";
    case 27: return "ESC";
    case 127: return "DEL";
    default: return "control";
  }
}

std::string Where(std::size_t index, std::string_view name) {
  return "record " + std::to_string(index + 1) + " (\"" + Printable(name) +
         "\")";
}

// Adds a finding for each control byte, so a line with three of them gives three.
void CheckText(std::string_view text, const std::string& where,
               std::vector<Finding>* out) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Where char is signed, bytes from 128 up would be negative and fail the test below, and every
    // accented letter or line-drawing glyph would be reported.
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte >= 32 && byte != 127) continue;
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", byte);
    // Columns count stored bytes from 1, colour markup included: an ESC at offset 4 reads "column
    // 5: byte 0x1B (ESC)".
    out->push_back({true, where + ", column " + std::to_string(k + 1) +
                              ": byte " + code + " (" + ControlName(byte) +
                              ") would reach the caller's terminal as a "
                              "command; remove or re-type the line"});
  }
}

}  // namespace

std::vector<Finding> CheckStore(std::string_view bytes) {
  std::vector<Finding> out;
  const std::size_t count = bytes.size() / kRecord;
  if (bytes.size() % kRecord != 0) {
    out.push_back({true, std::to_string(bytes.size()) +
                             " bytes is no whole number of " +
                             std::to_string(kRecord) + "-byte records: the " +
                             std::to_string(bytes.size() % kRecord) +
                             " bytes at the end are dropped at the next save"});
  }
  // The upper-cased key brings "Nova" and "NOVA" together. Records without a name stay out, or
  // they would be reported as duplicates of one another.
  std::map<std::string, std::vector<std::size_t>> by_name;  // upper-cased
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view record = bytes.substr(i * kRecord, kRecord);
    const std::string_view name = Field(record, profile_record::kNameOffset,
                                        profile_record::kNameWidth);
    const std::string where = Where(i, name);
    if (name.empty()) {
      out.push_back({true, where + ": no name, so no player owns it; "
                               "`remove --index " + std::to_string(i + 1) +
                               " \"\"` removes it"});
    } else {
      by_name[fixed_text::AsciiUpper(name)].push_back(i);
    }
    if (name.size() == static_cast<std::size_t>(profile_record::kNameWidth)) {
      // Only a note, because the door itself stores such names, so it does not make `check` fail.
      out.push_back({false, where + ": the name fills all 30 bytes without a "
                                "terminator (as the door stores 30-character "
                                "game names)"});
    }
    CheckText(name, where + " name", &out);
    for (int k = 0; k < profile_record::kShownLines; ++k) {
      const std::string_view line =
          Field(record, profile_record::kDataOffset + k * profile_record::kLineWidth,
                profile_record::kLineWidth);
      const std::string at = where + " line " + std::to_string(k + 1);
      if (line.size() == static_cast<std::size_t>(profile_record::kLineWidth)) {
        out.push_back({true, at + ": fills all 48 bytes without a terminator "
                                  "(the editor writes at most 47); shorten it"});
      }
      CheckText(line, at, &out);
    }
  }
  for (const auto& [upper, at] : by_name) {
    if (at.size() < 2) continue;
    std::string list;
    for (const std::size_t i : at) {
      list += (list.empty() ? "" : ", ") + std::to_string(i + 1);
    }
    // The map's key has lost the original case, so the message takes the name as the first of
    // these records spells it.
    const std::string_view name = Field(bytes.substr(at[0] * kRecord, kRecord),
                                        0, profile_record::kNameWidth);
    out.push_back({true, "records " + list + " share the name \"" +
                             Printable(name) +
                             "\" (names match without case); the door edits "
                             "them all as one player's: keep one with "
                             "`remove --index N NAME`"});
  }
  return out;
}

}  // namespace profiles_tool
