// The earlier name of the tests' temporary directory; new tests use
// test_support::TempDir from tests/support/temp_dir.h.
#ifndef ZBX_TESTS_SETTINGS_CONFIG_SCOPED_TEMP_DIR_H_
#define ZBX_TESTS_SETTINGS_CONFIG_SCOPED_TEMP_DIR_H_

// What the old header brought along, for the tests that lean on it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace kit {
using ScopedTempDir = test_support::TempDir;
}  // namespace kit

#endif  // ZBX_TESTS_SETTINGS_CONFIG_SCOPED_TEMP_DIR_H_
