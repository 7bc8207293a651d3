// libFuzzer target of the compressed MPS reader. Each input is read as a
// compressed MPS file with the MPS echo switched on; an echo that was saved
// is read again by the MPS reader.
//
//   fuzz_mpsc -max_total_time=300 corpus/ formats/tests/data/mps/

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "core/store/param_desc.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "formats/mpsc_parser.h"
#include "model/lp_storage.h"

namespace {

std::string scratch_dir() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr ? dir : "/tmp";
}

// Formats every message (so that the message texts are exercised) and
// drops it; names a log file so that the echo gets an output name.
class dropping_log : public zb::testing::capture_log_manager {
public:
    dropping_log() : m_name(scratch_dir() + "/velmar_mpsc_fuzz_" + std::to_string(::getpid())) {}
    void print_log(zb::logs::level_type, zb::logs::module_type, int, const char*, int,
                   const std::function<const char*()>& builder) override {
        const char* text = builder();
        (void)text;
    }
    const std::string& get_log_file_name() const override { return m_name; }

private:
    std::string m_name;
};

zb::fs::file_system& files() {
    static zb::fs::file_system instance;
    return instance;
}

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
    static const std::string input =
        scratch_dir() + "/velmar_mpsc_fuzz_" + std::to_string(::getpid()) + "_in.mpsc";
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
