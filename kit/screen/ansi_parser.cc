/*
 * Splits a byte stream into text runs, controls and escape sequences and reports each to the sink.
 * Feed passes runs of text straight on and gives bytes outside them to Step, which deals with
 * those that act in any state before StepEscape or StepCsi sees the rest. ESC clears what the last
 * sequence gathered, and a final byte returns the state to ground before the sink is called.
 */
#include "kit/screen/ansi_parser.h"

#include <algorithm>

namespace kit {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr std::uint8_t kDel = 0x7F;

bool IsText(std::uint8_t b) { return (b >= 0x20 && b < kDel) || b >= 0x80; }

}  // namespace

// The floor holds for the default and a given value alike: with def 1 and min 1, ESC[A and ESC[0A
// both yield 1.
int CsiParams::Param(int i, int def, int min) const {
  const int v = (i >= 0 && i < count && values[i] >= 0) ? values[i] : def;
  return std::max(v, min);
}

// The parameters and digit count stay stale here; StartSequence clears them before another
// sequence can use them.
void AnsiParser::Reset() {
  state_ = State::kGround;
  intermediates_.clear();
}

void AnsiParser::StartSequence() {
  state_ = State::kEscape;
  params_ = CsiParams{};
  digits_ = 0;
  saw_param_ = false;
  intermediates_.clear();
}

void AnsiParser::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (state_ == State::kGround && IsText(b)) {
      std::size_t end = i + 1;
      while (end < bytes.size() &&
             IsText(static_cast<std::uint8_t>(bytes[end]))) {
        ++end;
      }
      sink_->OnText(bytes.substr(i, end - i));
      i = end;
      continue;
    }
    // Step returns false only after going back to ground, so the next pass takes the same byte as
    // text and the loop still advances.
    if (Step(b)) ++i;
  }
}

bool AnsiParser::Step(std::uint8_t b) {
  if (b == kEsc) {
    StartSequence();
    return true;
  }
  if (b == kCan || b == kSub) {
    Reset();
    return true;
  }
  if (b < 0x20) {
    sink_->OnControl(b);
    return true;
  }
  if (state_ == State::kGround) {  // only DEL reaches here
    sink_->OnControl(b);
    return true;
  }
  if (b == kDel) return true;  // ignored inside a sequence, ECMA-48 9
  if (b >= 0x80) {
    Reset();
    sink_->OnDiscarded();
    return false;
  }
  if (state_ == State::kEscape || state_ == State::kEscapeIgnore) {
    StepEscape(b);
  } else {
    StepCsi(b);
  }
  return true;
}

void AnsiParser::StepEscape(std::uint8_t b) {
  // After an intermediate, '[' is an ordinary final byte: ESC ( [ goes to OnEscape.
  if (b == '[' && state_ == State::kEscape && intermediates_.empty()) {
    state_ = State::kCsi;
    return;
  }
  if (b < 0x30) {  // intermediate
    if (intermediates_.size() >= kMaxIntermediates) {
      // Too long to be a sequence we know: drop it up to its final byte.
      state_ = State::kEscapeIgnore;
      return;
    }
    intermediates_.push_back(static_cast<char>(b));
    return;
  }
  const bool ignore = state_ == State::kEscapeIgnore;
  state_ = State::kGround;
  if (ignore) {
    sink_->OnDiscarded();
  } else {
    sink_->OnEscape(intermediates_, b);
  }
}

void AnsiParser::StepCsi(std::uint8_t b) {
  if (b >= 0x40) {  // final byte
    const bool ignore = state_ == State::kCsiIgnore;
    state_ = State::kGround;
    if (ignore) {
      sink_->OnDiscarded();
    } else {
      sink_->OnCsi(params_, intermediates_, b);
    }
    return;
  }
  if (state_ == State::kCsiIgnore) return;
  if (b < 0x30) {  // intermediate
    if (intermediates_.size() >= kMaxIntermediates) {
      state_ = State::kCsiIgnore;
    } else {
      intermediates_.push_back(static_cast<char>(b));
    }
    return;
  }
  // Parameter bytes 0x30-0x3F must come before any intermediate.
  if (!intermediates_.empty()) {
    state_ = State::kCsiIgnore;
    return;
  }
  if (b >= 0x3C) {  // private marker
    if (saw_param_ || params_.marker != 0) {
      state_ = State::kCsiIgnore;
    } else {
      params_.marker = b;
    }
    return;
  }
  if (b == ':') {  // sub-parameters: not part of ANSI-BBS
    state_ = State::kCsiIgnore;
    return;
  }
  // Opening the first parameter only now leaves count at 0 for ESC[m, while ESC[;5H gives -1 and
  // 5.
  if (!saw_param_) {
    saw_param_ = true;
    params_.count = 1;
    params_.values[0] = -1;
  }
  int& value = params_.values[params_.count - 1];
  if (b == ';') {
    if (params_.count >= kMaxCsiParams) {
      state_ = State::kCsiIgnore;
      return;
    }
    ++params_.count;
    params_.values[params_.count - 1] = -1;
    digits_ = 0;
    return;
  }
  // Leading zeros count too. Five digits cap the value at 99999, well inside an int.
  if (++digits_ > kMaxParamDigits) {
    state_ = State::kCsiIgnore;
    return;
  }
  // The -1 of an empty parameter must not be multiplied: for "12" the value goes -1, 1, 12.
  value = (value < 0 ? 0 : value * 10) + (b - '0');
}

}  // namespace kit
