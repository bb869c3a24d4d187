// A parser sink that renders each event as one short line, for trace tests:
//   text "AB"   control 0d   csi H 3,4   csi ?h 25   esc (B
// Text events that follow each other are merged, since how text is split
// depends on how the bytes arrived.
#ifndef ZBX_TESTS_KIT_SCREEN_RECORDING_SINK_H_
#define ZBX_TESTS_KIT_SCREEN_RECORDING_SINK_H_

#include <cstdio>
#include <string>
#include <vector>

#include "kit/screen/ansi_parser.h"

namespace test_support {

class RecordingSink final : public kit::ParserSink {
 public:
  std::vector<std::string> trace;

  void OnText(std::string_view text) override {
    if (!trace.empty() && trace.back().starts_with("text \"")) {
      trace.back().pop_back();  // closing quote
      trace.back().append(text);
      trace.back() += '"';
      return;
    }
    trace.push_back("text \"" + std::string(text) + "\"");
  }
  void OnControl(std::uint8_t code) override {
    char buf[16];
    std::snprintf(buf, sizeof buf, "control %02x", code);
    trace.emplace_back(buf);
  }
  void OnCsi(const kit::CsiParams& p, std::string_view intermediates,
             std::uint8_t final_byte) override {
    std::string line = "csi ";
    if (p.marker != 0) line += static_cast<char>(p.marker);
    line.append(intermediates);
    line += static_cast<char>(final_byte);
    for (int i = 0; i < p.count; ++i) {
      line += i == 0 ? ' ' : ',';
      if (p.values[i] >= 0) line += std::to_string(p.values[i]);
    }
    trace.push_back(line);
  }
  void OnEscape(std::string_view intermediates,
                std::uint8_t final_byte) override {
    trace.push_back("esc " + std::string(intermediates) +
                    static_cast<char>(final_byte));
  }
};

// The same stream as `chunks`, one byte per chunk: a parser must give the
// same events however its input is split.
inline std::vector<std::string> OneBytePerChunk(
    const std::vector<std::string>& chunks) {
  std::vector<std::string> bytes;
  for (const std::string& chunk : chunks) {
    for (char b : chunk) bytes.emplace_back(1, b);
  }
  return bytes;
}

}  // namespace test_support

#endif  // ZBX_TESTS_KIT_SCREEN_RECORDING_SINK_H_
