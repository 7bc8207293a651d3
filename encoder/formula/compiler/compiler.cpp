/*
 * Turns the text of one constraint into numbered clauses ended by 0, or into weighted soft
 * literals. The text is parsed into a mission, the foralls become range nodes, and compile builds
 * a template whose literals refer to elements or auxiliary variables; generation then instantiates
 * that template once per binding of the forall counters. The stages share the mission,
 * forall_nodes, data_compile and the template's items or sum terms, so parsing and
 * generate_foralls must precede compile, and compile must precede generation. The first failure is
 * kept by fail, and the later stages stop when they find it.
 */
#include "encoder/formula/compiler/compiler.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "TLexer2.h"
#include "TParser2.h"
#include "tree/IterativeParseTreeWalker.h"
#include "core/services/log.h"
#include "core/store/param_table.h"
#include "core/threads/qthread_pool.h"
#include "encoder/formula/ast/stmt_analyzer.h"
#include "encoder/formula/compiler/template_builder.h"
#include "encoder/formula/encoder_param.h"
#include "encoder/formula/formula_encoder.h"
#include "encoder/formula/language/syntax_error_listener.h"

namespace zb::enc {

namespace {

// Deepest bracket nesting and longest run of prefix operators that a text
// may hold; the generated parser descends recursively into both.
constexpr int c_max_text_nesting = 100;
// Most bindings one constraint may expand to.
constexpr std::uint64_t c_max_iterations = 100'000'000;
// Most ranges that one foralls statement may hold; generate_foralls refuses more before it looks
// at any of them.
constexpr std::size_t c_max_forall_ranges = 64;

// Works on raw characters, so brackets inside string literals count too and kinds of bracket are
// not matched. A surplus closing bracket leaves the depth at 0 and is left to the parser. Blanks
// do not break a prefix run: "- - -x" has a run of 3, while "a - b" has a run of 1 that ends at b.
// A depth of 100 passes and 101 is refused.
bool check_text_nesting(const std::string& text, std::string& error) {
    int depth = 0;
    int prefix_run = 0;
    for (const char ch : text) {
        if (ch == '(' || ch == '[' || ch == '{') ++depth;
        else if ((ch == ')' || ch == ']' || ch == '}') && depth > 0) --depth;
        if (ch == '~' || ch == '-' || ch == '+') ++prefix_run;
        else if (ch != ' ' && ch != '\t') prefix_run = 0;
        if (depth > c_max_text_nesting || prefix_run > c_max_text_nesting) {
            error = "the text nests deeper than " + std::to_string(c_max_text_nesting) + " levels";
            return false;
        }
    }
    return true;
}

// The standard library may answer 0 when the number of cores is unknown; 1 keeps the later minimum
// from yielding no thread.
unsigned hardware_threads() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1U : count;
}

}  // namespace

// Without a global root the fields keep the values they had. The thread count is raised to at
// least 1, so a configured 0 means single-threaded generation.
void compiler_init_param::fill_from_param_mng() {
    global_root* root = global_root::s_instance;
    if (root == nullptr) return;

    use_simplification = encoder_param::get_bool(encoder_param::enable_simplification);
    use_tseytin = encoder_param::get_bool(encoder_param::enable_tseytin);
    constraint_threads = std::max<std::uint32_t>(1U, encoder_param::get_uint(encoder_param::generate_constraint_threads));
    result_to_file = encoder_param::get_bool(encoder_param::result_to_file);
    var_indexes_to_file = encoder_param::get_bool(encoder_param::var_indexes_to_file);
    constraint_ids_to_file = encoder_param::get_bool(encoder_param::constraint_ids_to_file);
    create_aux_var_names = encoder_param::get_bool(encoder_param::create_aux_var_names);
    if (root->log_manager() != nullptr) log_file_name = root->log_manager()->get_log_file_name();
    ZB_LOG_TO(encd, info, "formula encoder : Simplification = %s; Tseytin = %s; Constraint encoding threads = %d",
              use_simplification ? "true" : "false", use_tseytin ? "true" : "false",
              static_cast<int>(constraint_threads));
}

// The output names are derived from the log file name: "run" gives "run_result.txt",
// "run_var_indexes.txt" and "run_constraint_ids.txt". A name left empty switches that output off
// in the later stages, and asking for any of the three without a log name is refused. The id and
// parameters are already taken over when that happens.
bool compiler::init(std::uint64_t compiler_id, const compiler_init_param& param) {
    id = compiler_id;
    params = param;
    minimize = param.minimize;
    if ((param.result_to_file || param.var_indexes_to_file || param.constraint_ids_to_file) &&
        param.log_file_name.empty()) {
        ZB_LOG_AS(encd, warning, "init", "Log file name is empty! Unable to create file name for result.");
        return false;
    }
    if (param.result_to_file) result_file_name = param.log_file_name + "_result.txt";
    if (param.var_indexes_to_file) var_indexes_file_name = param.log_file_name + "_var_indexes.txt";
    if (param.constraint_ids_to_file) constraint_ids_file_name = param.log_file_name + "_constraint_ids.txt";
    return true;
}

// Keeps the first reason and logs it once; a later call from an outer stage changes nothing, so
// the innermost and most precise text survives. The constant false lets callers write "return
// fail(...)".
bool compiler::fail(const std::string& function, const std::string& text) {
    if (failure_text.empty()) {
        failure_text = text;
        // The reason first: a long constraint text is cut in the message.
        const std::string& shown = expr_info.expression;
        ZB_LOG_AS(encd, error, function.c_str(), "%s; constraint [%zd] <%s%s>", text, static_cast<std::size_t>(id),
                  shown.substr(0, 200), shown.size() > 200 ? "..." : "");
    }
    return false;
}

// Splits the flat list at its zeros. For 1 -2 0 3 0 the loop ends with [1 -2], [3] and an open
// empty clause, which the final pop_back removes. A lone 0 comes back as one empty clause and an
// empty list as no clause. The list must end with 0, since literals after the last zero would go
// away with the popped entry.
std::vector<std::vector<int>> compiler::get_result_vec() const {
    std::vector<std::vector<int>> clauses(1);
    for (const int lit : result_vec) {
        if (lit == 0) clauses.emplace_back();
        else clauses.back().push_back(lit);
    }
    clauses.pop_back();
    return clauses;
}

std::string compiler::template_text() const {
    std::string text;
    if (data_compile.template_formula) data_compile.template_formula->to_string(text);
    return text;
}

// Expression and foralls are joined by a line break so that they parse as separate statements of
// one text. Positions in syntax errors therefore count through the joined text, with the foralls
// after the expression's lines.
bool compiler::parse_python_constraint() {
    if (!constraint_ids_file_name.empty())
        util::append_text_to_file(constraint_ids_file_name, expr_info.expression + " ___ " + expr_info.foralls + "\n");
    if (!create_mission(expr_info.expression + "\n" + expr_info.foralls)) {
        ZB_LOG_TO(encd, warning, "Mission creation failed for compiler [%zd]", static_cast<std::size_t>(id));
        return false;
    }
    // A text can parse without errors and still hold no formula, for example when it consists of a
    // Foralls statement or a lone string. Both pointers are tested because the statement node is
    // stored even around an empty formula.
    if (!mission_data->expression_statement || !mission_data->expression_statement->expression) {
        ZB_LOG_TO(encd, warning, "Error constraint parsing: formulas is empty!");
        return fail("parse_python_constraint", "the text holds no formula");
    }
    return true;
}

namespace {

// Error strategy of the simple pass: any misfit cancels the pass at once.
// The check before a choice is kept (the bailing strategy drops it), so a
// rule's own choice never meets a token that it cannot take, and nothing
// is consumed or skipped to recover.
class simple_pass_strategy : public antlr4::BailErrorStrategy {
public:
    // Compares the next token with the set that the current parser state can take. Throwing the
    // cancellation exception brings control straight back to parse_file_input, which then starts
    // the full pass.
    void sync(antlr4::Parser* parser) override {
        const antlr4::atn::ATN& atn = parser->getATN();
        const antlr4::misc::IntervalSet next = atn.nextTokens(atn.states[parser->getState()]);
        const std::size_t la = parser->getTokenStream()->LA(1);
        // EPSILON in the set means that the current rule may end here, so the token may belong to
        // a calling rule and cannot be judged at this point.
        if (next.contains(antlr4::Token::EPSILON) || next.contains(la)) return;
        throw antlr4::ParseCancellationException();
    }
};

// Parses the whole text. Prediction first runs in the simple mode with
// one-token context, which is linear on long operator chains and gives the
// same tree whenever it succeeds; only a text on which it fails (a syntax
// error, or a decision that needs the full context) is parsed again from
// the start in the full mode, which reports the syntax errors.
antlr_pp::TParser2::File_inputContext* parse_file_input(antlr_pp::TParser2& parser, antlr4::CommonTokenStream& tokens,
                                                        syntax_error_listener& errors) {
    auto* simulator = parser.getInterpreter<antlr4::atn::ParserATNSimulator>();
    simulator->setPredictionMode(antlr4::atn::PredictionMode::SLL);
    // The first pass stays silent: a misfit there may be a mere limit of the simple mode, and a
    // reported one would make create_mission fail on a text that the second pass accepts.
    parser.removeErrorListeners();
    parser.setErrorHandler(std::make_shared<simple_pass_strategy>());
    try {
        return parser.file_input();
    } catch (const antlr4::ParseCancellationException&) {
    }
    // The token stream is rewound and the parser's state cleared, otherwise the second pass would
    // go on from the token where the first gave up. The tokens are already buffered, so the lexer
    // does not report its errors a second time for them.
    tokens.seek(0);
    parser.reset();
    parser.addErrorListener(&errors);
    // The strategy must be replaced too, because the one from the first pass throws at a misfit
    // instead of reporting it and recovering.
    parser.setErrorHandler(std::make_shared<antlr4::DefaultErrorStrategy>());
    simulator->setPredictionMode(antlr4::atn::PredictionMode::LL);
    return parser.file_input();
}

}  // namespace

// Builds a fresh mission and fills it by walking the parse tree. Trouble can surface in several
// places, checked in this order: nesting of the raw text, lexer and parser errors, tokens left
// over, and errors that the analyzers collected during the walk. In each case the first message
// becomes the failure text.
bool compiler::create_mission(const std::string& text) {
    try {
        mission_data = std::make_shared<mission>();
    } catch (const std::bad_alloc&) {
        mission_data.reset();
    }
    if (!mission_data) {
        ZB_LOG_AS(encd, error, "create_mission", "Unable to create <mission>!");
        return fail("create_mission", "out of memory");
    }
    mission_data->constraint_id = id;
    mission_data->dictionary = var_dict;
    aux_vars.resetAuxVarsTo(1);
    std::string error;
    if (!check_text_nesting(text, error)) return fail("create_mission", error);
    try {
        antlr4::ANTLRInputStream input(text);
        antlr_pp::TLexer2 lexer(&input);
        syntax_error_listener errors;
        lexer.removeErrorListeners();
        lexer.addErrorListener(&errors);
        antlr4::CommonTokenStream tokens(&lexer);
        antlr_pp::TParser2 parser(&tokens);
        antlr_pp::TParser2::File_inputContext* tree = parse_file_input(parser, tokens, errors);
        if (errors.error_count() > 0)
            return fail("create_mission", "syntax error " + errors.first_error() + " (" +
                                              std::to_string(errors.error_count()) + " in all)");
        // The start rule can finish without an error before the text ends; without this test the
        // remaining tokens would be dropped silently. The line in the message counts from 1, the
        // position within it from 0.
        if (tokens.LA(1) != antlr4::Token::EOF) {
            antlr4::Token* rest = tokens.LT(1);
            return fail("create_mission", "unexpected <" + rest->getText() + "> at line " + std::to_string(rest->getLine()) +
                                              ", pos " + std::to_string(rest->getCharPositionInLine()));
        }
        if (tree == nullptr) return fail("create_mission", "the text holds no statement");
        // The tree belongs to the parser, a local of this block, so its text has to be taken now
        // if it is wanted later.
        if (keep_parse_text) parse_text = tree->toStringTree(&parser, true);
        main_formula_listener listener(mission_data.get());
        antlr4::tree::IterativeParseTreeWalker walker;
        // The mission outlives this parser. The pointer is valid during the walk alone and is
        // cleared both after it and in the handler, so that no dangling pointer stays behind.
        mission_data->parser = &parser;
        walker.walk(&listener, tree);
        mission_data->parser = nullptr;
    } catch (const std::exception& e) {
        mission_data->parser = nullptr;
        return fail("create_mission", std::string("the text cannot be read: ") + e.what());
    }
    if (!mission_data->errors.empty()) return fail("create_mission", mission_data->errors.front());
    return true;
}

namespace {

// What a node holds below it: its children and, for an element, its index
// expressions and, for a comparison, its bound.
std::vector<const base_expression*> parts_below(const base_expression& node) {
    // The returned pointers are borrowed from the node and may be null, as children are passed on
    // untested; the caller has to skip those.
    std::vector<const base_expression*> parts;
    for (const auto& child : node.children()) parts.push_back(child.get());
    if (const elem_array_expr* e = node.cast_elem_array_expr())
        for (const auto& index : e->indexes) parts.push_back(index.get());
    if (const inequality* q = node.cast_inequality(); q != nullptr && q->bound) parts.push_back(q->bound.get());
    return parts;
}

// Tests what lies below the node, not the node itself, and descends until the first match. Since
// parts_below adds index expressions and bounds, a counter that occurs just inside x[i + 1] is
// found as well.
bool reads_counter(const base_expression& node, const std::string& counter) {
    const auto parts = parts_below(node);
    for (const base_expression* part : parts) {
        if (part == nullptr) continue;
        switch (part->get_kind()) {
        case bformula_type::const_in_arg:
        case bformula_type::var_in_arg:
        case bformula_type::var_stmt:
        case bformula_type::constant:
            if (const var_stmt* v = part->cast_var_stmt(); v != nullptr && v->name == counter) return true;
            break;
        case bformula_type::mathem_var:
            if (const math_var* v = part->cast_math_var(); v != nullptr && v->name == counter) return true;
            break;
        default: break;
        }
        if (reads_counter(*part, counter)) return true;
    }
    return false;
}

// Enters a counter into the scope, or warns that an enclosing node
// introduced it already.
void enter_counter(std::map<std::string, std::string>& counters, const std::string& counter, const std::string& owner) {
    // emplace leaves an existing entry untouched, so it->second still names the outer owner for
    // the warning.
    auto [it, fresh] = counters.emplace(counter, owner);
    if (fresh) return;
    ZB_LOG_AS(encd, warning, "check_ast_formula_same_one_index", "In constraint:");
    ZB_LOG_AS(encd, warning, "check_ast_formula_same_one_index",
              "range with counter <%s> in expression <%s>, already used in the expression <%s>", counter, owner,
              it->second);
}

// Clearing report silences further warnings of this kind for the calling node and everything
// checked below it. The caller holds its own copy, so siblings elsewhere in the tree can still
// warn.
void warn_unused(const expr_ptr& node, const std::string& counter, bool& report) {
    if (!report || compiler::check_ast_not_using_index(node, counter)) return;
    ZB_LOG_AS(encd, warning, "check_ast_formula_same_one_index", "range with counter <%s> not using", counter);
    report = false;
}

}  // namespace

// True means that the counter is read somewhere below the node. A null node also gives true, which
// keeps warn_unused quiet when there is nothing to search.
bool compiler::check_ast_not_using_index(const expr_ptr& node, const std::string& counter) {
    if (!node) return true;
    return reads_counter(*node, counter);
}

// Walks the tree with the counters that are in scope, mapped to the expression that introduced
// them. Reused and unread counters lead to warnings, not to failure; false comes from a null node
// or a node whose kind and type disagree. The results of the recursive calls are ignored, so the
// return value speaks for the top node.
bool compiler::check_ast_formula_same_one_index(const expr_ptr& node, std::map<std::string, std::string>& counters,
                                                bool report) {
    if (!node) return false;
    const std::map<std::string, std::string> on_entry = counters;
    switch (node->get_kind()) {
    case bformula_type::function: {
        const operation_expr* call = node->cast_operation_expr();
        if (call == nullptr) return false;
        for (const auto& r : call->ranges) {
            if (!r) continue;
            warn_unused(node, r->name, report);
            std::string owner = call->get_class_name();
            // For a ranged node the message names its first child, the expression that the range
            // is attached to, instead of the node's own class.
            if (call->operation == operation_expr::op::ranged)
                owner = call->children().empty() || !call->children().front() ? std::string("NULL")
                                                                                : call->children().front()->get_class_name();
            enter_counter(counters, r->name, owner);
        }
        break;
    }
    case bformula_type::bx_expression:
        // The Boolean builders introduce no counters of their own here: a
        // generator in their arguments is a function node.
        if (node->cast_bx_expr() == nullptr) return false;
        break;
    case bformula_type::foralls_stmt: {
        const foralls_stmt* statement = node->cast_foralls_stmt();
        if (statement == nullptr) return false;
        const std::string owner = statement->expression ? statement->expression->get_class_name() : std::string("NULL");
        for (const auto& r : statement->foralls) {
            if (!r) continue;
            warn_unused(node, r->name, report);
            enter_counter(counters, r->name, owner);
        }
        check_ast_formula_same_one_index(statement->expression, counters, report);
        break;
    }
    default: break;
    }
    for (const auto& child : node->children()) check_ast_formula_same_one_index(child, counters, report);
    // Restoring the scope lets siblings use the same counter: two sums side by side may both loop
    // over j, whereas a sum over j inside another over j is warned about.
    counters = on_entry;
    return true;
}

bool compiler::check_ast() {
    // Reset first, so that a failed check does not leave the true of an earlier run.
    checked = false;
    if (failed() || !check_formulas()) return false;
    std::map<std::string, std::string> counters;
    if (!check_ast_formula_same_one_index(mission_data->expression_statement, counters, true)) {
        ZB_LOG_AS(encd, error, "check_ast", "Error in the formula for checking the same index: %s",
                  mission_data->expression_statement->to_string());
        ZB_LOG_AS(encd, error, "check_ast", "Number of error (indexes) = %zd", counters.size());
        return false;
    }
    checked = true;
    return true;
}

bool compiler::generate_foralls() {
    forall_nodes.clear();
    data_compile.ranges.clear();
    if (failed() || !mission_data || !mission_data->foralls_statement) return false;
    const auto& nodes = mission_data->foralls_statement->foralls;
    if (nodes.size() > c_max_forall_ranges)
        return fail("generate_foralls", "more than " + std::to_string(c_max_forall_ranges) + " forall ranges");
    std::vector<std::string> earlier;
    for (const auto& node : nodes) {
        // Bindings are matched by counter name, so a second range of the same name would make
        // every reading of it ambiguous.
        if (std::find(earlier.begin(), earlier.end(), node->name) != earlier.end())
            return fail("generate_foralls", "forall counter <" + node->name + "> is given twice");
        if (node->elements.empty() || node->kind_of_range == range_type::none)
            return fail("generate_foralls", "forall range <" + node->name + "> has no values; use range(...) or a list");
        // A range may read the counters of the ranges before it.
        for (const auto& element : node->elements) {
            std::vector<std::string> names;
            element->collect_counters(names);
            for (const auto& name : names)
                if (std::find(earlier.begin(), earlier.end(), name) == earlier.end())
                    return fail("generate_foralls", "range <" + node->name + "> reads counter <" + name +
                                                        "> that no earlier forall range binds");
        }
        // The name is entered after its own elements were checked, so i: range(0, i) is refused,
        // as is a range that reads a counter listed later.
        earlier.push_back(node->name);
        forall_nodes.push_back(node);
        range_data data;
        std::string error;
        // Evaluated with no counter known. Failure is expected for a range that reads earlier
        // counters; for one that reads none it is a real error, which the search below tells
        // apart.
        if (node->get_data(data, {}, error)) {
            data_compile.ranges.push_back(data);
            continue;
        }
        // A range that reads earlier counters has its values per binding.
        if (std::find_if(node->elements.begin(), node->elements.end(), [](const math_ptr& e) {
                     std::vector<std::string> n;
                     e->collect_counters(n);
                     return !n.empty();
                 }) == node->elements.end()) {
            ZB_LOG_AS(encd, warning, "generate_foralls", "Compiler [%zd] cannot get data for foralls. %s",
                      static_cast<std::size_t>(id), "(Foralls data is empty)");
            return fail("generate_foralls", error);
        }
    }
    return !forall_nodes.empty();
}

// Writes the bindings as one flat list with n values per binding, the last range moving fastest.
// i: range(0, 2), k: [5, 7] gives 0 5 0 7 1 5 1 7 and a count of 4. An empty range yields no
// binding below it. After a failure the list holds a partial result that must not be used.
bool compiler::enumerate_bindings(std::vector<int>& bindings, std::uint64_t& count) {
    bindings.clear();
    count = 0;
    const std::size_t n = forall_nodes.size();
    known_values known;
    std::vector<range_data> data(n);
    std::vector<std::size_t> position(n, 0);
    std::string error;
    // Depth-first odometer over the ranges, the first one outermost; each
    // range is evaluated when the counters before it are set.
    std::size_t level = 0;
    bool descending = true;
    // No foralls still means one instance of the template, with an empty binding; a count of 0
    // would generate nothing.
    if (n == 0) {
        count = 1;
        return true;
    }
    while (true) {
        if (descending) {
            // Evaluated again at each descent because the outer counters may have moved. With i:
            // range(0, 3), j: range(0, i) the range of j is empty for i = 0, then 0, then 0 and 1,
            // which makes three bindings.
            if (!forall_nodes[level]->get_data(data[level], known, error))
                return fail("generate_foralls", error);
            position[level] = 0;
        }
        const range_data& d = data[level];
        const std::int64_t size = d.size();
        if (static_cast<std::int64_t>(position[level]) < size) {
            const int value = d.type == range_type::list ? d.values[position[level]]
                                                         : d.values[0] + static_cast<int>(position[level]);
            known[d.name] = value;
            ++position[level];
            if (level + 1 == n) {
                // The position was advanced above when the value was taken, and likewise at the
                // outer levels, so the current value of every range sits one place before it.
                for (std::size_t k = 0; k < n; ++k)
                    bindings.push_back(data[k].type == range_type::list ? data[k].values[position[k] - 1]
                                                                        : data[k].values[0] + static_cast<int>(position[k] - 1));
                if (++count > c_max_iterations)
                    return fail("generate_foralls", "the foralls expand to more than " +
                                                        std::to_string(c_max_iterations) + " bindings");
                descending = false;
            } else {
                ++level;
                descending = true;
            }
            continue;
        }
        // An exhausted counter is withdrawn before the outer range moves, so a range is evaluated
        // with the counters before it and no stale inner value.
        known.erase(d.name);
        if (level == 0) break;
        --level;
        descending = false;
    }
    return true;
}

// Finds an oversized expansion or an index outside its block before the bindings are enumerated
// and stored. It reads items and sum_terms, so the template must be prepared first. A pass is no
// proof: dependent ranges and indexes over several counters are left to the checks in
// enumerate_bindings and resolve.
bool compiler::check_forall_ranges() {
    const std::size_t n = forall_nodes.size();
    std::vector<range_data> data(n);
    std::uint64_t bindings = 1;
    bool all_static = true;
    std::string error;
    for (std::size_t k = 0; k < n; ++k) {
        // A range that reads earlier counters has its values per binding.
        if (!forall_nodes[k]->get_data(data[k], {}, error)) {
            all_static = false;
            continue;
        }
        const std::int64_t size = data[k].size();
        if (size == 0) return true;  // no binding at all
        // The overflow test comes first, because a product that wrapped around 64 bits could look
        // small enough for the limit.
        if (__builtin_mul_overflow(bindings, static_cast<std::uint64_t>(size), &bindings) ||
            bindings > c_max_iterations)
            return fail("generate_foralls",
                        "the foralls expand to more than " + std::to_string(c_max_iterations) + " bindings");
    }
    // Every value of a static range is taken when no range depends on
    // another. An index that reads one counter is tried at the ends of a
    // bounds range (it moves evenly between them) and at every listed value,
    // the other counters at their first values: each try is a binding that
    // the generation would reach and refuse.
    if (!all_static || n == 0) return true;
    std::vector<int> first(n);
    for (std::size_t k = 0; k < n; ++k) first[k] = data[k].values[0];
    auto check = [&](const lit_ref& lit, const char* place) {
        if (lit.kind != ref_kind::element) return true;
        const element_ref& element = elements[lit.ref];
        for (std::size_t d = 0; d < element.indexes.size(); ++d) {
            std::vector<std::string> counters;
            element.indexes[d]->collect_counters(counters);
            // An index without counters, or one that mixes different counters such as i + j, is
            // passed over here; probing a single counter would not cover its combinations.
            if (counters.empty() || std::any_of(counters.begin(), counters.end(),
                                                [&](const std::string& name) { return name != counters.front(); }))
                continue;
            std::size_t slot = 0;
            while (slot < n && forall_nodes[slot]->name != counters.front()) ++slot;
            // The counter belongs to none of the forall ranges, so there is no slot whose ends
            // could be tried.
            if (slot == n) continue;
            std::vector<int> probes = data[slot].values;
            // The values of a bounds range are its begin and its exclusive end, so range(0, 5) is
            // tried at 0 and 4. With x[i + 1] over a block that takes indexes 0 to 4, the probe 4
            // asks for 5 and the constraint is refused.
            if (data[slot].type == range_type::bounds) probes = {data[slot].values[0], data[slot].values[1] - 1};
            for (const int probe : probes) {
                std::vector<int> values = first;
                values[slot] = probe;
                int literal = 0;
                std::string outside;
                // An empty outside after a failure means some other error, such as one in the
                // arithmetic. It is not reported here; instantiation meets it again with the
                // actual binding.
                if (resolve(lit, 0, values.data(), literal, error, &outside) || outside.empty()) continue;
                if (place != nullptr)
                    ZB_LOG_AS(encd, error, "generate",
                              "Generating constraint iteration (%s%s): invalid index for var: %s",
                              lit.negated ? "IS_COMP" : "IS_VAR", place, outside);
                return static_cast<bool>(
                    fail("generate_foralls", "forall range <" + data[slot].name + "> reaches " + error));
            }
        }
        return true;
    };
    for (const auto& clause : items)
        for (const auto& lit : clause)
            if (!check(lit, clause.size() == 1 ? " arg" : "")) return false;
    for (const auto& term : sum_terms)
        if (!check(term.lit, nullptr)) return false;
    return true;
}

// Builds the template, turns it into clauses of references, checks the ranges and works out how
// many auxiliary variables the constraint needs. The bindings are enumerated here for their
// number; generation enumerates them again. A weighted sum and a lone element clause skip
// prepare_items, as neither is instantiated from items.
bool compiler::compile() {
    if (failed() || !check_formulas()) return false;
    inequality_records.clear();
    result_vec.clear();
    element_clause = false;
    template_builder builder(*this);
    if (!builder.build(*mission_data->expression_statement->expression)) return false;
    if (!result_file_name.empty() && !element_clause) util::append_text_to_file(result_file_name, template_text() + "\n");
    if (!weighted_sum && !element_clause && !prepare_items(data_compile.template_formula)) return false;
    if (!check_forall_ranges()) return false;
    std::vector<int> bindings;
    if (!enumerate_bindings(bindings, iterations)) return false;
    // Every iteration gets its own block of auxiliary variables: 3 of the pb kind and 2 of the bx
    // kind over 10 iterations make 50. The limit on bindings keeps this product well inside 64
    // bits, so comparing it with the 32-bit limit afterwards is sound.
    const std::int64_t per_iteration = static_cast<std::int64_t>(data_compile.pb_aux_count) + data_compile.bx_aux_count;
    const std::int64_t total = per_iteration * static_cast<std::int64_t>(iterations);
    if (total > std::numeric_limits<int>::max())
        return fail("compile", "the constraint needs more auxiliary variables than the 32-bit range holds");
    data_compile.aux_total = static_cast<int>(total);
    return true;
}

// Maps a template literal to a reference by the printed name of its variable, after taking off a
// complement. Known elements are tried first, then the pb auxiliaries, then names of the form
// bx_4, whose number must lie below the count of bx auxiliaries. False means that the name fits
// none of these.
bool compiler::classify_literal(const bxpr::bx_t& literal, lit_ref& out) {
    bxpr::bx_t variable = literal;
    out.negated = false;
    if (literal->get_kind() == bxpr::BaseExpr::COMP) {
        variable = ~literal;
        out.negated = true;
    }
    std::string name;
    variable->to_string(name);
    if (auto it = element_by_name.find(name); it != element_by_name.end()) {
        out.kind = ref_kind::element;
        out.ref = it->second;
        return true;
    }
    if (auto it = pb_aux_by_name.find(name); it != pb_aux_by_name.end()) {
        out.kind = ref_kind::pb_aux;
        out.ref = it->second;
        return true;
    }
    if (name.rfind("bx_", 0) == 0) {
        const long local = std::strtol(name.c_str() + 3, nullptr, 10);
        if (local < 0 || local >= data_compile.bx_aux_count) return false;
        out.kind = ref_kind::bx_aux;
        out.ref = static_cast<std::uint32_t>(local);
        return true;
    }
    return false;
}

// Flattens a conjunction of clauses into items: (a | b) & ~c becomes the two clauses [a, b] and
// [~c]. Any other formula is taken as a single clause. Constants are folded on the way and do not
// reach items, and a part that is neither a literal nor a disjunction is refused.
bool compiler::prepare_items(const bxpr::bx_t& formula) {
    items.clear();
    if (!formula) return fail("compile", "the formula compiles to nothing");
    std::vector<bxpr::bx_t> parts;
    if (formula->get_kind() == bxpr::BaseExpr::AND) {
        const auto* op = dynamic_cast<const bxpr::Operator*>(formula.get());
        parts = op->get_args();
    } else {
        parts.push_back(formula);
    }
    for (const auto& part : parts) {
        const auto kind_of_part = part->get_kind();
        if (kind_of_part == bxpr::BaseExpr::ONE) continue;
        // One false part makes the whole conjunction false. The loop goes on, so a later part that
        // cannot be encoded is still reported.
        if (kind_of_part == bxpr::BaseExpr::ZERO) {
            unsatisfiable = true;
            continue;
        }
        std::vector<bxpr::bx_t> literals;
        if (kind_of_part == bxpr::BaseExpr::OR) {
            literals = dynamic_cast<const bxpr::Operator*>(part.get())->get_args();
        } else if (kind_of_part == bxpr::BaseExpr::VAR || kind_of_part == bxpr::BaseExpr::COMP) {
            literals.push_back(part);
        } else {
            std::string text;
            part->to_string(text);
            return fail("compile", "the formula is not in clause form (" + text +
                                       "); switch encd.enable_tseytin on");
        }
        std::vector<lit_ref> clause;
        bool satisfied = false;
        for (const auto& literal : literals) {
            const auto k = literal->get_kind();
            // A true literal satisfies the clause, which is then dropped, while a false one adds
            // nothing to it. The remaining literals are still classified, so an unknown one fails
            // even in a satisfied clause.
            if (k == bxpr::BaseExpr::ONE) satisfied = true;
            if (k == bxpr::BaseExpr::ONE || k == bxpr::BaseExpr::ZERO) continue;
            lit_ref ref;
            if ((k != bxpr::BaseExpr::VAR && k != bxpr::BaseExpr::COMP) || !classify_literal(literal, ref)) {
                std::string text;
                literal->to_string(text);
                return fail("compile", "literal <" + text + "> cannot be encoded");
            }
            clause.push_back(ref);
        }
        if (satisfied) continue;
        // All the literals were false, leaving an empty clause that no assignment can satisfy.
        if (clause.empty()) {
            unsatisfiable = true;
            continue;
        }
        items.push_back(std::move(clause));
    }
    return true;
}

// Turns a reference into a signed variable number for one iteration. An element takes the first
// serial of its block plus the position of its indexes; an auxiliary takes a place in the block of
// its iteration, the pb ones before the bx ones. With a business count of 100, offset 0, 3 pb and
// 2 bx auxiliaries, bx number 1 of iteration 2 is 100 + 2 * 5 + 3 + 1 = 114. The text in outside
// is set just for an index beyond its block, which lets callers tell that case from other errors.
bool compiler::resolve(const lit_ref& lit, std::uint64_t iteration, const int* values_of_counters, int& out,
                       std::string& error, std::string* outside) const {
    const std::int64_t business = static_cast<std::int64_t>(var_dict->business_count());
    std::int64_t index = 0;
    if (lit.kind == ref_kind::element) {
        const element_ref& element = elements[lit.ref];
        const var_specification& block = var_dict->variables[element.block];
        int values[9] = {0};
        for (std::size_t k = 0; k < element.indexes.size(); ++k) {
            std::int64_t value = 0;
            if (!element.indexes[k]->evaluate_slots(values_of_counters, value, error)) {
                error = "element of <" + block.name + ">: " + error;
                return false;
            }
            values[k] = static_cast<int>(value);
        }
        const std::int64_t position = block.get_inner_serial_index(values, element.indexes.size());
        if (position < 0) {
            std::string text = block.name + "[";
            for (std::size_t k = 0; k < element.indexes.size(); ++k) text += (k > 0 ? "," : "") + std::to_string(values[k]);
            error = "index " + text + "] is outside the block (shape " + block.shape.get_shape_info_str(", ") + ")";
            if (outside != nullptr) *outside = text + "]";
            return false;
        }
        index = static_cast<std::int64_t>(block.first_serial) + position;
    } else {
        const std::int64_t base = business + data_compile.aux_offset +
                                  static_cast<std::int64_t>(iteration) * (static_cast<std::int64_t>(data_compile.pb_aux_count) + data_compile.bx_aux_count);
        index = base + (lit.kind == ref_kind::bx_aux ? data_compile.pb_aux_count : 0) + lit.ref;
    }
    // 0 ends a clause and the sign carries negation, so a usable number lies between 1 and
    // 2147483647.
    if (index <= 0 || index > std::numeric_limits<int>::max()) {
        error = "variable number " + std::to_string(index) + " is outside the 32-bit range";
        return false;
    }
    // The name carries compiler id, iteration and local number: pb auxiliary 1 of iteration 2 in
    // compiler 7 is _pbct_aux[7,2,1]. This keeps names apart between constraints and iterations.
    if (lit.kind != ref_kind::element && params.create_aux_var_names) {
        // The map takes its own lock: iterations of several tasks register names.
        const std::string name = ssb("%s[%d,%d,%d]", lit.kind == ref_kind::pb_aux ? "_pbct_aux" : "_bxpr_aux",
                                     static_cast<int>(id), static_cast<int>(iteration), static_cast<int>(lit.ref))
                                     .c_str();
        var_dict->mapping->add_var(name.substr(0, 194), static_cast<std::uint64_t>(index));
    }
    out = lit.negated ? -static_cast<int>(index) : static_cast<int>(index);
    return true;
}

// Covers the iterations from first up to but not including last. Literals, units and the error go
// to the caller's own containers, which is what allows several tasks to run this at once. After
// false the containers may hold part of a clause and have to be discarded.
bool compiler::instantiate(std::uint64_t first, std::uint64_t last, const std::vector<int>& bindings,
                           std::vector<int>& lits, std::vector<soft_unit>& units, std::string& error) const {
    const std::size_t n = forall_nodes.size();
    for (std::uint64_t k = first; k < last; ++k) {
        // Row k of the flat list holds the counters in the order of forall_nodes, the same order
        // by which indexes are evaluated. Without foralls there is no row to point at.
        const int* known = n > 0 ? &bindings[k * n] : nullptr;
        if (weighted_sum) {
            for (const auto& term : sum_terms) {
                int literal = 0;
                if (!resolve(term.lit, k, known, literal, error)) return false;
                // Minimising pays the weight when the literal holds,
                // maximising when it does not.
                const bool positive_weight = term.weight > 0;
                // Minimising with weight 3 on x asks softly for -x at cost 3; with weight -3 it
                // asks for x at cost 3. Maximising swaps the two.
                const int soft_literal = (minimize == positive_weight) ? -literal : literal;
                const double w = static_cast<double>(positive_weight ? term.weight : -term.weight) *
                                 static_cast<double>(weight);
                // A term of weight 0 has no influence on the objective and adds no unit.
                if (w > 0) units.push_back({soft_literal, w});
            }
            continue;
        }
        for (const auto& clause : items) {
            for (const auto& lit : clause) {
                int literal = 0;
                std::string outside;
                if (!resolve(lit, k, known, literal, error, &outside)) {
                    // The element lies outside its block: named as the
                    // literal of a unit clause ("arg") or of a wider clause.
                    if (!outside.empty())
                        ZB_LOG_AS(encd, error, "generate", "Generating constraint iteration (%s%s): invalid index for var: %s",
                                  lit.negated ? "IS_COMP" : "IS_VAR", clause.size() == 1 ? " arg" : "", outside);
                    return false;
                }
                lits.push_back(literal);
            }
            // Ends the clause; get_result_vec and count_results both depend on this zero.
            lits.push_back(0);
        }
    }
    return true;
}

// The index file receives the ranges whose values were known without a binding, and it is written
// after a successful generation alone.
bool compiler::generate_all_constraints() {
    if (failed()) return false;
    if (!mission_data) {
        ZB_LOG_AS(encd, error, "generate", "Generate: mission is null!");
        return false;
    }
    const bool generated = generate_constraints_by_foralls();
    if (generated && !var_indexes_file_name.empty()) {
        std::string line;
        for (const range_data& datum : data_compile.ranges) {
            datum.to_string(line);
            line += "; ";
        }
        util::append_text_to_file(var_indexes_file_name, line + "\n");
    }
    return generated;
}

// Enumerates the bindings and instantiates the template for them, in one go or in chunks spread
// over a pool. Chunks are merged in order, so the clauses come out in the same sequence for any
// number of threads. The final negation for a minimised single literal leaves the closing zeros as
// they are, since -0 is 0.
bool compiler::generate_constraints_by_foralls() {
    // The clause of a lone element was made by the template stage.
    if (element_clause) return !failed();
    result_vec.clear();
    soft_units.clear();
    if (failed() || (!data_compile.template_formula && !weighted_sum)) return false;
    std::vector<int> bindings;
    std::uint64_t count = 0;
    if (!enumerate_bindings(bindings, count)) return false;
    // Foralls without a binding ask for nothing, so this is success with no clauses. It has to
    // precede the unsatisfiable case, because even a false template imposes nothing when it is not
    // instantiated.
    if (count == 0) return true;
    if (unsatisfiable) {
        ZB_LOG_TO(encd, error, "Constraint [%zd] <%s> is unsatisfiable: an empty clause is added.",
                  static_cast<std::size_t>(id), expr_info.expression);
        // The lone zero is an empty clause. One is enough for the whole constraint, whatever the
        // number of bindings.
        result_vec.push_back(0);
        return true;
    }
    const unsigned threads = std::min<unsigned>(std::max(1U, params.constraint_threads), hardware_threads());
    std::string error;
    if (threads <= 1 || count < 2) {
        if (!instantiate(0, count, bindings, result_vec, soft_units, error)) return fail("generate", error);
    } else {
        // Four chunks per thread even out uneven work, but there are no more chunks than bindings,
        // so none is empty.
        const std::uint64_t chunks = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(threads) * 4);
        std::vector<std::vector<int>> chunk_lits(chunks);
        std::vector<std::vector<soft_unit>> chunk_units(chunks);
        std::vector<std::string> chunk_errors(chunks);
        {
            // The tasks refer to locals of this method by reference, so all of them must have
            // finished before the results are read and before the method returns.
            threads::qthread_pool pool;
            pool.init(threads, "generate_constraint_worker_");
            for (std::uint64_t c = 0; c < chunks; ++c) {
                pool.add_task("generate_constraint_task_" + std::to_string(c), [&, c]() {
                    // Caught inside the task, so that an exception from a worker thread reaches
                    // the caller as the error text of its chunk.
                    try {
                        // Neighbouring chunks share their boundary, so no iteration is lost or
                        // repeated: 10 bindings in 4 chunks give 0-2, 2-5, 5-7 and 7-10, the upper
                        // ends excluded.
                        const std::uint64_t first = count * c / chunks;
                        const std::uint64_t last = count * (c + 1) / chunks;
                        // The result is not looked at; a failed chunk is recognised below by its
                        // non-empty error text. The errors are searched in chunk order, so the
                        // message does not depend on which task failed first.
                        instantiate(first, last, bindings, chunk_lits[c], chunk_units[c], chunk_errors[c]);
                    } catch (const std::exception& e) {
                        chunk_errors[c] = std::string("exception: ") + e.what();
                    } catch (...) {
                        chunk_errors[c] = "unknown exception";
                    }
                });
            }
            pool.start();
            pool.wait_all();
        }
        for (std::uint64_t c = 0; c < chunks; ++c)
            if (!chunk_errors[c].empty()) return fail("generate", chunk_errors[c]);
        std::size_t total = 0;
        for (const auto& part : chunk_lits) total += part.size();
        result_vec.reserve(total);
        for (const auto& part : chunk_lits) result_vec.insert(result_vec.end(), part.begin(), part.end());
        for (const auto& part : chunk_units) soft_units.insert(soft_units.end(), part.begin(), part.end());
    }
    // A minimised soft constraint that is one literal asks for its negation.
    if (kind == type_expr::soft && minimize && !weighted_sum && items.size() == 1 && items[0].size() == 1)
        for (int& lit : result_vec) lit = -lit;
    return true;
}

}  // namespace zb::enc

namespace zb::enc {

// Sorts the literals of the finished clauses by sign and origin, undoing the numbering of resolve.
// With a business count of 100, offset 0, 3 pb and 2 bx auxiliaries, 114 leaves 14 % 5 = 4, which
// is not below 3 and so counts as bx, while 111 leaves 1 and counts as pb. Clause lengths are
// recorded at the closing zeros.
void compiler::count_results(clauses_metric& clauses, constraint_variables_metric& vars) const {
    const std::int64_t business = var_dict ? static_cast<std::int64_t>(var_dict->business_count()) : 0;
    const std::int64_t per_iteration = static_cast<std::int64_t>(data_compile.pb_aux_count) + data_compile.bx_aux_count;
    int length = 0;
    for (const int lit : result_vec) {
        if (lit == 0) {
            clauses.append_len_clause(length, 1);
            length = 0;
            continue;
        }
        ++length;
        const bool positive = lit > 0;
        const std::int64_t v = positive ? lit : -static_cast<std::int64_t>(lit);
        // With no auxiliaries every literal is a business variable, and the test also keeps the
        // remainder below from dividing by zero.
        if (v < business || per_iteration == 0) {
            ++(positive ? vars.positive_business : vars.negative_business);
        } else if ((v - business - data_compile.aux_offset) % per_iteration < data_compile.pb_aux_count) {
            ++(positive ? vars.positive_pb : vars.negative_pb);
        } else {
            ++(positive ? vars.positive_bx : vars.negative_bx);
        }
    }
}

}  // namespace zb::enc
