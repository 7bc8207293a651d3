/*
 * Compiles one constraint's expression into the Boolean template from which its clauses are made.
 * Soft sums become weighted terms, a lone element without foralls becomes a finished clause, and
 * the rest is translated recursively into a formula. Comparisons inside it are encoded as clauses
 * over numbered variables and turned back into named ones. The recursion shares the known counter
 * values, the side on which the current subformula is read, and a list of definitions joined to
 * the formula at the end. Failures are recorded in the constraint and travel up as an empty
 * formula or false.
 */
#include "encoder/formula/compiler/template_builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "encoder/formula/ast/bst_ptree.h"
#include "core/services/log.h"
#include "encoder/pb/pb2cnf.h"
#include "encoder/formula/compiler/pb_compiler.h"
#include "encoder/formula/compiler/ranged_const_compiler.h"

namespace zb::enc {

namespace {

// Most formulas a constraint's generators may produce for its template.
constexpr std::uint64_t c_max_template_items = 10'000'000;

}  // namespace

// Replaces the counters that have a known value and folds operations whose operands all became
// numbers. With i = 2, i + 1 becomes 3, while i + t with t unknown becomes 2 + t. Input nodes are
// never modified; untouched ones are returned as they are.
math_ptr bind_counters(const math_ptr& node, const known_values& known) {
    if (node->cast_math_number() != nullptr) return node;
    if (const math_var* v = node->cast_math_var()) {
        auto it = known.find(v->name);
        return it != known.end() ? make_number_leaf(it->second, node->owner) : node;
    }
    const math_expr* e = node->cast_math_expr();
    if (e == nullptr) return node;
    if (e->single_operand() != nullptr) {
        // A "none" node over one operand stands for that operand.
        return bind_counters(std::const_pointer_cast<base_math_arg>(e->single_operand()->shared_from_this()), known);
    }
    std::vector<math_ptr> operands;
    bool constant = true;
    for (std::size_t k = 0; k < e->children().size(); ++k) {
        const base_math_arg* arg = e->operand(k);
        // With an operand missing, the whole node is returned unbound.
        if (arg == nullptr) return node;
        // The operand comes as a plain const pointer; shared_from_this recovers shared ownership
        // so that the new node can hold it.
        operands.push_back(bind_counters(std::const_pointer_cast<base_math_arg>(arg->shared_from_this()), known));
        constant = constant && operands.back()->cast_math_number() != nullptr;
    }
    math_ptr bound = make_math_op(e->operation, operands, node->owner);
    if (constant) {
        std::int64_t value = 0;
        std::string error;
        // If the evaluation fails, its message is dropped and the operation stays unfolded.
        // compile_inequality then refuses such a bound, because it is not a number.
        if (bound->evaluate({}, value, error)) return make_number_leaf(static_cast<int>(value), node->owner);
    }
    return bound;
}

// Returns an empty formula so that callers can record and return in one statement; functions
// returning bool convert it to false.
bxpr::bx_t template_builder::fail(const std::string& text) {
    c.fail("compile", text);
    return {};
}

// Tells only by the outermost node whether an expression is arithmetic. A lone element is no sum,
// so a soft constraint made of one takes the ordinary paths of build.
bool template_builder::is_sum(const base_expression& node) const {
    if (const operation_expr* op = node.cast_operation_expr()) return op->operation == operation_expr::op::sum;
    if (const logic_expr* l = node.cast_logic_expr())
        return l->operation == logic_expr::op::plus || l->operation == logic_expr::op::minus ||
               l->operation == logic_expr::op::multi;
    return false;
}

bool template_builder::build(const base_expression& expression) {
    const inequality* top_inequality = expression.cast_inequality();
    const bool soft_sum = (top_inequality != nullptr && top_inequality->rel == inequality::relation::weighted_sum) ||
                          (c.kind == type_expr::soft && is_sum(expression));
    if (soft_sum) {
        if (c.kind != type_expr::soft)
            return static_cast<bool>(fail("a weighted sum without a comparator is the objective of a soft constraint"));
        // Either the weighted sum is wrapped in a comparison node without a comparator, and its
        // child is taken, or the expression is the sum itself.
        const base_expression& sum = top_inequality != nullptr ? *top_inequality->children().front() : expression;
        std::vector<pb_compiler::term> terms;
        std::int64_t constant = 0;
        pb_compiler terms_of(*this, c.aux_vars, c.aux_vars.getBiggestReturnedAuxVar(), false);
        if (!terms_of.compile_pb_expr(sum, 1, terms, constant)) return false;
        for (const auto& t : terms) {
            compiler::lit_ref ref;
            // The terms keep references to elements and need no pseudo-Boolean numbers. A failure
            // part way leaves the earlier terms in the list, and the weighted_sum flag stays
            // unset.
            if (!c.classify_literal(t.literal, ref)) return static_cast<bool>(fail("a term of the sum cannot be encoded"));
            c.sum_terms.push_back({ref, t.weight});
        }
        c.weighted_sum = true;
        return true;
    }
    known_values known;
    bxpr::bx_t formula;
    // With foralls present, a lone element goes through the general path below, since its indexes
    // can still depend on the forall counters.
    if (const elem_array_expr* element = expression.cast_elem_array_expr(); element != nullptr && c.forall_nodes.empty())
        return compile_element_array(*element);
    if (const operation_expr* op = expression.cast_operation_expr(); op != nullptr && op->operation == operation_expr::op::sum) {
        // Sum(...) of elements as a hard constraint: every element holds.
        ranged_const_compiler sum(*this);
        if (!sum.compile(expression)) return false;
        formula = sum.result();
    } else {
        // The whole formula is asserted, so reading starts on the positive side. Both members are
        // reset because the recursion changes them.
        side = polarity::positive;
        definitions.clear();
        formula = get_bx_from_expr(expression, known);
        if (formula && !definitions.empty()) {
            // Definitions tie helper variables to their comparisons and must hold unconditionally.
            // They are therefore joined at the top, outside any negation or disjunction around the
            // comparison.
            definitions.push_back(formula);
            formula = bxpr::and_(definitions);
        }
    }
    if (!formula) {
        // A reason recorded deeper in the recursion is kept; the general message is used only when
        // there is none.
        if (!c.failed()) fail("the formula compiles to nothing");
        return false;
    }
    if (c.params.use_simplification) formula = formula->simplify();
    // A comparison at the top is already a conjunction of clauses, so it skips the transformation.
    if (c.params.use_tseytin && top_inequality == nullptr) {
        formula = formula->tseytin(c.context, "bx");
        int aux = 0;
        for (const auto& v : formula->support()) {
            std::string name;
            v->to_string(name);
            // The rfind call at position 0 is a prefix test. The count is the highest suffix plus
            // one, so a support with bx_0 and bx_3 gives 4, gaps included.
            if (name.rfind("bx_", 0) == 0) aux = std::max(aux, static_cast<int>(std::strtol(name.c_str() + 3, nullptr, 10)) + 1);
        }
        c.data_compile.bx_aux_count = aux;
    }
    c.data_compile.template_formula = formula;
    return true;
}

bool template_builder::compile_element_array(const elem_array_expr& node) {
    // No foralls: the reference resolves now into the constraint's one
    // clause, and no template is left to instantiate.
    known_values known;
    const bxpr::bx_t v = element_var(node, known);
    if (!v) return false;
    std::string text;
    v->to_string(text);
    compiler::lit_ref ref;
    if (!c.classify_literal(v, ref)) return static_cast<bool>(fail("literal <" + text + "> cannot be encoded"));
    int literal = 0;
    std::string error;
    std::string outside;
    // There are no forall values to supply, so a null pointer stands in their place.
    if (!c.resolve(ref, 0, nullptr, literal, error, &outside)) {
        if (!outside.empty())
            ZB_LOG_AS(encd, error, "compile_element_array", "Compiling element array: invalid index for var: %s", text);
        return static_cast<bool>(fail(error));
    }
    // A minimised soft constraint asks for the negation of its literal.
    if (c.kind == type_expr::soft && c.minimize) literal = -literal;
    // The clause is stored as its literal and a closing 0: literal 7 gives 7, 0, and under
    // minimisation -7, 0.
    c.result_vec.push_back(literal);
    c.result_vec.push_back(0);
    c.data_compile.template_formula.reset();
    c.element_clause = true;
    return true;
}

bxpr::bx_t template_builder::get_bx_from_expr(const base_expression& node, known_values& known) {
    // Every visited node counts, nested ones too, which stops nested generators before they
    // exhaust memory. Two ranges of 4000 values would ask for 16 million items and are refused.
    if (++generated > c_max_template_items)
        return fail("the generators expand to more than " + std::to_string(c_max_template_items) + " formulas");
    if (const elem_array_expr* element = node.cast_elem_array_expr()) return element_var(*element, known);
    if (const logic_expr* l = node.cast_logic_expr()) return compile_logic(*l, known);
    if (const bx_expr* bx = node.cast_bx_expr()) return compile_bx_expr(*bx, known);
    if (const inequality* q = node.cast_inequality()) return compile_inequality(*q, known);
    if (const operation_expr* op = node.cast_operation_expr()) {
        // compile_bx_expr expands a generator that is the sole argument of an operation. One that
        // arrives here has no operator to join its items.
        if (op->operation == operation_expr::op::ranged) return fail("a generator must be the argument of bx.<operation>");
        return fail("unknown function <" + op->func_name + ">");
    }
    if (const var_stmt* v = node.cast_var_stmt())
        return fail(v->name.empty() ? "a number is not a Boolean formula" : "<" + v->name + "> is not an element; write " + v->name + "[...]");
    ZB_LOG_AS(encd, error, "get_bx_from_expr", "No default parser for bx expressions with num: %d",
              static_cast<int>(node.get_kind()));
    return fail(std::string(type_to_string(node.get_kind())) + " is not a Boolean formula");
}

bxpr::bx_t template_builder::compile_logic(const logic_expr& node, known_values& known) {
    // Only negation is a Boolean form; & | and arithmetic are refused.
    if (node.operation == logic_expr::op::neg && node.children().size() == 1) {
        const polarity outer = side;
        // Beneath a negation the operand is read on the opposite side, which compile_inequality
        // uses to choose its encoding. The old side is restored before the result is tested, so a
        // failure leaves it correct as well.
        side = flipped(outer);
        bxpr::bx_t inner = get_bx_from_expr(*node.children().front(), known);
        side = outer;
        return inner ? ~inner : inner;
    }
    if (node.operation == logic_expr::op::and_ || node.operation == logic_expr::op::or_)
        return fail("use bx.and_s([...]) and bx.or_s([...]) for conjunctions and disjunctions");
    return fail("arithmetic is not a Boolean formula; compare it: FormulaPB(sum, pb.Comparator_type.LEQ, k)");
}

// Runs body once per combination of counter values, one recursion level per range, with the last
// range varying fastest. Two ranges over 0 and 1 give (0,0), (0,1), (1,0), (1,1). An empty range
// runs nothing and still succeeds.
bool template_builder::for_each_binding(const std::vector<std::shared_ptr<range>>& ranges, std::size_t level,
                                        known_values& known, const std::function<bool()>& body) {
    if (level == ranges.size()) return body();
    range_data data;
    std::string error;
    // Evaluated anew at each entry with the outer counters already set, so a range may depend on a
    // counter to its left.
    if (!ranges[level]->get_data(data, known, error)) return static_cast<bool>(fail(error));
    const std::string& counter = data.name;
    // A counter may reuse the name of an enclosing one; the outer value is saved and put back
    // after the loop.
    auto saved = known.find(counter) != known.end() ? std::optional<int>(known[counter]) : std::nullopt;
    const std::int64_t size = data.size();
    for (std::int64_t k = 0; k < size; ++k) {
        // A list gives its values by position, other ranges count up from their first value: a
        // start of 2 and size of 3 give 2, 3, 4.
        known[counter] = data.type == range_type::list ? data.values[static_cast<std::size_t>(k)]
                                                       : data.values[0] + static_cast<int>(k);
        // A failure leaves at once without restoring the counter, so the known values must not be
        // used further after a false.
        if (!for_each_binding(ranges, level + 1, known, body)) return false;
    }
    if (saved) known[counter] = *saved;
    else known.erase(counter);
    return true;
}

// Collects the compiled arguments first and applies the operation afterwards, so generators, lists
// and plain arguments all meet in the same switch.
bxpr::bx_t template_builder::compile_bx_expr(const bx_expr& node, known_values& known) {
    if (node.operation == bx_expr::op::one) return bxpr::one();
    if (node.operation == bx_expr::op::zero) return bxpr::zero();
    std::vector<bxpr::bx_t> args;
    const polarity outer = side;
    // The side of the next argument: xor and equivalence read every
    // argument both ways, an implication its premise negatively and a
    // choice its condition both ways.
    auto side_of_next = [&]() {
        // An empty args means the first argument is next, which works for generated arguments too.
        // Under a positive bx.impl_s the premise is read negatively and the conclusion positively.
        switch (node.operation) {
            case bx_expr::op::xor_s:
            case bx_expr::op::eq_s: return polarity::both;
            case bx_expr::op::impl_s: return args.empty() ? flipped(outer) : outer;
            case bx_expr::op::ite_s: return args.empty() ? polarity::both : outer;
            default: return outer;
        }
    };
    auto add = [&](const base_expression& item) {
        side = side_of_next();
        bxpr::bx_t compiled = get_bx_from_expr(item, known);
        side = outer;
        if (!compiled) return false;
        args.push_back(compiled);
        return true;
    };
    // A sole child may stand for many arguments: a generator yields one per binding and an extract
    // node one per child. Anything else is a single argument.
    if (node.children().size() == 1) {
        const base_expression& arg = *node.children().front();
        const operation_expr* generator = arg.cast_operation_expr();
        if (generator != nullptr && generator->operation == operation_expr::op::ranged) {
            if (!for_each_binding(generator->ranges, 0, known, [&]() { return add(*generator->children().front()); }))
                return {};
        } else if (arg.get_kind() == bformula_type::extract) {
            for (const auto& item : arg.children())
                if (!add(*item)) return {};
        } else if (!add(arg)) {
            return {};
        }
    } else {
        for (const auto& item : node.children())
            if (!add(*item)) return {};
    }
    switch (node.operation) {
    case bx_expr::op::or_s: return bxpr::or_s(args);
    case bx_expr::op::and_s: return bxpr::and_s(args);
    case bx_expr::op::xor_s: return bxpr::xor_s(args);
    case bx_expr::op::eq_s: return args.empty() ? bxpr::one() : bxpr::eq_s(args);
    case bx_expr::op::impl_s:
        // The number of arguments is known only after expansion, so it is checked here and not on
        // the children.
        if (args.size() != 2) return fail("bx.impl_s takes two formulas, got " + std::to_string(args.size()));
        return bxpr::impl_s(args[0], args[1]);
    case bx_expr::op::ite_s:
        if (args.size() != 3) return fail("bx.ite_s takes three formulas, got " + std::to_string(args.size()));
        return bxpr::ite_s(args[0], args[1], args[2]);
    default: return fail("unknown Boolean operation bx." + node.op_name);
    }
}

// Returns the variable of an element and registers the element on first use. Its text, with the
// known counters filled in, is the key: with i = 2, x[i+1] and x[3] both become x(3) and share one
// variable.
bxpr::bx_t template_builder::element_var(const elem_array_expr& node, const known_values& known) {
    const std::size_t block = c.var_dict ? c.var_dict->find_index(node.array_name) : 0;
    // Covers both a missing dictionary and a name that find_index does not place within the
    // variables.
    if (!c.var_dict || block >= c.var_dict->variables.size())
        return fail("unknown variable block <" + node.array_name + ">");
    const var_specification& spec = c.var_dict->variables[block];
    if (node.indexes.size() != spec.shape.get_dimension())
        return fail("element of <" + spec.name + "> takes " + std::to_string(spec.shape.get_dimension()) +
                    " indexes, got " + std::to_string(node.indexes.size()));
    compiler::element_ref ref;
    ref.block = block;
    std::string name = spec.name + "(";
    for (std::size_t k = 0; k < node.indexes.size(); ++k) {
        math_ptr bound = bind_counters(node.indexes[k], known);
        std::vector<std::string> counters;
        bound->collect_counters(counters);
        // Generator counters have been replaced by numbers at this point, so whatever remains must
        // belong to a forall.
        for (const auto& counter : counters) {
            const bool forall = std::any_of(c.forall_nodes.begin(), c.forall_nodes.end(),
                                            [&](const std::shared_ptr<range>& r) { return r->name == counter; });
            if (!forall) return fail("counter <" + counter + "> of element <" + spec.name + "> is bound neither by the foralls nor by a generator");
        }
        std::vector<std::string> forall_names;
        for (const auto& r : c.forall_nodes) forall_names.push_back(r->name);
        // The names are passed in forall order, and the bound expression ties its counters to
        // positions in that list.
        if (!bound->assign_slots(forall_names)) return fail("counter of element <" + spec.name + "> is not bound");
        if (k > 0) name += ",";
        name += bound->text();
        ref.indexes.push_back(bound);
    }
    name += ")";
    if (c.element_by_name.find(name) == c.element_by_name.end()) {
        // The stored number is the element's position in c.elements, so it must be taken before
        // the push. The third distinct element gets 2.
        c.element_by_name.emplace(name, static_cast<std::uint32_t>(c.elements.size()));
        c.elements.push_back(std::move(ref));
    }
    return c.context.get_var(name);
}

// Compiles the sum, moves its constant to the bound and encodes only what the current side needs.
// Read positively, the clauses force the comparison; read negatively, they force its negation;
// read both ways, a fresh variable is made equivalent to it.
bxpr::bx_t template_builder::compile_inequality(const inequality& node, known_values& known) {
    if (node.rel == inequality::relation::weighted_sum)
        return fail("a weighted sum without a comparator is the objective of a soft constraint");
    if (node.children().empty() || !node.bound) return fail("comparison without a sum or a bound");
    pb_compiler sum(*this, c.aux_vars, c.aux_vars.getBiggestReturnedAuxVar(), false);
    // Numbers given by earlier comparisons are handed over and the extended map is taken back
    // below, so an element keeps its number throughout the constraint.
    sum.set_remain_vars(c.data_compile.remain_vars);
    if (!known.empty()) sum.set_known_indexes(known);
    if (!sum.compile_pb_ranged(*node.children().front())) return {};
    c.data_compile.pb_literals = sum.result();
    c.data_compile.remain_vars = sum.get_remain_vars();
    const std::int64_t constant = sum.constant_part();
    math_ptr bound_node = bind_counters(node.bound, known);
    // Only generator counters have values here, so a bound that depends on a forall counter does
    // not fold and is refused.
    const math_number* bound_number = bound_node->cast_math_number();
    if (bound_number == nullptr)
        return fail("the bound <" + bound_node->text() + "> of a comparison must be a number");
    std::int64_t bound = bound_number->value;
    PBL::Comparator comparator = PBL::Comparator::BOTH;
    switch (node.rel) {
    case inequality::relation::equal: comparator = PBL::Comparator::BOTH; break;
    case inequality::relation::leq: comparator = PBL::Comparator::LEQ; break;
    case inequality::relation::geq: comparator = PBL::Comparator::GEQ; break;
    // The sums are integers, so strict comparisons become inclusive ones: < 5 turns into <= 4 and
    // > 5 into >= 6.
    case inequality::relation::less: comparator = PBL::Comparator::LEQ; bound -= 1; break;
    case inequality::relation::great: comparator = PBL::Comparator::GEQ; bound += 1; break;
    default:
        if (node.rel != inequality::relation::none)
            ZB_LOG_AS(encd, error, "compile_inequality", "In compiler [%zd] unknown inequlity (%d).",
                  static_cast<std::size_t>(c.id), static_cast<int>(node.rel));
        return fail("unknown comparison");
    }
    // Constant terms of the sum move to the bound.
    if (__builtin_sub_overflow(bound, constant, &bound)) return fail("the bound of the comparison overflows");
    const std::vector<PBL::WeightedLit>& literals = c.data_compile.pb_literals;
    // Taken before any variable is drawn for this comparison, so that record_inequality can count
    // the new ones.
    const int biggest_before = c.aux_vars.getBiggestReturnedAuxVar();
    std::vector<std::vector<int>> holds;
    if (side == polarity::positive) {
        if (!encode_inequality(literals, comparator, bound, {}, holds)) return {};
        record_inequality(node, literals, comparator, bound, biggest_before);
        return clauses_to_bx(holds);
    }
    // The negation is the sum below the lower bound or above the upper one.
    const bool has_below = comparator != PBL::Comparator::LEQ;
    const bool has_above = comparator != PBL::Comparator::GEQ;
    std::int64_t below = 0;
    std::int64_t above = 0;
    if ((has_below && __builtin_sub_overflow(bound, 1, &below)) ||
        (has_above && __builtin_add_overflow(bound, 1, &above)))
        return fail("the bound of the comparison overflows");
    // On both sides a variable r stands for the comparison: r implies it and
    // not r its negation, where b picks the side of an equality's negation.
    const int r = side == polarity::both ? c.aux_vars.getVariable() : 0;
    const int b = r != 0 && has_below && has_above ? c.aux_vars.getVariable() : 0;
    std::vector<int> below_guard;
    std::vector<int> above_guard;
    if (r != 0) {
        // A guard literal satisfies its clause when true, so these clauses bind only while r is
        // false. For an equality, b false then enforces the lower part and b true the upper part.
        below_guard = above_guard = {r};
        if (b != 0) {
            below_guard.push_back(b);
            above_guard.push_back(-b);
        }
    }
    std::vector<std::vector<int>> lower;
    std::vector<std::vector<int>> upper;
    // With -r as guard, the clauses of the comparison itself bind only while r is true.
    if ((r != 0 && !encode_inequality(literals, comparator, bound, {-r}, holds)) ||
        (has_below && !encode_inequality(literals, PBL::Comparator::LEQ, below, below_guard, lower)) ||
        (has_above && !encode_inequality(literals, PBL::Comparator::GEQ, above, above_guard, upper)))
        return {};
    record_inequality(node, literals, comparator, bound, biggest_before);
    if (r == 0) {
        // Only negatively: the clauses of the negation stand under the
        // negation that the enclosing formula applies.
        if (!has_below) return ~clauses_to_bx(upper);
        if (!has_above) return ~clauses_to_bx(lower);
        return ~bxpr::or_({clauses_to_bx(lower), clauses_to_bx(upper)});
    }
    holds.insert(holds.end(), lower.begin(), lower.end());
    holds.insert(holds.end(), upper.begin(), upper.end());
    // The clauses go to the definitions and the formula receives r alone, which can then stand
    // under any operator. They are translated first, so r already has its name when the last line
    // looks it up.
    definitions.push_back(clauses_to_bx(holds));
    return clauses_to_bx({{r}});
}

// Keeps a readable account of the comparison when asked to. The constraint is shown in its
// positive form whichever side was encoded.
void template_builder::record_inequality(const inequality& node, const std::vector<PBL::WeightedLit>& literals,
                                         PBL::Comparator comparator, std::int64_t bound, int biggest_before) {
    if (!c.keep_inequalities) return;
    auto record = std::make_shared<inequality_metric>();
    bst_ptree tree;
    node.fill_short_tree(tree);
    // If the tree cannot be dumped, the text is emptied and the record is still kept.
    if (!tree.get_dump(record->expr)) record->expr.clear();
    PBL::PBConstraint(literals, comparator, bound).to_string2(record->pb_const);
    // Counts the variables drawn since the earlier mark, including the r and b of a comparison
    // read both ways.
    record->added_pb = c.aux_vars.getBiggestReturnedAuxVar() - biggest_before;
    c.inequality_records.push_back(std::move(record));
}

// Appends to out without clearing it and adds the guards to each new clause. With guard -9, a
// clause 4, -5 becomes 4, -5, -9 and binds only when variable 9 is true.
bool template_builder::encode_inequality(const std::vector<PBL::WeightedLit>& literals, PBL::Comparator comparator,
                                         std::int64_t bound, const std::vector<int>& guards,
                                         std::vector<std::vector<int>>& out) {
    auto config = std::make_shared<PBConfigClass>();
    config->pb_encoder = PB2CNF_PB_Encoder::ADDER;
    VectorClauseDatabase database(config);
    PB2CNF encoder(config);
    PBL::PBConstraint constraint(literals, comparator, bound);
    try {
        // The encoder draws from the constraint's own manager, so auxiliaries of several
        // comparisons do not collide with each other or with element numbers.
        if (!encoder.encode2(constraint, database, c.aux_vars))
            return static_cast<bool>(fail("the pseudo-Boolean constraint cannot be encoded"));
    } catch (const std::exception& e) {
        // An exception from the encoder becomes an ordinary recorded failure, so callers only have
        // to test the result.
        return static_cast<bool>(fail(std::string("the pseudo-Boolean constraint cannot be encoded: ") + e.what()));
    }
    for (const auto& clause : database.getClauses()) {
        out.emplace_back(clause.begin(), clause.end());
        out.back().insert(out.back().end(), guards.begin(), guards.end());
    }
    return true;
}

bxpr::bx_t template_builder::clauses_to_bx(const std::vector<std::vector<int>>& clauses) {
    // Literals back to variables: an element by its text, an auxiliary of
    // the encoding by the next pb_ name.
    std::map<int, std::string>& texts = c.data_compile.remain_vars;
    std::vector<bxpr::bx_t> disjunctions;
    disjunctions.reserve(clauses.size());
    for (const auto& clause : clauses) {
        std::vector<bxpr::bx_t> lits;
        lits.reserve(clause.size());
        for (const int lit : clause) {
            const int number = lit < 0 ? -lit : lit;
            auto it = texts.find(number);
            // A number without a text is an auxiliary seen for the first time. Its name enters the
            // shared map at once, so later clauses and later calls reuse the same variable.
            if (it == texts.end()) {
                const std::string aux = "pb_" + std::to_string(c.data_compile.pb_aux_count);
                c.pb_aux_by_name.emplace(aux, static_cast<std::uint32_t>(c.data_compile.pb_aux_count));
                ++c.data_compile.pb_aux_count;
                it = texts.emplace(number, aux).first;
            }
            // Element texts are the names element_var used, so the lookup by name leads back to
            // the same variables.
            const bxpr::bx_t v = c.context.get_var(it->second);
            lits.push_back(lit < 0 ? ~v : v);
        }
        disjunctions.push_back(bxpr::or_(lits));
    }
    return bxpr::and_(disjunctions);
}

}  // namespace zb::enc
