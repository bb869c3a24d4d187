#include "kit/screen/resting_cut.h"

#include <algorithm>
#include <cstdint>

#include "kit/screen/ansi_parser.h"
#include "kit/screen/avatar_parser.h"

namespace kit {
namespace {

class Ignore final : public ParserSink {
 public:
  void OnText(std::string_view /*text*/) override {}
  void OnControl(std::uint8_t /*code*/) override {}
  void OnCsi(const CsiParams& /*params*/, std::string_view /*intermediates*/,
             std::uint8_t /*final_byte*/) override {}
  void OnEscape(std::string_view /*intermediates*/,
                std::uint8_t /*final_byte*/) override {}
};

// The bytes one at a time, through the parsers the screen model uses.
class Wire {
 public:
  explicit Wire(bool avatar) : avatar_on_(avatar) {}
  void Feed(char byte) {
    const std::string_view one(&byte, 1);
    if (avatar_on_) {
      avatar_.Feed(one);
    } else {
      ansi_.Feed(one);
    }
  }
  bool Open() const {
    return ansi_.InSequence() || (avatar_on_ && avatar_.InCode());
  }

 private:
  bool avatar_on_;
  Ignore ignore_;
  AnsiParser ansi_{&ignore_};
  AvatarParser avatar_{&ignore_, &ansi_};
};

}  // namespace

std::size_t RestingCut(std::string_view bytes, std::size_t n, bool avatar) {
  n = std::min(n, bytes.size());
  Wire wire(avatar);
  std::size_t rest = 0;  // the last point at rest up to n
  for (std::size_t i = 0; i < n; ++i) {
    wire.Feed(bytes[i]);
    if (!wire.Open()) rest = i + 1;
  }
  if (rest == n || rest > 0) return rest;
  for (std::size_t i = n; i < bytes.size(); ++i) {
    wire.Feed(bytes[i]);
    if (!wire.Open()) return i + 1;
  }
  return bytes.size();
}

}  // namespace kit
