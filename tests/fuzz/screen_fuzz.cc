// Fuzz target for the screen model's ANSI/AVATAR interpreter, built with the
// other fuzz targets (CMakeLists.txt here) or by hand, from the repository
// root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     -Ikit/include tests/fuzz/screen_fuzz.cc kit/screen/*.cc -o screen_fuzz
//
// The first byte picks AVATAR on or off and how the rest is chunked; the
// model must never leave the screen, whatever arrives, and the chunks must
// leave the same screen as the bytes fed at once. A resting cut of the
// bytes must leave the model outside any sequence or code, unless it takes
// them all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kit/screen/resting_cut.h"
#include "kit/screen/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  kit::ScreenModel model;
  model.SetAvatar(data[0] & 1);
  const std::size_t chunk = (data[0] >> 1) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1),
                               size - 1);
  for (std::size_t i = 0; i < bytes.size(); i += chunk) {
    model.Feed(bytes.substr(i, chunk));
    if (model.cursor_row() < 0 || model.cursor_row() >= kit::kScreenRows ||
        model.cursor_col() < 0 || model.cursor_col() >= kit::kScreenCols) {
      std::abort();
    }
  }
  kit::ScreenModel whole;
  whole.SetAvatar(data[0] & 1);
  whole.Feed(bytes);
  if (whole.cursor_row() != model.cursor_row() ||
      whole.cursor_col() != model.cursor_col() ||
      whole.attr() != model.attr()) {
    std::abort();
  }
  for (int row = 0; row < kit::kScreenRows; ++row) {
    for (int col = 0; col < kit::kScreenCols; ++col) {
      if (!(whole.At(row, col) == model.At(row, col))) std::abort();
    }
  }
  const std::size_t cut = kit::RestingCut(bytes, chunk, data[0] & 1);
  if (cut > bytes.size()) std::abort();
  kit::ScreenModel upto;
  upto.SetAvatar(data[0] & 1);
  upto.Feed(bytes.substr(0, cut));
  if (upto.InSequence() && cut < bytes.size()) std::abort();
  return 0;
}
