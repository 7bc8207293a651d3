// Traversals, DIMACS and extension output, witness filling and the readers.
#include <algorithm>
#include <cstdlib>

#include "core/base/static_string.h"
#include "core/services/algorithm_types.h"
#include "core/services/global_root.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"
#include "core/services/log.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/facade/parse.h"
#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

// The trailing space separates the literal from whatever follows, so callers can append "0"
// straight after the last one. The longest int, -2147483648, takes 11 characters plus the space,
// well within the 42 of the buffer.
void append_lit(std::string& text, int lit) {
    zb::static_string_t<42> piece;
    piece.combine("%d ", lit);
    text.append(piece.c_str());
}

// Gathers the two numbers a DIMACS header needs before the first clause can be written.
// write_dimacs runs it over the same traversal that later produces the body, so header and body
// agree.
class ClauseCounter : public ClauseIterator {
public:
    // Returning true keeps the traversal going. After the clauses (1 -5) and (3), max_var is 5 and
    // count is 2. An empty clause adds to count but leaves max_var alone.
    bool clause(const raw_clause& c) override {
        for (int lit : c.literals) max_var = std::max(max_var, std::abs(lit));
        ++count;
        return true;
    }
    // Stays 0 when no literal was seen, and the header then takes its variable count from
    // min_max_var.
    int max_var = 0;
    std::int64_t count = 0;
};

// Appends one DIMACS line per clause to a string that the caller owns and must keep alive during
// the traversal. The empty clause of an inconsistent formula becomes a line holding just "0".
class ClauseStringWriter : public ClauseIterator {
public:
    explicit ClauseStringWriter(std::string* out) : text(out) {}
    bool clause(const raw_clause& c) override {
        for (int lit : c.literals) append_lit(*text, lit);
        text->append("0\n");
        return true;
    }
    std::string* text;
};

// Replays each clause into another solver through its public add, literal by literal, with the
// closing 0 that ends the clause there.
class ClauseCopier : public ClauseIterator {
public:
    explicit ClauseCopier(cd_solver& t) : target(t) {}
    bool clause(const raw_clause& c) override {
        for (int lit : c.literals) target.add(lit);
        target.add(0);
        return true;
    }
    cd_solver& target;
};

// Writes a clause and its witness on one line, each ended by its own 0. Clause (1 -2) with witness
// (1) gives "1 -2 0 1 0". The string belongs to the caller.
class WitnessStringWriter : public WitnessIterator {
public:
    explicit WitnessStringWriter(std::string* out) : text(out) {}
    bool witness(const raw_clause& c, const raw_clause& w) override {
        for (int lit : c.literals) append_lit(*text, lit);
        text->append("0 ");
        for (int lit : w.literals) append_lit(*text, lit);
        text->append("0\n");
        ++count;
        return true;
    }
    std::string* text;
    std::int64_t count = 0;
};

// Pushes each pair directly on the target's extension stack, bypassing add. The stack ends up in
// the order of the calls, so the traversal that drives this class decides the order in the copy.
class WitnessCopier : public WitnessIterator {
public:
    explicit WitnessCopier(std::shared_ptr<External> t) : target(std::move(t)) {}
    bool witness(const raw_clause& c, const raw_clause& w) override {
        target->push_external_clause_and_witness_on_extension_stack(c, w);
        return true;
    }
    // Shared ownership keeps the target's external layer alive as long as the copier exists.
    std::shared_ptr<External> target;
};

// The core's irredundant clauses in external literals, simplified by the
// root assignment.
bool traverse_core_clauses(InternalState& s, ClauseIterator& it) {
    // One buffer is reused for all clauses and handed out by reference, so an iterator that needs
    // the literals later must copy them before it returns.
    raw_clause out;
    // An inconsistent formula is reported as a single empty clause, which alone makes the output
    // unsatisfiable.
    if (s.inconsistent) return it.clause(out);
    for (const Clause* c : s.clauses) {
        // Redundant clauses follow from the irredundant ones, so leaving them out loses nothing.
        // Garbage clauses no longer belong to the formula.
        if (c->redundant() || c->garbage()) continue;
        out.literals.clear();
        bool satisfied = false;
        for (int lit : *c) {
            // Positive means true at the root, negative false, zero open. With only variable 4
            // fixed, to true, (3 -4 5) is reported as (3 5). If 3 were true instead, the whole
            // clause would be skipped.
            const int f = s.fixed(lit);
            if (f > 0) {
                satisfied = true;
                break;
            }
            if (f < 0) continue;
            // The map is indexed by variable, so the sign is taken off for the lookup and put back
            // after it. If internal 2 maps to external 7, then -2 becomes -7.
            const int e = s.internal_to_external[static_cast<std::size_t>(std::abs(lit))];
            out.literals.push_back(lit < 0 ? -e : e);
        }
        if (satisfied) continue;
        // A false from the iterator stops the walk at once and is passed on to the caller.
        if (!it.clause(out)) return false;
    }
    return true;
}

}  // namespace

// The frozen units must be reported on their own, because the core pass drops satisfied clauses
// and false literals and so never shows the root assignment itself. Units of variables that are
// not frozen come out through the witness traversals instead. A caller that needs the full
// picture, such as copy, runs both kinds.
bool cd_solver::traverse_clauses(ClauseIterator& it) {
    if (!require_valid_state("traverse_clauses")) return false;
    if (!external->traverse_all_frozen_units_as_clauses(it)) return false;
    return traverse_core_clauses(*internal, it);
}

// Units come first and the extension stack after them. traverse_witnesses_forward places them the
// other way round, so a change to one order needs the matching change in the other.
bool cd_solver::traverse_witnesses_backward(WitnessIterator& it) {
    if (!require_valid_state("traverse_witnesses_backward")) return false;
    if (!external->traverse_all_non_frozen_units_as_witnesses(it)) return false;
    return external->traverse_witnesses_backward(it);
}

// The units come last here, which is where the backward traversal starts.
bool cd_solver::traverse_witnesses_forward(WitnessIterator& it) {
    if (!require_valid_state("traverse_witnesses_forward")) return false;
    if (!external->traverse_witnesses_forward(it)) return false;
    return external->traverse_all_non_frozen_units_as_witnesses(it);
}

// Traverses the clauses twice, first to count and then to build the text, because the header with
// its totals precedes the clauses. Nothing may change the formula between the two passes, or the
// header would no longer match the body.
bool cd_solver::write_dimacs(const std::string& path, int min_max_var) {
    if (!require_valid_state("write_dimacs")) return false;
    // Has to run before the counting pass, so that the count and the body describe the same set of
    // clauses.
    internal->restore_clauses();
    ClauseCounter counter;
    traverse_clauses(counter);
    if (path.empty()) {
        ZB_LOG_AS(cdst, warning, "write_dimacs", "File name for cd_solver.write_dimacs is empty.");
        return false;
    }
    zb::global_root* root = zb::global_root::s_instance;
    // A missing root or file system is treated like a failed open, and both end in the warning
    // below.
    auto file = root != nullptr && root->file_system() != nullptr ? root->file_system()->open_write_file(path) : nullptr;
    if (!file) {
        ZB_LOG_AS(cdst, warning, "write_dimacs", "Failed to open DIMACS file <%s> for writing", path);
        return false;
    }
    // min_max_var can only raise the declared variable count. With min_max_var 10 and a largest
    // used variable of 7 the header declares 10. The text is copied into a string of its own, so
    // it does not depend on the formatter's buffer.
    const std::string header = zb::ssb("p cnf %d %zd\n", std::max(min_max_var, counter.max_var),
                                       static_cast<std::size_t>(counter.count))
                                   .c_str();
    if (file->write_buf(header.data(), header.size()) != header.size()) {
        ZB_LOG_AS(cdst, warning, "write_dimacs", "Writing header <%s> to DIMACS file <%s> failed.", header, path);
        return false;
    }
    std::string body;
    ClauseStringWriter writer(&body);
    if (!traverse_clauses(writer)) {
        ZB_LOG_AS(cdst, warning, "write_dimacs", "Traverse clauses failed. String: <%s>", body);
        return false;
    }
    // A formula without clauses has an empty body. The header alone is then a complete file, and
    // the write is skipped.
    if (!body.empty() && file->write_buf(body.data(), body.size()) != body.size()) {
        ZB_LOG_AS(cdst, warning, "write_dimacs", "Writing all clauses to DIMACS file <%s> failed.", path);
        return false;
    }
    return true;
}

// The whole text is built in memory before the file is touched, so a failed traversal writes
// nothing. Entries are in backward order, units first.
bool cd_solver::write_extension(const std::string& path) {
    if (!require_valid_state("write_extension")) return false;
    std::string text;
    WitnessStringWriter writer(&text);
    if (!traverse_witnesses_backward(writer)) {
        ZB_LOG_AS(cdst, warning, "write_extension", "Traverse witnesses_backward failed. String: <%s>", text);
        return false;
    }
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->file_system() == nullptr || !root->file_system()->write_str_to_file(path, text)) {
        ZB_LOG_AS(cdst, warning, "write_extension", "Writing all witnesses to DIMACS file <%s> failed.", path);
        return false;
    }
    return true;
}

// Transfers the formula, then the witnesses, then the flags. This solver must be in a ready state
// and the target still untouched, because its existing clauses would otherwise mix with the copied
// ones.
bool cd_solver::copy(cd_solver& target) {
    if (!require_ready_state("copy")) return false;
    if (target.state != CONFIGURING) {
        ZB_LOG_AS(cdst, error, "copy", "Target solver already modified");
        return false;
    }
    ClauseCopier copier(target);
    traverse_clauses(copier);
    WitnessCopier witnesses(target.external);
    // The forward order rebuilds the target's stack in the sequence this solver has, with the
    // units pushed at the end.
    traverse_witnesses_forward(witnesses);
    external->copy_flags(*target.external);
    return true;
}

// Fills the witness record from the current values and prints it when the parameters ask for
// output. False is also returned when no output was requested or there are no variables, although
// the record has been filled by then.
bool cd_solver::print_witness(zb::result_status outcome) {
    if (!witness) {
        ZB_LOG_AS(cdst, error, "print_witness", "Cdst witness data was not created.");
        return false;
    }
    zb::wit::witness_data& w = *witness;
    // Has to come before the fields and items are set, so that entries of an earlier call do not
    // mix with the new ones.
    w.reset_data();
    w.log_output = cdst_param::get_bool(param_id::witness_output);
    w.file_output = cdst_param::get_bool(param_id::witness_in_file);
    w.binary_format = cdst_param::get_bool(param_id::witness_binary_format);
    const int n = vars();
    w.variable_count = static_cast<std::uint64_t>(n);
    w.res_status = outcome;
    w.algorithm_name = "cdst";
    if (input && input->storage && !input->storage->get_model_name().empty()) {
        w.input_file_name = input->storage->get_model_name();
    }
    // Adds one signed literal for each variable from 1 to n. Just a negative value gives -i, so a
    // value of 0 would count as positive.
    for (int i = 1; i <= n; ++i) w.add_witness_item(val(i) < 0 ? -i : i);
    if (n > 0 && (w.log_output || w.file_output)) {
        return w.print([](const char* line) { ZB_LOG_AS(cdst, info, "operator()", "%s", line); });
    }
    return false;
}

// Needs an input reader with a file name and a solver still in its initial state, since clauses
// from a file must not join ones already added. The work then goes to the shared parser or to
// CDST's own Parser.
bool cd_solver::read_dimacs() {
    if (!require_valid_state("read_dimacs")) return false;
    if (!input) return false;
    if (input->cnf_file.empty()) {
        ZB_LOG_AS(cdst, error, "read_dimacs", "CNF file name is empty");
        return false;
    }
    if (state != CONFIGURING) {
        ZB_LOG_AS(cdst, error, "read_dimacs", "Can only read DIMACS file right after initialization");
        return false;
    }
    // Both routes work on the same input object, so file name, storage and error text are found in
    // one place whichever is chosen.
    if (cdst_param::get_bool(param_id::univ_cnf_parser_use)) return input->parse_cnf_data();
    Parser parser(*this, input);
    return parser.parse_dimacs();
}

// Loads a solution file and evaluates the clauses under it. The byte returned is a result_status:
// error when the state, the input or the parsing fails, otherwise sat or unsat by the outcome of
// the check.
std::uint8_t cd_solver::read_solution(const std::string& path) {
    constexpr auto error = static_cast<std::uint8_t>(zb::result_status::error);
    if (!require_valid_state("read_solution") || !input) return error;
    input->strictness = 2;
    // The path must be stored before parsing starts, because init_slt loads the file named here.
    input->solution_file = path;
    {
        // The inner scope ends the parser before the check, and its destructor clears the loaded
        // text. The parsed values live on in external->solution.
        Parser parser(*this, input);
        if (!parser.parse_solution()) return error;
    }
    const zb::zb_vector<signed char>& sol = external->solution;
    const int max_var = external->max_external_var;
    // Gives the value of a literal: the stored sign, flipped for a negative literal. If variable 3
    // holds -1, then 3 yields -1 and -3 yields 1. Variables outside the known range, or not named
    // by the file, yield 0.
    auto value = [&](int lit) {
        const int v = std::abs(lit);
        if (v > max_var || static_cast<std::size_t>(v) >= sol.size()) return 0;
        const int s = sol[static_cast<std::size_t>(v)];
        return lit < 0 ? -s : s;
    };
    std::uint64_t count = 0;
    if (external->check_assignment(value, count)) {
        ZB_LOG_AS(cdst, notice, "read_solution",
                  "After checking solution in <%zd> clauses result is satisfactory (%s).",
                  static_cast<std::size_t>(count), zb::get_result_status_name(zb::result_status::sat));
        return static_cast<std::uint8_t>(zb::result_status::sat);
    }
    ZB_LOG_AS(cdst, error, "read_solution", "After checking solution in <%zd> clauses result is unsatisfactory (%s).",
              static_cast<std::size_t>(count), zb::get_result_status_name(zb::result_status::unsat));
    return static_cast<std::uint8_t>(zb::result_status::unsat);
}

// Does nothing while the solver is being deleted. Otherwise each heading is also counted in the
// statistics.
void cd_solver::section(const char* title) {
    if (state == DELETING) return;
    ZB_LOG_AS(cdst, info, "section", "----- -------------------- [SECTION = %s] ------------------------------", title);
    ++internal->stats.sections;
}

// DELETING is tested first, so that the state check does not run at all during destruction.
void cd_solver::statistics() {
    if (state == DELETING || !require_valid_or_solving_state("statistics")) return;
    // The table default for verbose_level is 0, so nothing is printed unless the level was raised.
    if (cdst_param::get_int(param_id::verbose_level) == 0) return;
    if (cdst_param::get_int(param_id::profile_level) > 0) {
        section("run-time profiling");
        internal->profiles.print_profile();
    }
    section("statistics");
    internal->print_statistics();
    // The checker exists only in some configurations. It gets section as a callback, so its
    // headings look the same and are counted with the others.
    if (internal->checker) internal->checker->print_stats([this](const char* title) { section(title); });
}

// Unlike statistics, this does not depend on verbose_level.
void cd_solver::resources() {
    if (state == DELETING || !require_valid_or_solving_state("resources")) return;
    section("resources");
    internal->print_resource_usage();
}

}  // namespace cdst
