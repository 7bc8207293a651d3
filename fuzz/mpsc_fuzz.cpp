// libFuzzer target of the compressed MPS reader. Each input is read as a
// compressed MPS file with the MPS echo switched on; an echo that was saved
// is read again by the MPS reader.
//
//   fuzz_mpsc -max_total_time=300 corpus/ formats/tests/data/mps/

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "formats/mpsc_parser.h"
#include "fuzz/other_env.h"
#include "fuzz/scratch_files.h"
#include "model/lp_storage.h"

namespace {

using zb::fuzzing::files;

// Formats every message (so that the message texts are exercised) and
// drops it; names a log file so that the echo gets an output name.
class dropping_log : public zb::fuzzing::dropping_log_manager {
public:
    dropping_log() : m_name(zb::fuzzing::scratch_stem("mpsc")) {}
    const std::string& get_log_file_name() const override { return m_name; }

private:
    std::string m_name;
};

void make_root() {
    static dropping_log* log = new dropping_log();
    static zb::store::param_manager* params = [] {
        auto* manager = new zb::store::param_manager();
        manager->init();
        manager->merge_map({{305, zb::store::param_desc("kova.mpsc_out_mps_file_saving", "true", "", "",
                                                        zb::store::value_type::bool_type, "echo")}});
        return manager;
    }();
    static zb::testing::test_root* root = [] {
        zb::service_table table;
        table.file_system = &files();
        table.log_manager = log;
        table.param_manager = params;
        return new zb::testing::test_root(table);
    }();
    (void)root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    make_root();
    static const std::string input = zb::fuzzing::scratch_name("mpsc", "_in", "mpsc");
    if (!files().write_str_to_file(input, std::string(reinterpret_cast<const char*>(data), size))) return 0;

    zb::kova::mpsc_parser reader;
    reader.parse_file_data(input);
    if (!reader.storage || reader.mps_text.empty()) return 0;

    // The echo was saved under the name the reader settles for it.
    std::string path;
    if (reader.settle_output_name(path, "mps") && !path.empty()) {
        zb::kova::mps_parser again;
        again.parse_file_data(path);
        std::remove(path.c_str());
    }
    return 0;
}
