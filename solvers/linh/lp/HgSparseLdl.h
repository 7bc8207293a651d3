#pragma once
// HgSparseLdl: the factorisation A = L D L' of a sparse symmetric matrix,
// built row by row ("up-looking") over the elimination tree, without
// pivoting. The matrix comes as its diagonal and its strict upper triangle
// stored column-wise: of column k only the entries with a row below k and a
// non-zero value are read, so a full symmetric matrix may be passed as it is.
//
// Use: analyse() the pattern (it reports the size of L, so that a caller can
// decline a factor that would be too large), then factor() with a test that
// accepts or refuses each pivot; after a factor that succeeded, solve().
#include <cstdint>
#include <functional>
#include <vector>

namespace linh {

class HgSparseLdl {
public:
    // Elimination tree and column counts of L for an n x n pattern. False,
    // with nothing analysed, when L would hold more than max_nz entries
    // below its diagonal.
    bool analyse(int n, const std::vector<int>& start, const std::vector<int>& index, const std::vector<double>& value,
                 int64_t max_nz = INT64_MAX);
    // Entries of L below the diagonal and the multiply-adds the factor takes.
    int64_t numNz() const { return num_nz_; }
    double work() const { return work_; }

    // Factors the analysed matrix; accept(k, d_k) is asked for every pivot
    // in turn and the factor stops, false, at the first one it refuses.
    bool factor(const std::vector<int>& start, const std::vector<int>& index, const std::vector<double>& value,
                const std::vector<double>& diagonal, const std::function<bool(int, double)>& accept);
    // x := A^-1 x after a successful factor.
    void solve(std::vector<double>& x) const;

private:
    int n_ = 0;
    int64_t num_nz_ = 0;
    double work_ = 0;
    std::vector<int> parent_;
    // Column i of L: rows l_index_[l_start_[i]..l_start_[i+1]) in increasing
    // order, with their multipliers.
    std::vector<int64_t> l_start_;
    std::vector<int> l_index_;
    std::vector<double> l_value_;
    std::vector<double> pivot_;
};

}  // namespace linh
