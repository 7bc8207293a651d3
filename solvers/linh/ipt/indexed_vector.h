#pragma once
// A dense work vector that may also carry the list of its nonzero positions.
//
// While nnz() >= 0 every nonzero position is among the first nnz() entries of
// pattern() (a listed position may hold 0 after cancellation); nnz() < 0
// means the pattern is unknown and only the values count. Producers that
// write densely call MarkPatternUnknown; producers that track positions write
// pattern() and call set_nnz. Callers visit the pattern when sparse() and
// every position otherwise.

#include <cstddef>
#include <vector>

namespace linh {
namespace ipt {

class IndexedVector {
public:
    explicit IndexedVector(int dim);

    int size() const { return static_cast<int>(values_.size()); }
    double& operator[](int p) { return values_[static_cast<size_t>(p)]; }
    const double& operator[](int p) const { return values_[static_cast<size_t>(p)]; }
    double* data() { return values_.data(); }
    const double* data() const { return values_.data(); }

    int nnz() const { return nnz_; }
    void set_nnz(int nnz) { nnz_ = nnz; }
    int* pattern() { return pattern_.data(); }
    const int* pattern() const { return pattern_.data(); }
    void MarkPatternUnknown() { nnz_ = -1; }

    // True when the pattern is known and holds at most a tenth of the
    // dimension.
    bool sparse() const { return nnz_ >= 0 && nnz_ <= 0.1 * static_cast<double>(size()); }

    // Zeroes the listed positions when sparse, else all values; the pattern
    // becomes known and empty.
    void set_to_zero();

    // Calls f(p) for every position to visit: the pattern when sparse, else
    // every position.
    template <typename F>
    void for_each_nonzero(F f) const {
        if (sparse()) {
            for (int k = 0; k < nnz_; ++k) f(pattern_.data()[k]);
        } else {
            for (int p = 0; p < size(); ++p) f(p);
        }
    }

private:
    std::vector<double> values_;
    std::vector<int> pattern_;
    int nnz_ = 0;
};

}  // namespace ipt
}  // namespace linh
