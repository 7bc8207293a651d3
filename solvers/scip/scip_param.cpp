/*
 * Holds the scip component's settings as one compile-time table of id, key, default text and
 * description. Registration and both readers work from that same table, so a default is written in
 * a single place. The shared helpers in zb::store do the actual registering and reading, and this
 * code supplies the rows.
 */
#include "solvers/scip/scip_param.h"

#include <array>

namespace scipa {

namespace {

using zb::store::bool_row;
using zb::store::string_row;

// The table in id order, which is also the order of registration.
constexpr std::array c_rows = {
    bool_row(scip_param::algorithm_enable, "scip.algorithm_enable", "false", "Enable/disable SCIP solver"),
    bool_row(scip_param::use_zb_reader, "scip.use_zb_reader", "true", "Usage ZB reader for MPS and LP files reading"),
    string_row(scip_param::lib_scip_path, "scip.lib_scip_path", "libscip.dll",
               "Full path of SCIP dynamic library (libscip.dll, libscip.so)"),
    bool_row(scip_param::saving_statistics, "scip.saving_statistics", "false",
             "Enable/disable statistics saving into JSON file"),
    bool_row(scip_param::solut_only_non_zeros, "scip.solut_only_non_zeros", "false",
             "Write only non-zero answer values to solution file"),
    string_row(scip_param::write_solution_prefix, "scip.write_solution_prefix", "solut",
               "Prefix for solution file name (default = <solut>)"),
    string_row(scip_param::write_solution_dir, "scip.write_solution_dir", "", "Folder for output solution file"),
    string_row(scip_param::statistics_prefix, "scip.statistics_prefix", "stat",
               "Prefix for statistics file name (default = <stat>"),
    string_row(scip_param::statistics_dir, "scip.statistics_dir", "", "Folder for statistics file"),
};

// Stops the build if an id is skipped, for example a step from 10004 to 10006. A new setting takes
// 10010 and a row at the end; the range in the message is plain text and has to be updated by
// hand.
static_assert(zb::store::ids_contiguous(c_rows), "the scip component owns the ids 10001 to 10009 without gaps");

}  // namespace

void scip_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, c_rows); }

// The table has static storage, so its rows exist for the whole run of the program.
zb::store::param_rows scip_param::rows() { return c_rows; }

// Meant for the ids declared with bool_row: 10001, 10002, 10004 and 10005.
bool scip_param::get_bool(param id) { return zb::store::read_bool(c_rows, id); }

// Meant for the string_row ids, 10003 and 10006 to 10009; for lib_scip_path the table's fallback
// is libscip.dll.
std::string scip_param::get_string(param id) { return zb::store::read_string(c_rows, id); }

}  // namespace scipa
