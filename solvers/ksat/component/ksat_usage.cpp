// Usage texts and option helpers of the KSAT component. No step of a run
// calls them; they describe the command-line options of the solver.

#include <string>

#include "core/base/ssb.h"
#include "core/services/global_root.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/param/ksat_param.h"

namespace kis {

// Both parameters are read once and kept in members. The methods below test the members, so this
// has to run before them, and again after a parameter change.
void ksat_algorithm_impl::parse_options() {
    m_proof_output = ksat_param::get_bool(param_id::proof_use);
    m_quiet = ksat_param::get_bool(param_id::quiet_mode_use);
}

std::string ksat_algorithm_impl::print_common_dimacs_and_proof_usage() const {
    std::string text = "Furthermore '<dimacs>' is the input file in DIMACS format. ";
    if (m_proof_output) text += "If '<proof>' is specified then a proof trace is written. ";
    return text;
}

// Holds its own copy of the sentence that opens the common text, so a change of wording there has
// to be made here too. The rest depends on whether proof output is on.
std::string ksat_algorithm_impl::print_complete_dimacs_and_proof_usage() const {
    std::string text = "Furthermore '<dimacs>' is the input file in DIMACS format. ";
    if (m_proof_output) {
        text += "If '<proof>' is specified then a proof trace is written to the given file. If the file name is '-' "
                "then the proof is written '<stdout>'. ";
        text += "In this case the ASCII version of the DRAT format is used.  For real files the binary proof format "
                "is used unless '--no-binary' is specified. ";
        text += "The solver was built without POSIX support. Thus compressed and unlocked reading and writing are "
                "not available. ";
        text += "This is usually enforced by the '-p' (pedantic) configuration. If you need compressed reading and "
                "writing then configure and build the solver without '-p'. This will also speed-up file I/O. ";
    } else {
        text += "The solver was built without proof support. If you need proofs use a configuration without "
                "'--no-proofs' nor '--ultimate'. ";
    }
    return text;
}

// The empty string for disabled proof output lets print_common_usage append the result without a
// test.
std::string ksat_algorithm_impl::print_force_usage() const {
    return m_proof_output ? "  -f      force writing proofs (to existing CNF alike file) " : "";
}

std::string ksat_algorithm_impl::print_common_usage() const {
    std::string text = "usage: ksat [ <option> ... ] [ <dimacs> [ <proof> ] ]\n";
    text += "where '<option>' is one of the following common options:   -h      print this list of common command "
            "line options   --help  print complete list of command line options.\n";
    text += print_force_usage();
    // Quiet mode leaves out the options about messages and output, while the usage line, the help
    // options, the force option and the DIMACS text remain.
    if (!m_quiet) {
        text += "  -l      increase logging level (implies '-v' twice)\n";
        text += "  -n      do not print satisfying assignment\n";
        text += "  -q      suppress all messages\n";
        text += "  -s      print complete statistics\n";
        text += "  -v      increase verbose level\n";
    }
    text += print_common_dimacs_and_proof_usage();
    return text;
}

std::string ksat_algorithm_impl::ksat_configuration_usage() const {
    std::string text;
    // The format pads each name to eight characters so that the descriptions start in one column:
    // basic gets three blanks of padding, default gets one.
    text += zb::ssb("  --%-8s %s\n", "basic", "basic CDCL solving ('--plain' but no restarts, minimize, reduce)").c_str();
    text += zb::ssb("  --%-8s %s\n", "default", "default configuration").c_str();
    text += zb::ssb("  --%-8s %s\n", "plain", "plain CDCL solving without advanced techniques").c_str();
    // The 2 and 50 here, like the 0 for unsat below, are literals and not read from the
    // parameters, so the text has to be edited by hand if those presets change.
    text += zb::ssb("  --%-8s %s ('--target=%d --restartint=%d')\n", "sat", "target satisfiable instances", 2, 50).c_str();
    text += zb::ssb("  --%-8s %s ('--stable=%d')\n", "unsat", "target unsatisfiable instances", 0).c_str();
    return text;
}

bool ksat_algorithm_impl::parsed_one_option_and_return_zero_exit_code(const std::string& option) const {
    if (option == "-h") {
        (void)print_common_usage();
        return true;
    }
    if (option == "--help") {
        zb::global_root* root = zb::global_root::s_instance;
        // Without a root or a parameter manager nothing is printed, yet the option still counts as
        // handled.
        if (root != nullptr && root->param_manager() != nullptr) root->param_manager()->print_values(true);
        return true;
    }
    return option == "--version";
}

bool ksat_algorithm_impl::most_likely_existing_cnf_file(const std::string& path) const {
    // With proof output off the answer is false before the file system is asked.
    if (!m_proof_output) return false;
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->file_system() == nullptr ||
        !root->file_system()->access_to_file_or_dir(path, zb::fs::access_mode::exists)) {
        return false;
    }
    for (const std::string ext : {".dimacs", ".cnf"}) {
        // The path has to be longer than the extension, which also keeps the subtraction from
        // wrapping. So x.cnf matches, while a bare .cnf does not, nor does x.CNF, as the
        // comparison is case-sensitive.
        if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) return true;
    }
    return false;
}

}  // namespace kis
