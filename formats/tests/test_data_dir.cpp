/*
 * Builds a path from the text of VELMAR_FORMATS_TEST_DATA, without touching the disk.
 */
#include "test_data_dir.h"

#ifndef VELMAR_FORMATS_TEST_DATA
#error "VELMAR_FORMATS_TEST_DATA must name formats/tests/data"
#endif

namespace zb::testing {

std::filesystem::path formats_test_data_dir() { return std::filesystem::path(VELMAR_FORMATS_TEST_DATA); }

}  // namespace zb::testing
