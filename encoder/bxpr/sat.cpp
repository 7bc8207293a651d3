// Satisfiability, equivalence and model enumeration on the embedded solver.
#include "encoder/bxpr/esat/solver.h"
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/walk.h"

namespace bxpr {

namespace {

using lit_map = std::map<lit_t, unsigned int, lit_less>;

// Adds one clause given as an atom or an Or of atoms. Constants are folded:
// a true member satisfies the clause, a false or unknown one drops out.
void add_clause(esat::Solver* solver, lit_map const& lits, bx_t const& cl) {
    // Uses the solver's own scratch vector, so whatever it held before is lost.
    solver->add_tmp.clear();
    auto add_atom = [&](bx_t const& a) -> bool {
        if (is_lit(a)) {
            // The lookup is not tested: the map must cover the clause's literals, which holds
            // because encode_cmsat() fills it from the support of the same expression.
            auto it = lits.find(std::static_pointer_cast<Literal const>(a));
            // The map follows this library's order, complement on the even number, while the
            // solver has the plain variable there. Flipping the low bit converts: for index 3 the
            // variable goes from 7 to 6 and the complement from 6 to 7.
            solver->add_tmp.push_back(esat::Lit{static_cast<int>(it->second ^ 1u)});
            return true;
        }
        if (a->get_kind() == BaseExpr::ONE) return false;
        if (a->get_kind() <= BaseExpr::ILL && !as_op(a.get()) && a->get_class() != node_class::plain_literal)
            return true;  // zero and the unknown constants add nothing
        throw expr_error("bxpr: a clause holds a node that is neither a literal nor a constant");
    };
    if (cl->get_class() == node_class::or_) {
        for (auto const& a : static_cast<Operator const*>(cl.get())->get_args())
            if (!add_atom(a)) return;
    } else if (!add_atom(cl)) {
        return;
    }
    // If all members dropped out, the empty clause is added, which no assignment can satisfy.
    solver->addClause_(solver->add_tmp);
}

}  // namespace

void encode_cmsat(std::map<unsigned int, var_t>& idx2var, esat::Solver* solver, bx_t cnf) {
    if (!cnf) throw expr_error("bxpr: no clause form to load");
    std::set<var_t> const vars = cnf->support();
    lit_map lits;
    unsigned int i = 0;
    // The position in the support becomes the solver's variable number. idx2var should be empty on
    // entry, as emplace() keeps an existing entry.
    for (auto const& x : vars) {
        lits.emplace(lit_ptr(neg(x)), 2 * i);
        lits.emplace(x, 2 * i + 1);
        idx2var.emplace(i, x);
        ++i;
    }
    // The variables must exist in the solver before a clause mentions them.
    for (std::size_t k = 0; k < vars.size(); ++k) solver->newVar(true, true);

    // The top is a conjunction (nested conjunctions are flattened), a single
    // clause, a literal or a constant.
    std::vector<bx_t> todo{cnf};
    while (!todo.empty()) {
        bx_t e = std::move(todo.back());
        todo.pop_back();
        if (e->get_class() == node_class::and_) {
            auto const& a = static_cast<Operator const*>(e.get())->get_args();
            // Pushed backwards, so that the clauses leave the stack in argument order.
            for (auto it = a.rbegin(); it != a.rend(); ++it) todo.push_back(*it);
            continue;
        }
        add_clause(solver, lits, e);
    }
}

solution BaseExpr::sat() const {
    // Simplifying first lets a formula that collapses to a constant or a literal be answered
    // without the solver.
    bx_t s = simplify();
    if (!s) throw expr_error("bxpr: a node of a plain operator class cannot be simplified");
    return s->_sat();
}

solution BaseExpr::_sat() const {
    switch (get_class()) {
        case node_class::one: return {true, point{}};
        case node_class::complement: return {true, point{{var_ptr(neg(shared_from_this())), const_ptr(zero())}}};
        case node_class::variable:
            return {true, point{{std::static_pointer_cast<Variable const>(shared_from_this()), const_ptr(one())}}};
        default: break;
    }
    // Covers the zero and unknown constants as well as operators of a plain class: no model is
    // reported for them.
    if (!is_concrete_op(this)) return {false, std::nullopt};
    esat::Solver solver;
    // Private context for the helper variables that tseytin() adds; comparing with its address
    // later tells them from the caller's variables.
    Context ctx;
    std::map<unsigned int, var_t> idx2var;
    bx_t cnf = tseytin(ctx, "a");
    encode_cmsat(idx2var, &solver, cnf);
    // A negative budget means no limit, so the search is not cut short.
    solver.conflict_budget = -1;
    solver.propagation_budget = -1;
    solver.assumptions.clear();
    if (solver.solve_(true, false) != esat::l_True) return {false, std::nullopt};
    point p;
    for (int v = 0; v < solver.nVars(); ++v) {
        var_t const& x = idx2var[static_cast<unsigned int>(v)];
        // Helper variables are left out of the point, and so is a variable the solver left
        // undecided.
        if (x->get_ctx() == &ctx) continue;
        esat::lbool const val = solver.model[static_cast<std::size_t>(v)];
        if (val == esat::l_True)
            p.emplace(x, const_ptr(one()));
        else if (val == esat::l_False)
            p.emplace(x, const_ptr(zero()));
    }
    return {true, std::move(p)};
}

// Two expressions agree everywhere exactly when their Xor has no model.
bool BaseExpr::equiv(bx_t const& other) const { return !(shared_from_this() ^ other)->sat().first; }

// ---- model iterator ----

sat_iter::sat_iter() : ctx_(std::make_shared<Context>()), solver_(std::make_shared<esat::Solver>()) {}

// Delegates first, so the context and the solver exist when sat_iter_init() fills them.
sat_iter::sat_iter(bx_t const& f) : sat_iter() {
    if (!f) throw expr_error("bxpr: sat_iter over an empty expression");
    f->sat_iter_init(this);
}

// A copy shares the context and the solver with its source, so a model blocked through one is
// blocked for the other too.
sat_iter::sat_iter(sat_iter const& o) = default;
sat_iter::sat_iter(sat_iter&&) noexcept = default;
sat_iter::~sat_iter() = default;

void BaseExpr::sat_iter_init(sat_iter* it) const {
    switch (get_class()) {
        case node_class::zero:
        case node_class::logical:
        case node_class::illogical:
            it->one_soln_ = false;
            it->has_soln_ = false;
            return;
        case node_class::one:
            // The single model is stored here without the solver, and operator++ ends the
            // iteration after it.
            it->one_soln_ = true;
            it->has_soln_ = true;
            it->point_.clear();
            return;
        case node_class::complement:
        case node_class::variable: {
            it->one_soln_ = true;
            it->has_soln_ = true;
            it->point_.clear();
            bx_t self = shared_from_this();
            if (get_class() == node_class::variable)
                it->point_.emplace(std::static_pointer_cast<Variable const>(self), const_ptr(one()));
            else
                it->point_.emplace(var_ptr(neg(self)), const_ptr(zero()));
            return;
        }
        default: break;
    }
    if (!is_concrete_op(this)) {
        if (as_op(this)) throw expr_error("bxpr: a node of a plain operator class has no models to enumerate");
        return;  // a plain atom: the iterator stays at the end
    }
    it->start_operator(*this);
}

void sat_iter::start_operator(BaseExpr const& f) {
    one_soln_ = false;
    // The helper variables live in the iterator's own context, which has to last as long as the
    // solver is asked for models.
    bx_t cnf = f.tseytin(*ctx_, "a");
    encode_cmsat(idx2var_, solver_.get(), cnf);
    // Finds the first model at once, so a new iterator already stands on a result or at the end.
    get_soln();
}

void sat_iter::get_soln() {
    point_.clear();
    solver_->conflict_budget = -1;
    solver_->propagation_budget = -1;
    solver_->assumptions.clear();
    has_soln_ = solver_->solve_(true, false) == esat::l_True;
    if (!has_soln_) return;
    auto& block = solver_->add_tmp;
    block.clear();
    for (int v = 0; v < solver_->nVars(); ++v) {
        var_t const& x = idx2var_[static_cast<unsigned int>(v)];
        // Helpers stay out of the blocking clause too; otherwise the same point could return with
        // other helper values.
        if (x->get_ctx() == ctx_.get()) continue;
        esat::lbool const val = solver_->model[static_cast<std::size_t>(v)];
        if (val == esat::l_True) {
            point_.emplace(x, const_ptr(one()));
            // The clause asks for at least one variable to differ: after a = 1, b = 0 it is ~a |
            // b.
            block.push_back(esat::mkLit(v, true));
        } else if (val == esat::l_False) {
            point_.emplace(x, const_ptr(zero()));
            block.push_back(esat::mkLit(v, false));
        }
    }
    // Added only after the model has been read. If the block is empty, nothing can differ and the
    // next search finds no model.
    solver_->addClause_(block);
}

sat_iter& sat_iter::operator++() {
    if (one_soln_) {
        has_soln_ = false;
        point_.clear();
    } else {
        get_soln();
    }
    return *this;
}

}  // namespace bxpr
