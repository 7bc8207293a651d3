#pragma once

#include <filesystem>

namespace zb::testing {

// The folder of the formats tests' own data files (formats/tests/data),
// fixed at configure time so that it does not depend on how the compiler
// spells the source file's path.
std::filesystem::path formats_test_data_dir();

}  // namespace zb::testing
