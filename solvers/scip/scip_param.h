#pragma once
// scipa::scip_param: the settings of the scip component, ids 10001 to 10009,
// keys "scip.<name>". Configuration keys that begin with "scip_" are not
// part of this table: the wrapper hands them to the library as its own
// parameters.
//
//   scip_param::init_map(manager);                 // once per component
//   std::string path = scip_param::get_string(scip_param::lib_scip_path);
//
// The readers ask the process-wide parameter manager and fall back to the
// table's default (see core/store/param_table.h).

#include <string>

#include "core/services/i_param_manager.h"
#include "core/store/param_table.h"

namespace scipa {

class scip_param {
public:
    using param = zb::store::param;

    static constexpr param algorithm_enable = 10001;
    static constexpr param use_zb_reader = 10002;
    static constexpr param lib_scip_path = 10003;
    static constexpr param saving_statistics = 10004;
    static constexpr param solut_only_non_zeros = 10005;
    static constexpr param write_solution_prefix = 10006;
    static constexpr param write_solution_dir = 10007;
    static constexpr param statistics_prefix = 10008;
    static constexpr param statistics_dir = 10009;

    // Registers the nine rows with `manager` in one merge_map call.
    static void init_map(zb::store::i_param_manager& manager);

    // The table's rows in id order.
    static zb::store::param_rows rows();

    static bool get_bool(param id);
    static std::string get_string(param id);
};

// What to do when the library at "scip.lib_scip_path" cannot be used.
inline constexpr const char* c_lib_scip_path_hint =
    "Point \"scip.lib_scip_path\" at a SCIP 10 shared library: python3 scripts/find_scip_lib.py prints the path of "
    "the one the pyscipopt package installs";

}  // namespace scipa
