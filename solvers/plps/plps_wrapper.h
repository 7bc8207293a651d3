#pragma once
// plps::plps_wrapper: the presolver's service object for the rest of the
// system. It takes an LP model, turns it into a PLPS problem, presolves it in
// one or more cycles, turns the reduced problem back into a new LP model and
// later maps a solution of that model back onto the input model (with the
// dual records of an LP's presolve, its row duals too).
//
//   plps_wrapper wrapper;
//   if (wrapper.load_from_lp_model(model)) {
//       auto reduced = wrapper.run_presolver(true);  // empty on failure
//       ... solve *reduced: its point, row duals y and reduced costs d ...
//       wrapper.run_postsolver(reduced->get_solution(), &y, &d);  // into *model
//       const std::vector<double>& duals = wrapper.postsolved_row_duals();
//   }
//
// What crosses into the presolver: the linear objective, column limits,
// integrality, row borders, the matrix and the names. A model the presolver
// cannot carry (quadratic objective, objective scale factor other than 1,
// semi-continuous or semi-integer columns) is refused, so that a caller
// solves the original model instead of a presolved one that differs from it.
//
// A model presolved entirely comes back as a model whose storage has no rows
// (often no columns either; the objective offset then holds the optimum).
// Such a model carries its storage only, no solver form: a caller solves the
// remaining columns by their bounds and objective signs and hands those x
// values (none when no column is left) to run_postsolver.

#include <memory>
#include <vector>

namespace zb::lp {
class lp_model;
class lp_solution;
}  // namespace zb::lp

namespace plps {

class Problem;
class ProblemBuilder;
struct Solution;
struct result_info;

class plps_wrapper {
public:
    plps_wrapper();
    ~plps_wrapper();
    plps_wrapper(const plps_wrapper&) = delete;
    plps_wrapper& operator=(const plps_wrapper&) = delete;

    // Fills a new problem builder from `model`; false (with an error log)
    // for an empty, inconsistent or uncarriable model. The model is kept as
    // the input model even when a later step fails. With `relaxation` the
    // integer columns come in as continuous ones: the caller solves the LP
    // relaxation, which integer reductions (rounded bounds, integral
    // coefficients) would cut.
    bool load_from_lp_model(const std::shared_ptr<zb::lp::lp_model>& model, bool relaxation = false);
    // Builds the problem, runs the presolve cycles and converts the last
    // reduced problem; empty when there is no usable reduced model (the
    // loaded builder is missing, the last cycle ended infeasible or
    // unbounded, or the conversion failed). With `dual_postsolve` the
    // cycles of an LP keep what maps row duals back too.
    std::shared_ptr<zb::lp::lp_model> run_presolver(bool dual_postsolve = false);
    // Undoes every kept cycle, newest first, on the x values of a solution
    // of the presolved model and stores the result in the input model.
    // With the row duals and reduced costs of that solution (in the model's
    // sense, one per row and column of the presolved model) and cycles that
    // all kept their dual records, the row duals of the input model come
    // back as well (postsolved_row_duals); otherwise those stay empty.
    bool run_postsolver(const zb::lp::lp_solution& reduced, const std::vector<double>* row_duals = nullptr,
                        const std::vector<double>* reduced_costs = nullptr);
    // The row duals of the input model from the last run_postsolver, in the
    // model's sense; empty when none came back.
    const std::vector<double>& postsolved_row_duals() const { return m_row_duals; }

    // A new model with a storage of its own, from a (reduced) problem;
    // storage only (attach_storage) when no rows or no columns are left;
    // empty on failure.
    std::shared_ptr<zb::lp::lp_model> get_lp_model_from_problem(const Problem& problem) const;
    // The change measure between two problems (see run_presolver).
    static double get_max_diff_problems(const Problem& before, const Problem& after);
    static bool get_solp_from_lp_solution(Solution& out, const zb::lp::lp_solution& in);
    static bool get_lp_solution_from_solp(zb::lp::lp_solution& out, const Solution& in);

    // Releases the problem builder only.
    void free();

    const std::shared_ptr<zb::lp::lp_model>& input_model() const { return m_input_model; }
    const std::shared_ptr<zb::lp::lp_model>& presolved_model() const { return m_presolved_model; }
    const std::shared_ptr<Problem>& input_problem() const { return m_input_problem; }
    const std::vector<std::shared_ptr<result_info>>& results() const { return m_results; }
    // The status of the last cycle (0 unchanged when none ran).
    int last_status() const;

private:
    // Fills the dual part of `reduced` from the presolved model's row duals
    // and reduced costs; false (nothing changed) when they are missing, of
    // other sizes, or a cycle kept no dual records.
    bool take_reduced_duals(Solution& reduced, const std::vector<double>* row_duals,
                            const std::vector<double>* reduced_costs) const;

    std::shared_ptr<zb::lp::lp_model> m_input_model;
    std::shared_ptr<zb::lp::lp_model> m_presolved_model;
    std::shared_ptr<ProblemBuilder> m_builder;
    std::shared_ptr<Problem> m_input_problem;
    std::vector<std::shared_ptr<result_info>> m_results;
    // The presolved model's row of each row of the last reduced problem
    // (-1 for a row left out of it).
    std::vector<int> m_output_rows;
    std::vector<double> m_row_duals;
};

}  // namespace plps
