// libFuzzer target of LINH's fixed-format MPS reader, and of the MPS writer
// on what was read.
//
//   fuzz_linh_mps_fixed -max_total_time=300 corpus/ fuzz/seeds/linh_mps/ formats/tests/data/mps/

#include "fuzz/linh_mps_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return linh::fuzzing::readMpsInput(data, size, false);
}
