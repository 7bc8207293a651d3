/*
 * Runs one MaxSAT job from input to answer. The init step picks the search algorithm; app_main
 * then builds the formula from a clause storage, a WCNF file or an OPB file, loads it into the
 * algorithm, preprocesses, searches and reports. Reader, formula, algorithm and witness are
 * members shared by these steps, so their order matters: run refuses to start without an
 * algorithm, and the witness is taken over after the search. Failures travel up as false or as an
 * error status, and standard exceptions become that status at the top.
 */
#include "solvers/ziru/component/ziru_algorithm_impl.h"

#include <exception>
#include <new>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"
#include "solvers/ziru/base/maxsat.h"
#include "solvers/ziru/algorithms/factory.h"
#include "solvers/ziru/formula/wcnf_fill.h"
#include "solvers/ziru/formula/opb_reader.h"
#include "solvers/ziru/formula/wcnf_reader.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

constexpr int c_error_code = static_cast<int>(zb::result_status::error);

// Without a global root or a file system the answer is false, which makes create_maxsat_formula
// stop before it parses a file.
bool readable(const std::string& path) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->file_system() == nullptr) return false;
    return root->file_system()->access_to_file_or_dir(path, zb::fs::access_mode::readable);
}

}  // namespace

ziru_algorithm_impl::ziru_algorithm_impl() : zb::algorithm_general(get_name()) {}

ziru_algorithm_impl::~ziru_algorithm_impl() {
    formula.reset();
    algorithm.reset();
}

std::string ziru_algorithm_impl::get_copyright() const {
    return "Copyright (c) the velmar developers. ZIRU MaxSAT solver.";
}

bool ziru_algorithm_impl::init_memory() { return zb::algorithm_general::init_memory(); }

bool ziru_algorithm_impl::init() {
    if (!create_maxsat_algorithm()) {
        ZB_LOG_AS(msat, error, "init", "%s algorithm is not initialized", m_name);
        return false;
    }
    m_running.exchange(true);
    return true;
}

// Can be called repeatedly, since resetting an empty pointer does nothing. Afterwards run returns
// an error until init has created a new algorithm.
void ziru_algorithm_impl::destroy() {
    formula.reset();
    algorithm.reset();
    m_running.exchange(false);
}

bool ziru_algorithm_impl::create_maxsat_algorithm() {
    const int t = ziru_param::get_int(ziru_param::ziru_algorithm_type);
    // The range is checked before the factory is called, so it sees only 0 to 6; a value of -1 or
    // 7 makes init fail.
    if (t < 0 || t > 6) {
        ZB_LOG_AS(msat, error, "create_maxsat_algorithm", "Error: Invalid algorithm type (%d)", t);
        ZB_LOG_AS(msat, error, "create_maxsat_algorithm", "s UNKNOWN");
        return false;
    }
    algorithm = make_maxsat_algorithm(t);
    if (!algorithm) {
        // A type this build does not hold: the run is refused by app_main.
        ZB_LOG_AS(msat, error, "create_maxsat_algorithm", "MaxSAT algorithm type (%d) is not available.", t);
        return true;
    }
    algorithm->init();
    return true;
}

// Reads the WCNF file through one of two parsers, chosen by parameter. A successful parse must
// still pass final_check, and the time is logged for a failed parse too.
bool ziru_algorithm_impl::parse_input() {
    ZB_LOG_AS(msat, notice, "parse_input",
              "----- ------------------------------ [SECTION = parsing] --------------------------------------------");
    const std::uint64_t start = zb::get_system_time();
    bool r = false;
    if (ziru_param::get_bool(ziru_param::univ_wcnf_parser_use)) {
        const int level = ziru_param::get_int(ziru_param::weight_scale_level);
        // The scale level is set before parse_cnf_data so that the whole parse runs under it. The
        // storage may not exist yet at this point, hence the test.
        m_cnf_reader->weight_scale_level = static_cast<std::uint32_t>(level);
        if (m_cnf_reader->storage) m_cnf_reader->storage->set_weight_scale_level(level);
        r = m_cnf_reader->parse_cnf_data();
    } else {
        r = parseMaxSAT_old(m_cnf_reader);
    }
    ZB_LOG_AS(msat, info, "parse_input", "File reading and parsing time = %s",
              zb::duration_text(zb::get_system_time() - start).c_str());
    if (r) return m_cnf_reader->final_check();
    ZB_LOG_AS(msat, error, "parse_input", "Parsing WCNF storage failed. File: <%s>", m_cnf_reader->cnf_file);
    return false;
}

// A storage supplied beforehand takes precedence over a file name and also provides the instance
// name. OPB input leaves early, while both clause routes meet at the storage check and
// fill_maxsat_formula. The format is set only on success, and run reads it when it judges the
// final status.
bool ziru_algorithm_impl::create_maxsat_formula() {
    if (m_cnf_storage) {
        if (m_cnf_storage->is_empty()) {
            ZB_LOG_AS(msat, error, "create_maxsat_formula", "CNF storage is empty.");
            return false;
        }
        m_cnf_file_name = m_cnf_storage->get_model_name();
        m_cnf_reader->storage = m_cnf_storage;
    } else if (m_cnf_file_name.empty()) {
        ZB_LOG_AS(msat, error, "create_maxsat_formula", "WCNF file name is empty");
        return false;
    }
    m_cnf_reader->cnf_file = m_cnf_file_name;
    formula = MaxSATFormula::create_new_formula(maxsat_formula_type::plain);
    if (!formula) {
        ZB_LOG_AS(msat, error, "create_maxsat_formula", "Max SAT formula creation error");
        return false;
    }
    formula->instance_name = m_cnf_file_name;
    if (ziru_param::get_int(ziru_param::wbo_formula_type) != 0) {
        if (m_cnf_storage) {
            // A storage holds clauses, not an OPB problem: nothing to solve.
            ZB_LOG_AS(msat, error, "create_maxsat_formula",
                      "OPB input (\"ziru.wbo_formula_type\" = 1) needs a file, not a storage: <%s>", m_cnf_file_name);
            return false;
        }
        ParserPB reader;
        if (!reader.parsePBFormula(m_cnf_file_name, formula)) {
            ZB_LOG_AS(msat, error, "create_maxsat_formula", "ParserPB cannot read file: <%s>", m_cnf_file_name);
            return false;
        }
        for (const std::string& note : reader.notes()) add_user_note(note);
        // A row that always holds leaves nothing to encode, but its
        // variables still ask for a model.
        if (!formula->objective && formula->hard_clauses.empty() && formula->pb_constraints.empty() &&
            formula->cardinality_constraints.empty() && formula->var_count == 0) {
            ZB_LOG_AS(msat, error, "create_maxsat_formula",
                      "The OPB file holds no objective and no constraint: nothing to solve. File: <%s>",
                      m_cnf_file_name);
            return false;
        }
        formula->format = FORMAT_PB;
        return true;
    }
    // A supplied storage already holds the clauses; only a file has to be checked for access and
    // parsed.
    if (!m_cnf_storage) {
        if (!readable(m_cnf_file_name) || !parse_input()) {
            ZB_LOG_AS(msat, error, "create_maxsat_formula", "%s formula cannot get data from file: <%s>", m_name,
                      m_cnf_file_name);
            return false;
        }
    }
    // Catches a parse that reported success but left no storage, before the reader is used to fill
    // the formula.
    if (!m_cnf_reader->storage) {
        ZB_LOG_AS(msat, error, "create_maxsat_formula", "CNF storage is empty.");
        return false;
    }
    if (!fill_maxsat_formula(*m_cnf_reader, *formula, m_name)) return false;
    formula->format = FORMAT_MAXSAT;
    return true;
}

int ziru_algorithm_impl::app_main() {
    m_result_status = zb::result_status::unknown;
    try {
        m_result_status = run();
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(msat, error, "app_main", "Memory allocation error while solving. (%d)", c_error_code);
        m_result_status = zb::result_status::error;
    } catch (const std::exception& e) {
        ZB_LOG_AS(msat, error, "app_main", "Unexpected failure while solving: %s (%d)", e.what(), c_error_code);
        m_result_status = zb::result_status::error;
    }
    return static_cast<int>(m_result_status);
}

// Expects init to have run. Each stage returns an error at once when it fails, so the search sees
// only a formula that was built and set up, and no answer is printed for a job that never reached
// it.
zb::result_status ziru_algorithm_impl::run() {
    using zb::result_status;
    if (!algorithm) {
        ZB_LOG_AS(msat, error, "app_main", "%s algorithm running error", m_name);
        return result_status::error;
    }
    if (!m_cnf_reader) {
        ZB_LOG_AS(msat, error, "app_main", "WCNF parser is invalid. (%d)", c_error_code);
        return result_status::error;
    }
    if (!create_maxsat_formula() || !formula) return result_status::error;
    // A formula the algorithm already holds is kept; the stages below work on the algorithm's own
    // pointer.
    if (!algorithm->maxsat_formula) algorithm->loadFormula(formula);
    ZB_LOG_AS(msat, notice, "app_main",
              "----- ------------------------------ [SECTION = preprocess] ----------------------------------------");
    ZB_LOG_AS(msat, info, "app_main", "   Before Preprocessing <mxpr> %s", "(start)");
    algorithm->maxsat_formula->print_statistics();
    const std::uint64_t start = zb::get_system_time();
    const bool setup = algorithm->setup_formula();
    // The duration is taken before the result is tested because both the failure and the success
    // message show it.
    const std::string duration = zb::duration_text(zb::get_system_time() - start);
    if (!setup) {
        ZB_LOG_AS(msat, error, "app_main", "Preprocessing failed! Setup phase duration = %s", duration);
        return result_status::error;
    }
    ZB_LOG_AS(msat, info, "app_main", "    After Preprocessing <mxpr> %s", "(finished)");
    algorithm->maxsat_formula->print_statistics();
    ZB_LOG_AS(msat, info, "app_main", "Preprocessing duration = %s", duration);
    result_status status = algorithm->search();
    // OPB input without an objective line asks for a model only.
    if (formula->format == FORMAT_PB && !formula->objective && status == result_status::optimum) {
        status = result_status::sat;
    }
    ZB_LOG_AS(msat, notice, "app_main",
              "----- ------------------------------ [SECTION = result] --------------------------------------------");
    // The handover must come before save_witness_result, which reads the member and not the
    // algorithm.
    m_witness_data = algorithm->witness;
    algorithm->printAnswer(status);
    // A file that could not be written is recorded as an output failure and leaves the solver's
    // status as it is.
    if (algorithm->unsat_soft_file_failed) {
        m_output_failures.push_back(
            zb::ssb("ZIRU could not write its file of unsatisfied soft clauses <%s> (-ziru.print_unsat_soft_file)",
                    ziru_param::get_string(ziru_param::print_unsat_soft_file))
                .c_str());
    }
    // The return value is ignored on purpose of the status: a result file that cannot be saved
    // does not change what the search found.
    if (ziru_param::get_bool(ziru_param::witness_in_result_file)) save_witness_result("ziru_result.w");
    return status;
}

bool ziru_algorithm_impl::save_witness_result(const std::string& file_name) {
    if (file_name.empty()) {
        ZB_LOG_AS(msat, warning, "save_witness_result", "File name for witness result is empty.");
        return false;
    }
    zb::global_root* root = zb::global_root::s_instance;
    zb::fs::i_file_system* fs = root != nullptr ? root->file_system() : nullptr;
    if (fs == nullptr) return false;
    // The old file goes before the witness is tested, so a run without a witness does not leave an
    // earlier result behind.
    if (fs->access_to_file_or_dir(file_name, zb::fs::access_mode::exists)) fs->remove_item(file_name);
    if (!m_witness_data) {
        ZB_LOG_AS(msat, error, "save_witness_result", "Ziru witness data for <%s> was not created.", file_name);
        return false;
    }
    std::string text = std::string("s ") + zb::wit::get_sat_result_status_name(m_witness_data->get_res_status()) + "\n";
    std::string values;
    // An empty witness is only a warning: the file is still written with its status line.
    if (!m_witness_data->witness_to_string(values, [](const char*) {}, "v ", false)) {
        ZB_LOG_AS(msat, warning, "save_witness_result", "Witness is empty.");
    }
    text += values;
    const bool ok = fs->write_str_to_file(file_name, text);
    if (ok) {
        ZB_LOG_AS(msat, info, "save_witness_result", "Witness result file successfully saved %s: <%s>",
                  m_witness_data->get_binary_format() ? "in binary format[0101]" : "as indices(-1 -2 -3)", file_name);
    }
    return ok;
}

}  // namespace omsat
