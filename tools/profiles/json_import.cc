/*
 * Parses a JSON list of profiles into records without building a document tree. ParseJsonImport
 * chains two helpers: TokenGuard sits between the source and the nlohmann parser and cuts the
 * input off at an overlong token, while ProfileSax takes the parser's events, fills one record at
 * a time and appends it when its object closes. A handler that returns false stops the parse, and
 * the reason it left becomes the error message. Records finished before an error stay in the
 * output vector.
 */
#include "tools/profiles/json_import.h"

#include <cstdint>
#include <exception>
#include <streambuf>

#include <nlohmann/json.hpp>

#include "tools/profiles/field_codec.h"
#include "tools/profiles/import_fields.h"

namespace profiles_tool {
namespace {

using Json = nlohmann::json;

// The longest value or number a profile can hold (48 bytes, each escaped as
// \u00HH) with room to spare: nlohmann keeps each token whole, so a longer
// one is refused here, before it is buffered.
constexpr std::size_t kMaxToken = 4096;

// Passes the bytes of `source` through to the parser, counting lines (for
// messages) and ending the input at a token longer than kMaxToken.
class TokenGuard final : public std::streambuf {
 public:
  TokenGuard(std::streambuf* source, int first_line)
      : source_(source), lines_before_(first_line) {}

  bool too_long() const { return too_long_; }
  // The line the parser has read up to.
  int line() const {
    int line = lines_before_;
    for (const char* p = eback(); p != nullptr && p < gptr(); ++p) {
      if (*p == '\n') ++line;
    }
    return line;
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (const char* p = eback(); p != nullptr && p < egptr(); ++p) {
      if (*p == '\n') ++lines_before_;
    }
    if (too_long_) return traits_type::eof();
    // sgetn gathers source chunks until the buffer is full or the source ends, so a short count is
    // normal near the end.
    const std::streamsize n = source_->sgetn(buffer_, sizeof buffer_);
    if (n <= 0) return traits_type::eof();
    std::streamsize pass = 0;
    for (; pass < n; ++pass) {
      if (!Count(buffer_[pass])) {
        too_long_ = true;
        break;
      }
    }
    if (pass == 0) return traits_type::eof();
    // Hands on just the bytes before the overlong one; the parser uses them up, calls again and
    // then gets the end of input.
    setg(buffer_, buffer_, buffer_ + pass);
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Tracks strings and bare tokens; false once one runs too long.
  bool Count(char c) {
    if (in_string_) {
      // The byte after a backslash is skipped over, so an escaped quote does not end the string.
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
        run_ = 0;
        return true;
      }
    } else if (c == '"') {
      in_string_ = true;
      run_ = 0;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' ||
               c == ':' || c == '[' || c == ']' || c == '{' || c == '}') {
      run_ = 0;
      return true;
    }
    return ++run_ <= kMaxToken;
  }

  std::streambuf* const source_;
  int lines_before_;
  bool in_string_ = false;
  bool escaped_ = false;
  bool too_long_ = false;
  std::size_t run_ = 0;
  char buffer_[16 * 1024];
};

// Builds records from the parser's events: an array of objects with
// "name", "lines" (up to 16 strings) and "line17".
class ProfileSax final : public nlohmann::json_sax<Json> {
 public:
  ProfileSax(std::size_t max_profiles, std::vector<prf>* out)
      : max_profiles_(max_profiles), out_(out) {}

  const std::string& why() const { return why_; }

  bool null() override { return NotAString(); }
  bool boolean(bool) override { return NotAString(); }
  bool number_integer(number_integer_t) override { return NotAString(); }
  bool number_unsigned(number_unsigned_t) override { return NotAString(); }
  bool number_float(number_float_t, const string_t&) override {
    return NotAString();
  }
  bool binary(binary_t&) override { return NotAString(); }

  bool string(string_t& value) override {
    std::string bytes;
    // Decoded before the position is checked, so a character CP437 lacks is reported first,
    // wherever the string stands.
    if (!DecodeJsonValue(value, &bytes, &why_)) return false;
    if (depth_ == 3) {
      if (lines_ >= profile_record::kShownLines) {
        return Fail("more than 16 lines");
      }
      const int n = lines_++;
      return StoreLine(bytes, n, "line " + std::to_string(n + 1), &record_,
                       &why_);
    }
    if (depth_ != 2) {
      return Fail(depth_ == 1 ? "a profile is an object inside the list"
                              : "expected an array of profiles");
    }
    if (key_ == "name") {
      named_ = true;
      return StoreName(bytes, &record_, &why_);
    }
    if (key_ == "line17") {
      return StoreLine(bytes, profile_record::kShownLines, "line17", &record_,
                       &why_);
    }
    return Fail("\"" + key_ + "\" takes a list of 16 lines");
  }

  bool start_object(std::size_t) override {
    if (depth_ != 1) return Fail("a profile is an object inside the list");
    // Counts whatever `out` already held too, so the cap is on the whole vector and not on this
    // list alone.
    if (out_->size() >= max_profiles_) {
      return Fail("more than " + std::to_string(max_profiles_) +
                  " profiles; import them in parts");
    }
    depth_ = 2;
    // Starts afresh, so a profile without "lines" or "line17" takes nothing over from the one
    // before it.
    record_ = prf{};
    keys_seen_ = 0;
    named_ = false;
    return true;
  }

  bool key(string_t& key) override {
    static constexpr const char* kKeys[] = {"name", "lines", "line17"};
    for (unsigned k = 0; k < 3; ++k) {
      if (key == kKeys[k] && (keys_seen_ & (1u << k)) == 0) {
        keys_seen_ |= 1u << k;
        key_ = key;
        return true;
      }
    }
    return Fail("unknown or repeated key \"" + key +
                "\"; a profile has name, lines and line17");
  }

  bool end_object() override {
    // Keys may come in any order, so a missing name can be known only when the object closes.
    if (!named_) return Fail("the profile has no name; give its owner's game name");
    out_->push_back(record_);
    depth_ = 1;
    return true;
  }

  bool start_array(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    // Inside a profile just "lines" opens a list. The key is accepted once per profile, so
    // restarting lines_ at 0 cannot overwrite lines already stored.
    if (depth_ == 2 && key_ == "lines") {
      depth_ = 3;
      lines_ = 0;
      return true;
    }
    return Fail(depth_ == 2 ? "\"" + key_ + "\" takes a string"
                            : "expected a profile object");
  }

  bool end_array() override {
    depth_ = depth_ == 3 ? 2 : 0;
    return true;
  }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 3:
    // syntax error ...": the part after the position.
    std::string what = ex.what();
    const std::size_t colon = what.find(": ");
    why_ = colon == std::string::npos ? what : what.substr(colon + 2);
    return false;
  }

 private:
  bool NotAString() {
    return Fail(depth_ == 2 || depth_ == 3 ? "expected a string"
                                           : "expected an array of profiles");
  }
  bool Fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

  const std::size_t max_profiles_;
  std::vector<prf>* const out_;
  int depth_ = 0;  // 1 the list, 2 a profile, 3 its lines
  prf record_{};
  // The last accepted key; it tells string() and start_array() where the value that follows
  // belongs.
  std::string key_;
  unsigned keys_seen_ = 0;
  bool named_ = false;
  int lines_ = 0;
  std::string why_;
};

}  // namespace

bool ParseJsonImport(std::istream& in, std::string_view source,
                     int first_line, std::size_t max_profiles,
                     std::vector<prf>* out, std::string* err) {
  // Takes over the stream's buffer at its current position, which is why the caller passes the
  // line number that position has.
  TokenGuard guard(in.rdbuf(), first_line);
  std::istream guarded(&guard);
  ProfileSax sax(max_profiles, out);
  bool ok = false;
  try {
    ok = Json::sax_parse(guarded, &sax);
  } catch (const std::exception& e) {
    ok = false;
    // A reason recorded by a handler wins over the exception's own text and is reported below.
    if (sax.why().empty()) {
      *err = std::string(source) + ":" + std::to_string(guard.line()) + ": " +
             e.what();
      return false;
    }
  }
  if (ok) return true;
  // The guard is asked first: once it has cut the input, the parser's own complaint is merely
  // about an unexpected end.
  const std::string why =
      guard.too_long() ? "a value longer than any profile field" : sax.why();
  *err = std::string(source) + ":" + std::to_string(guard.line()) + ": " + why;
  return false;
}

}  // namespace profiles_tool
