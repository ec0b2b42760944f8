// Helpers of the base tests: the shared byte-exact conversions between
// clsString and std::string, real temporary streams, and the fixture that
// owns a fresh temporary folder.
#pragma once
#include "tests/support/files.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace zorbbase::testsupport {

using ::testsupport::Bytes;
using ::testsupport::ClsText;
using ::testsupport::FileWith;
using ::testsupport::TempDirTest;
using ::testsupport::Written;

}  // namespace zorbbase::testsupport
