// libFuzzer target of LINH's free-format MPS reader (and the fixed reader it
// hands over to), and of the MPS writer on what was read.
//
//   fuzz_linh_mps_free -max_total_time=300 corpus/ fuzz/seeds/linh_mps/ formats/tests/data/mps/

#include "fuzz/linh_mps_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return linh::fuzzing::readMpsInput(data, size, true);
}
