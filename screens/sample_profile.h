// The built-in sample profile "Default Dude", shown in the slot after the
// last stored profile. Its lines explain the screen to a new caller.
#ifndef ZBX_SCREENS_SAMPLE_PROFILE_H_
#define ZBX_SCREENS_SAMPLE_PROFILE_H_

#include "data/profile_record.h"

namespace screens {

// A fresh record holding the sample; never stored in the table.
prf MakeSampleProfile();

}  // namespace screens

#endif  // ZBX_SCREENS_SAMPLE_PROFILE_H_
