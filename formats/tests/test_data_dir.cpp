#include "test_data_dir.h"

// The build gives this file alone the data folder's path and compiles it on
// its own. Compiled without the path, inside a translation unit that joins
// several sources, it defines nothing, and the link then names the missing
// function instead of the tests reading from a wrong folder.
#ifdef VELMAR_FORMATS_TEST_DATA

namespace zb::testing {

std::filesystem::path formats_test_data_dir() { return std::filesystem::path(VELMAR_FORMATS_TEST_DATA); }

}  // namespace zb::testing

#endif
