#pragma once
// HgSparseVectorSum: a sparse accumulator with a double-double value per
// position and the list of positions touched since it was sized. A touched
// position whose sum cancels to exactly zero keeps the smallest normal double,
// so it stays marked as touched.

#include <vector>

#include "solvers/linh/util/HgCDouble.h"

namespace linh {

class HgSparseVectorSum {
public:
    std::vector<HgCDouble> values;
    std::vector<int> nonzeroIndices;

    HgSparseVectorSum() = default;
    explicit HgSparseVectorSum(int dimension) { setDimension(dimension); }

    void setDimension(int dimension) {
        values.resize(static_cast<size_t>(dimension));
        nonzeroIndices.reserve(static_cast<size_t>(dimension));
    }

    void add(int position, double value) {
        HgCDouble& v = values.data()[position];
        if (v.value() != 0.0) {
            v += value;
        } else {
            v = HgCDouble(value, 0.0);
            nonzeroIndices.push_back(position);
        }
        if (v.value() == 0.0) v = HgCDouble(kTouched, 0.0);
    }

    double getValue(int position) const { return values.data()[position].value(); }
    const std::vector<int>& getNonzeros() const { return nonzeroIndices; }

    // Forgets the touched positions: resets only their values below 30% fill.
    void clear() {
        if (10 * nonzeroIndices.size() < 3 * values.size()) {
            for (int p : nonzeroIndices) values.data()[p] = HgCDouble();
        } else {
            values.assign(values.size(), HgCDouble());
        }
        nonzeroIndices.clear();
    }

private:
    static constexpr double kTouched = 2.2250738585072014e-308;
};

}  // namespace linh
