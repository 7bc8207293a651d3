#include "solvers/linh/util/HgVectorBase.h"

#include <cmath>

namespace linh {

template <typename T>
void HgVectorBase<T>::setup(int size_) {
    size = size_;
    count = 0;
    const size_t n = static_cast<size_t>(size);
    index.resize(n);
    array.assign(n, T(0.0));
    // The hyper-sparse buffers of an earlier dimension no longer fit; the next
    // hyper-sparse user sizes them again.
    if (!charWork.empty() || !intWork.empty()) {
        charWork.assign(n + kHgCharWorkExtra, 0);
        intWork.assign(4 * n, 0);
    }
    packCount = 0;
    packIndex.resize(n);
    packValue.resize(n);
    packFlag = false;
    syntheticTick = 0;
    next = nullptr;
}

template <typename T>
void HgVectorBase<T>::zeroValues() {
    if (count < 0 || count > 0.3 * size) {
        array.assign(static_cast<size_t>(size), T(0.0));
    } else {
        T* values = array.data();
        const int* list = index.data();
        for (int i = 0; i < count; i++) values[list[i]] = T(0.0);
    }
}

template <typename T>
void HgVectorBase<T>::clear() {
    zeroValues();
    clearScalars();
}

template <typename T>
void HgVectorBase<T>::clearScalars() {
    packFlag = false;
    count = 0;
    syntheticTick = 0;
    next = nullptr;
}

template <typename T>
void HgVectorBase<T>::tight() {
    if (count < 0) {
        for (auto& v : array)
            if (std::fabs(toDouble(v)) < kHgTiny) v = T(0.0);
        return;
    }
    int kept = 0;
    T* values = array.data();
    int* list = index.data();
    for (int i = 0; i < count; i++) {
        const int p = list[i];
        if (std::fabs(toDouble(values[p])) >= kHgTiny) {
            list[kept++] = p;
        } else {
            values[p] = T(0.0);
        }
    }
    count = kept;
}

template <typename T>
void HgVectorBase<T>::pack() {
    if (!packFlag) return;
    packFlag = false;
    packCount = 0;
    for (int i = 0; i < count; i++) {
        const int p = index.data()[i];
        packIndex.data()[packCount] = p;
        packValue.data()[packCount] = array.data()[p];
        packCount++;
    }
}

template <typename T>
void HgVectorBase<T>::reIndex() {
    if (count >= 0 && 0.1 * size >= count) return;
    // Branch-free listing: on a dense vector whether an entry is zero is
    // unpredictable. The store one past the last listed entry stays inside
    // the index array, which holds size entries.
    int n = 0;
    const T* values = array.data();
    int* list = index.data();
    for (int i = 0; i < size; i++) {
        list[n] = i;
        n += toDouble(values[i]) != 0.0;
    }
    count = n;
}

template <typename T>
T HgVectorBase<T>::norm2() const {
    T result(0.0);
    for (int i = 0; i < count; i++) {
        const T& v = array.data()[index.data()[i]];
        result += v * v;
    }
    return result;
}

template <typename T>
bool HgVectorBase<T>::isEqual(const HgVectorBase<T>& other) const {
    if (size != other.size || count != other.count || index != other.index) return false;
    if (array.size() != other.array.size()) return false;
    for (size_t i = 0; i < array.size(); i++)
        if (!(toDouble(array[i]) == toDouble(other.array[i]))) return false;
    return syntheticTick == other.syntheticTick;
}

template class HgVectorBase<double>;
template class HgVectorBase<HgCDouble>;

}  // namespace linh
