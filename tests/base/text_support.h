// Helpers of the base tests: the shared byte-exact conversions between
// clsString and std::string, and the fixture that owns a fresh temporary
// folder.
#pragma once
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace zorbbase::testsupport {

using ::testsupport::Bytes;
using ::testsupport::ClsText;
using ::testsupport::TempDirTest;

}  // namespace zorbbase::testsupport
