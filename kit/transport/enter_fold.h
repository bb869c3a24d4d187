// Enter as terminals and telnet clients send it: CR, CR LF or CR NUL (the
// two forms RFC 854 gives a carriage return). An LF or NUL that directly
// follows a CR is dropped, so each form reaches the door as one CR on every
// transport. The state lives between reads: the pair may arrive split.
#ifndef ZBX_KIT_TRANSPORT_ENTER_FOLD_H_
#define ZBX_KIT_TRANSPORT_ENTER_FOLD_H_

#include <cstddef>
#include <string>

namespace kit {

class EnterFold final {
 public:
  // Whether the next byte of the stream, `c`, is kept.
  bool Keep(char c) {
    if (after_cr_ && (c == '\0' || c == '\n')) {
      after_cr_ = false;
      return false;
    }
    after_cr_ = c == '\r';
    return true;
  }

  // Folds, in place, the bytes of *bytes from `from` on: the ones a read
  // just appended.
  void Apply(std::string* bytes, std::size_t from) {
    std::size_t to = from;
    for (std::size_t i = from; i < bytes->size(); ++i) {
      if (Keep((*bytes)[i])) (*bytes)[to++] = (*bytes)[i];
    }
    bytes->resize(to);
  }

 private:
  bool after_cr_ = false;
};

}  // namespace kit

#endif  // ZBX_KIT_TRANSPORT_ENTER_FOLD_H_
