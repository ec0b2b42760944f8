/*
 * Reads the scale switch from the environment; only the exact value small counts.
 */
#include "tests/support/scale.h"

#include <cstdlib>
#include <cstring>

namespace testsupport {

bool SmallScale() {
  const char* scale = std::getenv("TAVOLEN_TEST_SCALE");
  return scale != nullptr && std::strcmp(scale, "small") == 0;
}

}  // namespace testsupport
