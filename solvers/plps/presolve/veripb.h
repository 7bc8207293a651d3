#pragma once
// plps::VeriPb: the proof certificate of a pseudo-Boolean presolve, written
// as a VeriPB 2.0 proof. The original rows' finite sides are the formula's
// constraints (for each row its left side, then its right side); every
// applied reduction appends the rules that derive the rows' new constraints
// and delete the old ones, so that at the end the core constraints are the
// reduced problem's rows. Every number in the text is rounded to an integer:
// the columns are binary and the rows integral.
//
//   VeriPb proof(problem, num);
//   proof.print_header();
//   ... reports of the problem update ...
//   proof.end_proof();
//   std::string_view text = proof.text();
//
// The text stays in memory with the certificate; flush writes nothing.

#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "solvers/plps/problem/certificate.h"
#include "solvers/plps/problem/types.h"

namespace plps {

class VeriPb final : public CertificateInterface {
public:
    // No alias of a row side in the transaction. Not -1: an alias may hold
    // the negated id 1, which must not read as "none".
    static constexpr int kNoAlias = INT_MIN;

    VeriPb(const Problem& problem, const Num& num);

    void start_transaction() override;
    void end_transaction(const Problem& problem, const Mapping& origCols, const std::vector<int>& changedRows) override;
    void print_header() override;
    std::vector<int>& getRowScalingFactor() override { return row_scale; }
    void flush() override {}
    void change_upper_bound(double value, int col, const Problem& problem, const Mapping& origCols,
                            const MatrixBuffer& pending, ArgumentType type) override;
    void change_lower_bound(double value, int col, const Problem& problem, const Mapping& origCols,
                            const MatrixBuffer& pending, ArgumentType type) override;
    void dominating_columns(int dominating, int dominated, const Names& names, const Mapping& origCols) override;
    void add_probing_reasoning(bool upper, int colA, int colB, const Names& names, const Mapping& origCols) override;
    void change_rhs(int row, double value, const SparseVectorView& rowView, const Names& names, const Mapping& origCols,
                    ArgumentType type) override;
    void change_lhs(int row, double value, const SparseVectorView& rowView, const Names& names, const Mapping& origCols,
                    ArgumentType type) override;
    void store_gcd(int row, double gcd) override;
    void store_parallel_row(int row) override { parallel_row = row; }
    void store_implied_bound(int row, double value) override;
    void change_rhs_parallel_row(int row, double value, int sourceRow, const Problem& problem,
                                 const Mapping& origCols) override;
    void change_lhs_parallel_row(int row, double value, int sourceRow, const Problem& problem) override;
    void change_lhs_inf(int row) override;
    void change_rhs_inf(int row) override;
    void mark_row_redundant(int row, const Problem& problem, ArgumentType type) override;
    void log_forcing_row(int row) override { forcing_row = row; }
    void change_matrix_entry(int row, int col, double value, const SparseVectorView& rowView, RowFlags flags,
                             double lhs, double rhs, const Names& names, const Mapping& origCols, bool more,
                             ArgumentType type) override;
    void substitute(int col, int equalityRow, double objCoef, const Problem& problem, const Mapping& origCols,
                    ArgumentType type) override;
    void substitute_col_singleton_implied(int col, int row, double objCoef, const Problem& problem,
                                          const Mapping& origCols) override;
    void substitute(int col, const SparseVectorView& equality, double rhs, double objCoef, const Problem& problem,
                    const Names& names, const Mapping& origCols) override;
    void sparsify(int eqRow, int targetRow, double scale, const Problem& problem) override;
    void log_solution(const Solution& solution, const Names& names, double objective) override;
    void symmetries(const SymmetryStorage& symmetries, const Names& names, const Mapping& origCols) override;
    void compress(const Mapping& rowMap, const Mapping& colMap, bool full) override;
    void setInfeasibleCause(int col) override { infeasibility_col = col; }
    void infeasible() override;
    void end_proof() override { end_proof(0); }
    void infeasible(const Mapping& origCols, const Names& names) override;

    // Ends the proof with objective bound v (when a solution was logged).
    void end_proof(long long v);
    // Writes the derivation of a bound of `col` propagated by `row`.
    void propagate_row(int row, int col, double bound, bool isLower, const Problem& problem, const Mapping& origCols);

    std::string_view text() const { return proof_text; }

    Num num;
    std::string proof_text;
    int propagation_mode = 0;
    int state = 0;  // 0 open, 1 solution logged, -1 infeasible, -2 ended
    std::vector<double> objective;
    std::vector<int> rhs_id;
    std::vector<int> lhs_id;
    bool has_objective = false;
    int infeasibility_col = -1;
    int forcing_row = -1;
    int dominating_col = -1;  // original indices
    int dominated_col = -1;
    std::vector<int> gcd_cols;
    int gcd_row = -1;
    long long gcd_value = -1;
    int lower_reason_row = -1;
    int upper_reason_row = -1;
    int parallel_row = -1;
    std::vector<int> row_scale;
    std::vector<int> col_fixed;  // 0 open, -1 fixed to 0, +1 fixed by a lower bound
    int last_id = 0;
    int rhs_alias = kNoAlias;
    int lhs_alias = kNoAlias;
    int skip_rhs_row = -1;
    int skip_lhs_row = -1;
    bool saturated = false;
    std::unordered_map<int, long long> pending_coefs;

private:
    template <typename... Args>
    void put(const Args&... args);
    // A new right (or left) side of row r, by unit propagation or, for a
    // pending gcd rounding, by division.
    void change_side(bool right, int r, double value, const SparseVectorView& view, const Names& names,
                     const Mapping& origCols, ArgumentType type);
    // Rewrites the finite sides of every row of `col` after a bound change;
    // `fixedToOne` selects the terms of a lower-bound change.
    void rewrite_rows_of_fixed_column(int col, int boundId, bool fixedToOne, const Problem& problem,
                                      const Mapping& origCols, const MatrixBuffer& pending);
    // Rewrites the constraints of every row of `col` but `skipRow` through
    // the equality constraints `lid` (>=) and `rid` (<=) whose coefficient of
    // `col` is `a`.
    void substitute_in_rows(int col, double a, int lid, int rid, const Problem& problem, int skipRow);
    void update_objective(int col, const SparseVectorView& equality);
    void write_objective_line(int col, int row, double v, double a, const Problem& problem, const Mapping& origCols);
    void parallel_subproof(int row, int q, const Problem& problem);
    // The factor f = a / b between row r (a = its scaled first coefficient)
    // and the parallel row p (b); rho is f's distance to an integer and d
    // the multiplier the derivation uses.
    struct ParallelFactor {
        bool valid = false;
        double a = 0.0;
        double b = 0.0;
        double f = 0.0;
        double rho = 0.0;
        double d = 0.0;
    };
    ParallelFactor parallel_factor(int r, int p, const Problem& problem) const;
    // For a factor of exactly +-1: the side `id` takes over the parallel
    // row's constraint `shared` (deleting its own), and `alias` records it.
    // False for any other factor.
    bool share_parallel_side(int& id, int shared, int& alias, double f);
    // Row r's right (or left) side taken over from the parallel row p.
    void change_side_parallel_row(bool right, int r, int p, const Problem& problem);
};

}  // namespace plps
