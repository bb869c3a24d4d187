// Sequences of VT100/VT220/xterm and ANSI-BBS terminals. CSI forms follow
// ECMA-48 5.4 (parameters, then a final byte); SS3 forms are the VT100
// application-cursor keys and the PF1-PF4 keys used as F1-F4.
#include "kit/input/key_table.h"

#include <array>

#include "od_kit.h"

namespace kit {
namespace {

struct SequenceKey {
  std::string_view after_esc;
  std::uint8_t scan_code;
};

constexpr std::array kSequences = {
    // Cursor keys: ANSI (CSI), application mode (SS3), VT52 (ESC letter).
    SequenceKey{"[A", OD_KEY_UP},     SequenceKey{"[B", OD_KEY_DOWN},
    SequenceKey{"[C", OD_KEY_RIGHT},  SequenceKey{"[D", OD_KEY_LEFT},
    SequenceKey{"OA", OD_KEY_UP},     SequenceKey{"OB", OD_KEY_DOWN},
    SequenceKey{"OC", OD_KEY_RIGHT},  SequenceKey{"OD", OD_KEY_LEFT},
    SequenceKey{"A", OD_KEY_UP},      SequenceKey{"B", OD_KEY_DOWN},
    SequenceKey{"C", OD_KEY_RIGHT},   SequenceKey{"D", OD_KEY_LEFT},
    // Editing keypad: xterm letters, VT220 "n~" codes (rxvt uses 7 and 8).
    SequenceKey{"[H", OD_KEY_HOME},   SequenceKey{"OH", OD_KEY_HOME},
    SequenceKey{"[1~", OD_KEY_HOME},  SequenceKey{"[7~", OD_KEY_HOME},
    SequenceKey{"[F", OD_KEY_END},    SequenceKey{"OF", OD_KEY_END},
    SequenceKey{"[4~", OD_KEY_END},   SequenceKey{"[8~", OD_KEY_END},
    SequenceKey{"[2~", OD_KEY_INSERT}, SequenceKey{"[3~", OD_KEY_DELETE},
    SequenceKey{"[5~", OD_KEY_PGUP},  SequenceKey{"[6~", OD_KEY_PGDN},
    // Function keys: PF1-PF4, then the VT220 numbering (16 is skipped).
    SequenceKey{"OP", OD_KEY_F1},     SequenceKey{"OQ", OD_KEY_F2},
    SequenceKey{"OR", OD_KEY_F3},     SequenceKey{"OS", OD_KEY_F4},
    SequenceKey{"[11~", OD_KEY_F1},   SequenceKey{"[12~", OD_KEY_F2},
    SequenceKey{"[13~", OD_KEY_F3},   SequenceKey{"[14~", OD_KEY_F4},
    SequenceKey{"[15~", OD_KEY_F5},   SequenceKey{"[17~", OD_KEY_F6},
    SequenceKey{"[18~", OD_KEY_F7},   SequenceKey{"[19~", OD_KEY_F8},
    SequenceKey{"[20~", OD_KEY_F9},   SequenceKey{"[21~", OD_KEY_F10},
};

struct ControlKey {
  std::uint8_t code;
  std::uint8_t scan_code;
};

constexpr std::array kControls = {
    ControlKey{0x05, OD_KEY_UP},     // Ctrl-E
    ControlKey{0x18, OD_KEY_DOWN},   // Ctrl-X
    ControlKey{0x13, OD_KEY_LEFT},   // Ctrl-S
    ControlKey{0x04, OD_KEY_RIGHT},  // Ctrl-D
    ControlKey{0x7F, OD_KEY_DELETE},  // DEL
};

}  // namespace

std::optional<std::uint8_t> ScanCodeOfSequence(std::string_view after_esc) {
  for (const SequenceKey& key : kSequences) {
    if (key.after_esc == after_esc) return key.scan_code;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> ScanCodeOfControl(std::uint8_t c) {
  for (const ControlKey& key : kControls) {
    if (key.code == c) return key.scan_code;
  }
  return std::nullopt;
}

}  // namespace kit
