// What the caller's terminal answers to the start-up probe, read out of the
// keys typed meanwhile: the cursor position report (the character set) and
// the device-attributes answer (the codes past ANSI.SYS it has). Pure, over
// bytes, and bounded: it holds at most one answer's worth of bytes, keeps
// at most kMaxProbeKeys typed keys and drops the rest of a flood.
#ifndef ZBX_KIT_OUTPUT_PROBE_REPLY_H_
#define ZBX_KIT_OUTPUT_PROBE_REPLY_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

enum class ProbeReply { kNone, kUtf8, kCp437 };

// The probe: with `charset`, the character-set test of utf8_codec.h; with
// `device`, the device-attributes request ESC [ c before the cursor
// position request that ends every probe. A terminal answers in order, so
// once the cursor report is in, any other answer is in too.
std::string ProbeRequest(bool charset, bool device);

// The device-attributes answer (DA, ECMA-48 8.3.24): CTerm (SyncTERM and
// its kin) answers ESC [ = 67;84;101;114;109;<revision> c, the xterm
// family ESC [ ? <62 or more> ; ... c (VT220 class and up); both have ECH,
// CHA and REP. Anything else that answers is taken as ANSI.SYS-level.
enum class DeviceAnswer { kNone, kCterm, kXterm, kOther };

inline constexpr std::size_t kMaxProbeAnswer = 40;  // bytes held at once
inline constexpr std::size_t kMaxProbeKeys = 256;   // typed keys kept

class ProbeReader {
 public:
  // `max_keys`: for bytes already bounded (a late answer in one read), as
  // many as they hold.
  explicit ProbeReader(std::size_t max_keys = kMaxProbeKeys)
      : max_keys_(max_keys) {}
  // Keys that are no part of an answer go to *keys, in order, while fewer
  // than max_keys went there in all; the rest are dropped. A cursor
  // report without both fields, or anything longer than an answer, is keys.
  void Feed(std::string_view bytes, std::string* keys);
  // Bytes held as a possible answer go to *keys.
  void Finish(std::string* keys);

  ProbeReply cursor_report() const { return cpr_; }
  DeviceAnswer device() const { return da_; }
  bool HasExtras() const {
    return da_ == DeviceAnswer::kCterm || da_ == DeviceAnswer::kXterm;
  }

 private:
  void Key(std::string_view bytes, std::string* keys);
  void Take(std::string* keys);  // held_ is a whole sequence

  std::string held_;  // from an ESC on, at most kMaxProbeAnswer bytes
  std::size_t max_keys_;
  std::size_t keys_ = 0;
  ProbeReply cpr_ = ProbeReply::kNone;
  DeviceAnswer da_ = DeviceAnswer::kNone;
};

}  // namespace kit

#endif  // ZBX_KIT_OUTPUT_PROBE_REPLY_H_
