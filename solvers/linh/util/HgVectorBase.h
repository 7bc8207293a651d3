#pragma once
// HgVectorBase: LINH's work vector. A dense value array with a list of the
// positions that may be nonzero, so that work on a sparse result costs in
// proportion to its listed entries. Every FTRAN, BTRAN, PRICE and factor
// update takes and returns one. Instances: HgVectorBase<double> and
// HgVectorBase<HgCDouble> (double-double values); copy and saxpy accept
// either instance as source.
//
// Invariant: when count >= 0, every nonzero position is among the first count
// entries of index; listed positions may hold zero or the placeholder 1e-50.
// A negative count means the list is invalid and the vector is dense.

#include <cstddef>
#include <vector>

#include "solvers/linh/util/HgCDouble.h"

namespace linh {

// Magnitudes below this count as zero in sparse arithmetic.
inline constexpr double kHgTiny = 1e-14;
// Stored in place of a cancelled value so that its position stays listed.
inline constexpr double kHgZeroPlaceholder = 1e-50;
// Extra mark bytes beyond the dimension kept for the factor's updates.
inline constexpr int kHgCharWorkExtra = 6400;

template <typename T>
class HgVectorBase {
public:
    int size = 0;
    int count = 0;
    std::vector<int> index;
    std::vector<T> array;
    double syntheticTick = 0;
    // Work buffers of the factor's hyper-sparse solves and updates (size + 6400
    // zero marks and 4 * size ints). They are allocated on first use by
    // hyperSparseWork(), so vectors that never take part in a hyper-sparse
    // solve or an update carry none. Users leave every mark zero.
    std::vector<char> charWork;
    std::vector<int> intWork;
    HgVectorBase<T>* next = nullptr;

    bool packFlag = false;
    int packCount = 0;
    std::vector<int> packIndex;
    std::vector<T> packValue;

    void setup(int size_);
    void clear();
    void clearScalars();
    void tight();
    void pack();
    void reIndex();
    T norm2() const;
    bool isEqual(const HgVectorBase<T>& other) const;

    // Sizes the hyper-sparse work buffers when they are still missing.
    void hyperSparseWork() {
        if (charWork.size() != static_cast<size_t>(size) + kHgCharWorkExtra)
            charWork.assign(static_cast<size_t>(size) + kHgCharWorkExtra, 0);
        if (intWork.size() != 4 * static_cast<size_t>(size)) intWork.assign(4 * static_cast<size_t>(size), 0);
    }

    template <typename U>
    void copy(const HgVectorBase<U>* from);

    template <typename M, typename U>
    void saxpy(M multiplier, const HgVectorBase<U>* pivot);

private:
    void zeroValues();
};

namespace detail {
inline void setValue(double& to, double v) { to = v; }
inline void setValue(double& to, const HgCDouble& v) { to = v.value(); }
inline void setValue(HgCDouble& to, double v) { to = HgCDouble(v, 0.0); }
inline void setValue(HgCDouble& to, const HgCDouble& v) { to = v; }

// The product multiplier × pivot entry: plain when both are doubles, else
// compensated (an HgCDouble factor takes the role of the high-precision
// operand; with two, the pivot entry comes first).
inline double mulAdd(double m, double u) { return m * u; }
inline HgCDouble mulAdd(const HgCDouble& m, double u) { return m * u; }
inline HgCDouble mulAdd(double m, const HgCDouble& u) { return u * m; }
inline HgCDouble mulAdd(const HgCDouble& m, const HgCDouble& u) { return u * m; }

inline double addTo(double x, double p) { return x + p; }
inline double addTo(double x, const HgCDouble& p) { return (HgCDouble(x, 0.0) + p).value(); }
inline HgCDouble addTo(const HgCDouble& x, double p) { return x + p; }
inline HgCDouble addTo(const HgCDouble& x, const HgCDouble& p) { return x + p; }
}  // namespace detail

template <typename T>
template <typename U>
void HgVectorBase<T>::copy(const HgVectorBase<U>* from) {
    clear();
    syntheticTick = from->syntheticTick;
    const int from_count = count = from->count;
    const int* from_index = from->index.data();
    const U* from_array = from->array.data();
    int* to_index = index.data();
    T* to_array = array.data();
    for (int i = 0; i < from_count; i++) {
        const int p = from_index[i];
        to_index[i] = p;
        detail::setValue(to_array[p], from_array[p]);
    }
}

template <typename T>
template <typename M, typename U>
void HgVectorBase<T>::saxpy(M multiplier, const HgVectorBase<U>* pivot) {
    const int pivot_count = pivot->count;
    const int* pivot_index = pivot->index.data();
    const U* pivot_array = pivot->array.data();
    int work_count = count;
    int* work_index = index.data();
    T* work_array = array.data();
    for (int k = 0; k < pivot_count; k++) {
        const int p = pivot_index[k];
        const T x0 = work_array[p];
        if (toDouble(x0) == 0.0) work_index[work_count++] = p;
        const T x1 = detail::addTo(x0, detail::mulAdd(multiplier, pivot_array[p]));
        const double v = toDouble(x1);
        if (v < kHgTiny && v > -kHgTiny)
            work_array[p] = T(kHgZeroPlaceholder);
        else
            work_array[p] = x1;
    }
    count = work_count;
}

extern template class HgVectorBase<double>;
extern template class HgVectorBase<HgCDouble>;

using HVector = HgVectorBase<double>;
using HVectorCDouble = HgVectorBase<HgCDouble>;

}  // namespace linh
