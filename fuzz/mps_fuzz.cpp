// libFuzzer target of the MPS reader and writer. Each input is read as an
// MPS file; a model that reads is written back, and when the writer reports
// success the written file must read again into the same model.
//
//   fuzz_mps -max_total_time=300 corpus/ formats/tests/data/mps/

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "model/lp_storage.h"

namespace {

// Formats every message (so that the message texts are exercised) and
// drops it.
class dropping_log : public zb::testing::capture_log_manager {
public:
    void print_log(zb::logs::level_type, zb::logs::module_type, int, const char*, int,
                   const std::function<const char*()>& builder) override {
        const char* text = builder();
        (void)text;
    }
};

zb::fs::file_system& files() {
    static zb::fs::file_system instance;
    return instance;
}

void make_root() {
    static dropping_log* log = new dropping_log();
    static zb::testing::test_root* root = [] {
        zb::service_table table;
        table.file_system = &files();
        table.log_manager = log;
        return new zb::testing::test_root(table);
    }();
    (void)root;
}

std::string scratch_name(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = dir != nullptr ? dir : "/tmp";
    name += "/velmar_mps_fuzz_";
    name += std::to_string(::getpid());
    name += tag;
    name += ".mps";
    return name;
}

using row_view = std::tuple<std::string, int, double, double>;
using col_view = std::tuple<std::string, int, double, double, double>;

// The model as the writer must keep it. A row kind counts only where it
// agrees with the borders (the writer picks the letter from the borders);
// an empty objective name is replaced by a default one.
struct model_view {
    bool maximization = false;
    std::string objective_name;
    double offset = 0.0;
    std::vector<row_view> rows;
    std::vector<col_view> columns;
    std::map<std::pair<std::uint64_t, std::uint64_t>, double> cells;
    std::map<std::pair<std::uint64_t, std::uint64_t>, double> quad;

    explicit model_view(const zb::lp::lp_storage& s)
        : maximization(s.get_maximization()), objective_name(s.get_objective_name()),
          offset(s.get_objective_offset()) {
        for (const auto& r : s.row_infos) {
            const bool ranged = std::isfinite(r.left_border) && std::isfinite(r.right_border) &&
                                r.left_border != r.right_border;
            const bool fixed = r.left_border == r.right_border &&
                               (r.ineq_type == zb::lp::ineq_type::equality ||
                                r.ineq_type == zb::lp::ineq_type::less_equal ||
                                r.ineq_type == zb::lp::ineq_type::greater_equal);
            const int kind = ranged || fixed ? static_cast<int>(r.ineq_type) : -1;
            rows.emplace_back(r.name.c_str(), kind, r.left_border, r.right_border);
        }
        for (std::uint64_t j = 0; j < s.get_col_count(); ++j) {
            const auto& c = s.col_infos[j];
            columns.emplace_back(c.name.c_str(), static_cast<int>(c.var_type), c.lower_var_bound, c.upper_var_bound,
                                 s.get_objective_coef(j));
        }
        for (const auto& c : s.cells) cells[{c.row, c.col}] += c.value;
        const auto& q = s.get_objective_quad();
        for (std::uint64_t c = 0; c < q.get_cols(); ++c) {
            for (const auto& e : q.get_columns()[c].cells) {
                if (e.value != 0.0) quad[{e.row, c}] = e.value;
            }
        }
    }
    bool same_as(const model_view& o) const {
        const bool names = objective_name.empty() || objective_name == o.objective_name;
        return maximization == o.maximization && names && offset == o.offset && rows == o.rows &&
               columns == o.columns && cells == o.cells && quad == o.quad;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    make_root();
    static const std::string input = scratch_name("_in");
    static const std::string output = scratch_name("_out");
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
    if (!model_view(*reader.storage).same_as(model_view(*again.storage))) {
        std::fprintf(stderr, "a written file reads back into another model\n");
        std::abort();
    }
    return 0;
}
