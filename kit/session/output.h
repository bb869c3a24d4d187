// The output calls (od_kit.h) and the kit's own plain text for the caller.
#ifndef ZBX_KIT_SESSION_OUTPUT_H_
#define ZBX_KIT_SESSION_OUTPUT_H_

#include <string_view>

namespace kit {

// Text for the caller as it stands (no colour markup), through the encoder.
void ODSendText(std::string_view text);

}  // namespace kit

#endif  // ZBX_KIT_SESSION_OUTPUT_H_
