// libFuzzer target of the MPS reader and writer. Each input is read as an
// MPS file; a model that reads is written back, and when the writer reports
// success the written file must read again into the same model.
//
//   fuzz_mps -max_total_time=300 corpus/ formats/tests/data/mps/

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/services/global_root.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "formats/tests/model_view.h"
#include "fuzz/other_env.h"
#include "fuzz/scratch_files.h"
#include "model/lp_storage.h"

namespace {

using zb::fuzzing::files;
using zb::fuzzing::scratch_name;

void make_root() {
    // Formats every message (so that the message texts are exercised) and
    // drops it.
    static zb::fuzzing::dropping_log_manager* log = new zb::fuzzing::dropping_log_manager();
    static zb::testing::test_root* root = [] {
        zb::service_table table;
        table.file_system = &files();
        table.log_manager = log;
        return new zb::testing::test_root(table);
    }();
    (void)root;
}

using zb::testing::model_view;

// The model as the writer must keep it. A row kind counts only where it
// agrees with the borders (the writer picks the letter from the borders);
// zero quadratic entries are not written.
model_view written_view(const zb::lp::lp_storage& s) {
    model_view view(s);
    for (auto& [name, kind, left, right] : view.rows) {
        const auto type = static_cast<zb::lp::ineq_type>(kind);
        const bool ranged = std::isfinite(left) && std::isfinite(right) && left != right;
        const bool fixed = left == right &&
                           (type == zb::lp::ineq_type::equality || type == zb::lp::ineq_type::less_equal ||
                            type == zb::lp::ineq_type::greater_equal);
        if (!(ranged || fixed)) kind = -1;
    }
    view.quad.clear();
    const auto& q = s.get_objective_quad();
    for (std::uint64_t c = 0; c < q.get_cols(); ++c) {
        for (const auto& e : q.get_columns()[c].cells) {
            if (e.value != 0.0) view.quad[{e.row, c}] = e.value;
        }
    }
    return view;
}

// An empty objective name is replaced by a default one.
bool same_model(const model_view& a, const model_view& b) {
    const bool names = a.objective_name.empty() || a.objective_name == b.objective_name;
    return a.maximization == b.maximization && names && a.offset == b.offset && a.rows == b.rows &&
           a.columns == b.columns && a.cells == b.cells && a.quad == b.quad;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    make_root();
    static const std::string input = scratch_name("mps", "_in", "mps");
    static const std::string output = scratch_name("mps", "_out", "mps");
    if (!files().write_str_to_file(input, std::string(reinterpret_cast<const char*>(data), size))) return 0;

    zb::kova::mps_parser reader;
    if (!reader.parse_file_data(input)) return 0;
    // The frame validates a storage before it writes it.
    reader.storage->validate_data();

    zb::kova::mps_parser writer;
    writer.storage = reader.storage;
    if (!writer.save_data_to_file(output)) return 0;

    zb::kova::mps_parser again;
    if (!again.parse_file_data(output)) {
        std::fprintf(stderr, "a written file does not read back\n");
        std::abort();
    }
    again.storage->validate_data();
    if (!same_model(written_view(*reader.storage), written_view(*again.storage))) {
        std::fprintf(stderr, "a written file reads back into another model\n");
        std::abort();
    }
    return 0;
}
