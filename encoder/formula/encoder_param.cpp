/*
 * Holds the single table of encoder settings and hands it to the parameter store. init_map
 * registers the rows, and rows() gives the same table to the typed getters of the class, so
 * registration and reading agree on keys, defaults and limits.
 */
#include "encoder/formula/encoder_param.h"

namespace zb::enc {

namespace {

using store::bool_row;
using store::int_row;
using store::string_row;
using store::word_row;
using p = encoder_param;

// A row ties an identifier to its key, its default as text and its description. The word row adds
// the accepted words, separated by "|", and the integer rows add a smallest and a largest value,
// so the thread counts default to 1 with a range of 1 to 64. The array takes its length from the
// rows, so a new setting needs an identifier in the class and a row here in identifier order.
constexpr std::array c_rows = {
    bool_row(p::encoder_enable, "encd.encoder_enable", "true", "Enable/disable ZB encoder"),
    bool_row(p::result_to_file, "encd.result_to_file", "false", "Saving W/CNF result to file (in <logs> folder)"),
    bool_row(p::var_indexes_to_file, "encd.var_indexes_to_file", "false",
             "Saving indexes of variables to file (in <logs> folder)"),
    bool_row(p::constraint_ids_to_file, "encd.constraint_ids_to_file", "false",
             "Saving constraint identifiers to file (in <logs> folder)"),
    bool_row(p::hard_constr_to_file, "encd.hard_constr_to_file", "false",
             "Saving hard constraints to file (in <logs> folder)"),
    bool_row(p::soft_constr_to_file, "encd.soft_constr_to_file", "false",
             "Saving soft constraints to file (in <logs> folder)"),
    bool_row(p::enable_simplification, "encd.enable_simplification", "false", "Enable/disable formula simplification"),
    bool_row(p::enable_tseytin, "encd.enable_tseytin", "true", "Enable/disable Tseytin transformation for formula"),
    bool_row(p::debug_mode_use, "encd.debug_mode_use", "false", "Force use of debug mode"),
    bool_row(p::show_expression, "encd.show_expression", "false", "Show in log all input expression and foralls"),
    bool_row(p::clear_compiles_after_generat, "encd.clear_compiles_after_generat", "true",
             "Clear compiles data after CNF generation"),
    bool_row(p::multithreading_auto, "encd.multithreading_auto", "true", "Multithreading in automatic mode"),
    bool_row(p::create_aux_var_names, "encd.create_aux_var_names", "false",
             "Creation auxiliary variable names (bx, pb) in CNF comments"),
    bool_row(p::metrics_to_log, "encd.metrics_to_log", "false", "Output all metrics to common log"),
    bool_row(p::metrics_to_file, "encd.metrics_to_file", "false",
             "Saving all metrics to metrics file (in <logs> folder)"),
    word_row(p::metrics_log_level, "encd.metrics_log_level", "none",
             "none|generation_info|generation_detail|generation_deep|debug|deep_debug",
             "Logging level for ZB encoder metrics (none, generation_info, generation_detail, generation_deep, debug, "
             "deep_debug)"),
    int_row(p::generate_ast_threads, "encd.generate_ast_threads", "1", "1", "64", "Number of threads generating AST"),
    int_row(p::checking_ast_threads, "encd.checking_ast_threads", "1", "1", "64", "Number of threads checking AST"),
    int_row(p::generate_forall_threads, "encd.generate_forall_threads", "1", "1", "64",
            "Number of threads generating foralls"),
    int_row(p::generate_template_threads, "encd.generate_template_threads", "1", "1", "64",
            "Number of threads generating templates"),
    int_row(p::generate_constraint_threads, "encd.generate_constraint_threads", "1", "1", "64",
            "Number of threads generating constraints"),
};
// A skipped or misplaced identifier stops the build here instead of showing up as a wrong setting
// at run time.
static_assert(store::ids_contiguous(c_rows), "encoder parameter ids follow each other without gaps");

}  // namespace

void encoder_param::init_map(store::i_param_manager& manager) { store::register_rows(manager, c_rows); }

// The getters call this on each read, so a default changed in the table reaches both the store and
// callers that run without one.
store::param_rows encoder_param::rows() { return c_rows; }

}  // namespace zb::enc
