#include "solvers/scip/tests/scip_test_support.h"

#include <dlfcn.h>

#include <cstdlib>

#include "core/testing/corpus.h"
#include "solvers/scip/scip_param.h"

namespace scipa::testing {

std::string scip_library_path() {
    if (const char* from_env = std::getenv("VELMAR_SCIP_LIB"); from_env != nullptr && from_env[0] != '\0')
        return from_env;
    return VELMAR_SCIP_LIB;
}

namespace {

// Keeps the library mapped until the process ends, however often the
// loaders open and close it: the leak checker runs at exit and can name
// (and so suppress) only the frames of a library that is still mapped.
void pin_library(const std::string& path) {
    static void* const pinned = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    (void)pinned;
}

}  // namespace

scip_env::scip_env() : zb::testing::service_env(scip_param::rows(), "velmar_scip") {
    const std::string path = scip_library_path();
    if (!path.empty()) pin_library(path);
    if (!path.empty()) loader.load_dynamic_library(path);
    log().reset();
}

std::string slow_mip_path() { return zb::testing::corpus_path("mip/miplib3_dcmulti.mps.gz"); }

}  // namespace scipa::testing

// Under the leak checker: what the SCIP library itself keeps until the
// process ends is its own; only leaks inside the library, matched by its
// file name, are suppressed, never the adapter's.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libscip-\n"; }
