// The drop file written back at exit, with the kit's state.
#include <string>

#include "kit/session/kit_state.h"
#include "kit/session/lifecycle.h"
#include "od_kit.h"
#include "settings/dropfile/caller_setup.h"

namespace kit {

void ODWriteBackDropFile() {
  std::string err;
  // The BBS then finds the file as it left it; the sysop learns why.
  if (!WriteBackDropFile(od_control, ODState().drop, &err)) {
    od_log_write(("Drop file not written back: " + err).c_str());
  }
}

}  // namespace kit
