/*
 * Lets presolve code report its reductions through one set of calls whether or not a proof is
 * written. Reports flow one way: apart from getRowScalingFactor, which hands out a modifiable
 * vector, the calls return nothing, so a certificate cannot turn a reduction down through a
 * result. The interface holds no state, so an implementation must itself keep whatever it needs
 * from one call to the next. EmptyCertificate owns just the one vector it has to return.
 */
#pragma once
// plps::CertificateInterface: the proof log of a presolve run, told of every
// reduction the problem update applies. EmptyCertificate, the default, does
// nothing; a presolve run without proof logging pays one virtual call per
// report.

#include <string>
#include <vector>

#include "solvers/plps/problem/types.h"

namespace plps {

// These types appear below only behind references, so declaring them is enough. RowFlags is
// different: EmptyCertificate takes it by value in a function body, so that type must be complete
// here.
class Problem;
class MatrixBuffer;
class SymmetryStorage;
struct Solution;

// The kind of reasoning by which a reduction was derived.
enum class ArgumentType {
    // The values are written out and skip 2, so a table indexed by them needs 8 slots for the 7
    // kinds.
    kPrimal = 0,
    kDual = 1,
    kSingletonCol = 3,
    kGcdRounding = 4,
    kSaturation = 5,
    kPropagation = 6,
    kParallelRow = 7,
};

class CertificateInterface {
public:
    using Names = std::vector<std::string>;
    using Mapping = std::vector<int>;

    virtual ~CertificateInterface() = default;
    virtual void start_transaction() = 0;
    virtual void end_transaction(const Problem& problem, const Mapping& origCols,
                                 const std::vector<int>& changedRows) = 0;
    virtual void print_header() = 0;
    virtual std::vector<int>& getRowScalingFactor() = 0;
    virtual void flush() = 0;
    // A MatrixBuffer carries new entry values that ConstraintMatrix::changeCoefficients writes to
    // both stores. Passed beside the problem, it lets an implementation see values that the matrix
    // may not hold yet.
    virtual void change_upper_bound(double value, int col, const Problem& problem, const Mapping& origCols,
                                    const MatrixBuffer& pending, ArgumentType type) = 0;
    virtual void change_lower_bound(double value, int col, const Problem& problem, const Mapping& origCols,
                                    const MatrixBuffer& pending, ArgumentType type) = 0;
    virtual void dominating_columns(int dominating, int dominated, const Names& names, const Mapping& origCols) = 0;
    virtual void add_probing_reasoning(bool upper, int colA, int colB, const Names& names, const Mapping& origCols) = 0;
    // The view refers to the row's entries through pointers and a length. Matrix operations move
    // lines and reuse their slots, so an implementation that needs the row after the call has to
    // copy the entries.
    virtual void change_rhs(int row, double value, const SparseVectorView& rowView, const Names& names,
                            const Mapping& origCols, ArgumentType type) = 0;
    virtual void change_lhs(int row, double value, const SparseVectorView& rowView, const Names& names,
                            const Mapping& origCols, ArgumentType type) = 0;
    virtual void store_gcd(int row, double gcd) = 0;
    virtual void store_parallel_row(int row) = 0;
    virtual void store_implied_bound(int row, double value) = 0;
    virtual void change_rhs_parallel_row(int row, double value, int sourceRow, const Problem& problem,
                                         const Mapping& origCols) = 0;
    // Unlike the right-side report, this one gets no column mapping.
    virtual void change_lhs_parallel_row(int row, double value, int sourceRow, const Problem& problem) = 0;
    // Infinite sides are kept as the flags kLhsInfinite and kRhsInfinite, not as numbers, so this
    // report and the next carry no value.
    virtual void change_lhs_inf(int row) = 0;
    virtual void change_rhs_inf(int row) = 0;
    virtual void mark_row_redundant(int row, const Problem& problem, ArgumentType type) = 0;
    virtual void log_forcing_row(int row) = 0;
    virtual void change_matrix_entry(int row, int col, double value, const SparseVectorView& rowView, RowFlags flags,
                                     double lhs, double rhs, const Names& names, const Mapping& origCols, bool more,
                                     ArgumentType type) = 0;
    virtual void substitute(int col, int equalityRow, double objCoef, const Problem& problem, const Mapping& origCols,
                            ArgumentType type) = 0;
    virtual void substitute_col_singleton_implied(int col, int row, double objCoef, const Problem& problem,
                                                  const Mapping& origCols) = 0;
    // This overload receives the equality as entries and a right side, where the other takes a row
    // index, so here the equality need not be looked up in the problem.
    virtual void substitute(int col, const SparseVectorView& equality, double rhs, double objCoef,
                            const Problem& problem, const Names& names, const Mapping& origCols) = 0;
    virtual void sparsify(int eqRow, int targetRow, double scale, const Problem& problem) = 0;
    virtual void log_solution(const Solution& solution, const Names& names, double objective) = 0;
    virtual void symmetries(const SymmetryStorage& symmetries, const Names& names, const Mapping& origCols) = 0;
    // The maps give the new index for each old one, or -1 for a dropped line: with rowMap {0, -1,
    // 1}, row 2 becomes row 1. Indices an implementation keeps across this call have to be
    // translated with them.
    virtual void compress(const Mapping& rowMap, const Mapping& colMap, bool full) = 0;
    virtual void setInfeasibleCause(int col) = 0;
    // The calls with empty bodies are optional for an implementation; the pure virtual ones are
    // not. A class that overrides just one infeasible overload hides the other for calls made
    // through its own type, unless it adds a using declaration.
    virtual void infeasible() {}
    virtual void end_proof() {}
    virtual void infeasible(const Mapping& /*origCols*/, const Names& /*names*/) {}
};

// The certificate of a presolve without a proof log: every report is ignored.
class EmptyCertificate final : public CertificateInterface {
public:
    void start_transaction() override {}
    void end_transaction(const Problem&, const Mapping&, const std::vector<int>&) override {}
    void print_header() override {}
    // The interface returns a reference, so there must be a vector that lives as long as the
    // certificate. Callers have to check its size before indexing by row; compress_vector returns
    // at once on an empty vector.
    std::vector<int>& getRowScalingFactor() override { return row_scales; }
    void flush() override {}
    void change_upper_bound(double, int, const Problem&, const Mapping&, const MatrixBuffer&, ArgumentType) override {}
    void change_lower_bound(double, int, const Problem&, const Mapping&, const MatrixBuffer&, ArgumentType) override {}
    void dominating_columns(int, int, const Names&, const Mapping&) override {}
    void add_probing_reasoning(bool, int, int, const Names&, const Mapping&) override {}
    void change_rhs(int, double, const SparseVectorView&, const Names&, const Mapping&, ArgumentType) override {}
    void change_lhs(int, double, const SparseVectorView&, const Names&, const Mapping&, ArgumentType) override {}
    void store_gcd(int, double) override {}
    void store_parallel_row(int) override {}
    void store_implied_bound(int, double) override {}
    void change_rhs_parallel_row(int, double, int, const Problem&, const Mapping&) override {}
    void change_lhs_parallel_row(int, double, int, const Problem&) override {}
    void change_lhs_inf(int) override {}
    void change_rhs_inf(int) override {}
    void mark_row_redundant(int, const Problem&, ArgumentType) override {}
    void log_forcing_row(int) override {}
    void change_matrix_entry(int, int, double, const SparseVectorView&, RowFlags, double, double, const Names&,
                             const Mapping&, bool, ArgumentType) override {}
    void substitute(int, int, double, const Problem&, const Mapping&, ArgumentType) override {}
    void substitute_col_singleton_implied(int, int, double, const Problem&, const Mapping&) override {}
    void substitute(int, const SparseVectorView&, double, double, const Problem&, const Names&,
                    const Mapping&) override {}
    void sparsify(int, int, double, const Problem&) override {}
    void log_solution(const Solution&, const Names&, double) override {}
    void symmetries(const SymmetryStorage&, const Names&, const Mapping&) override {}
    void compress(const Mapping&, const Mapping&, bool) override {}
    void setInfeasibleCause(int) override {}

    std::vector<int> row_scales;  // always empty
};

}  // namespace plps
