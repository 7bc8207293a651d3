// libFuzzer target of the LP text reader and writer. Each input is read as
// an LP file; a model that reads is written back, and a written file must
// read again into the same model.
//
//   fuzz_lp_text -max_total_time=300 corpus/ formats/tests/data/lp/

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "formats/lp_text_parser.h"
#include "model/lp_storage.h"

namespace {

// A root with the file system only: messages are dropped and parameters
// take their defaults.
class fuzz_root : public zb::global_root {
public:
    explicit fuzz_root(const zb::service_table& table) : zb::global_root(table) {}
};

zb::fs::file_system& files() {
    static zb::fs::file_system instance;
    return instance;
}

void make_root() {
    static fuzz_root* root = [] {
        zb::service_table table;
        table.file_system = &files();
        return new fuzz_root(table);
    }();
    (void)root;
}

std::string scratch_name(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = dir != nullptr ? dir : "/tmp";
    name += "/velmar_lp_fuzz_";
    name += std::to_string(::getpid());
    name += tag;
    name += ".lp";
    return name;
}

using row_view = std::tuple<std::string, int, double, double>;
using col_view = std::tuple<std::string, int, double, double, double>;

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
            rows.emplace_back(r.name.c_str(), static_cast<int>(r.ineq_type), r.left_border, r.right_border);
        }
        for (std::uint64_t j = 0; j < s.get_col_count(); ++j) {
            const auto& c = s.col_infos[j];
            columns.emplace_back(c.name.c_str(), static_cast<int>(c.var_type), c.lower_var_bound,
                                 c.upper_var_bound, s.get_objective_coef(j));
        }
        for (const auto& c : s.cells) cells[{c.row, c.col}] += c.value;
        const auto& q = s.get_objective_quad();
        for (std::uint64_t c = 0; c < q.get_cols(); ++c) {
            for (const auto& e : q.get_columns()[c].cells) quad[{e.row, c}] = e.value;
        }
    }
    bool operator==(const model_view& o) const {
        return maximization == o.maximization && objective_name == o.objective_name && offset == o.offset &&
               rows == o.rows && columns == o.columns && cells == o.cells && quad == o.quad;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    make_root();
    static const std::string input = scratch_name("_in");
    static const std::string output = scratch_name("_out");
    if (!files().write_str_to_file(input, std::string(reinterpret_cast<const char*>(data), size))) return 0;

    zb::kova::ibm_lp_parser reader;
    if (!reader.parse_file_data(input)) return 0;

    zb::kova::ibm_lp_parser writer;
    writer.storage = reader.storage;
    if (!writer.save_data_to_file(output)) return 0;

    zb::kova::ibm_lp_parser again;
    if (!again.parse_file_data(output)) {
        std::fprintf(stderr, "a written file does not read back\n");
        std::abort();
    }
    if (!(model_view(*reader.storage) == model_view(*again.storage))) {
        std::fprintf(stderr, "a written file reads back into another model\n");
        std::abort();
    }
    return 0;
}
