#pragma once
// Small value types shared by the whole presolver: the tolerances record,
// the flag bytes of rows and columns, index ranges and sparse views, and the
// timer that adds its elapsed seconds to a total.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace plps {

// An int index as a container position (indices are never negative where
// they are used as one).
constexpr std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The presolve's numerical settings, filled from "plps.epsilon_tolerance",
// "plps.feasibility_tolerance", "plps.huge_value" and
// "plps.use_abs_feasibility" when a presolve starts.
struct Num {
    double epsilon = 1e-9;
    double feastol = 1e-6;
    double hugeval = 1e8;
    bool use_abs_feasibility = true;

    // d itself with the absolute switch on, else d / max(|p|, |q|, 1).
    double scaled_difference(double p, double q) const;
    // The feasibility tolerance in the scale of a row whose largest
    // |coefficient| is maxAbsCoef: a row of coefficients below 1 would be
    // broken by whole units of its columns inside the plain tolerance
    // (1e-7 x <= 5e-7 with x <= 7 misses by 2 units of x), so it shrinks
    // with them; rows with a coefficient of 1 or more keep the plain one.
    double row_feastol(double maxAbsCoef) const;
};

// Column flags, one byte per column.
enum class ColFlag : std::uint8_t {
    kNone = 0,
    kLowerInfinite = 1,
    kLowerHuge = 2,
    kUpperInfinite = 4,
    kUpperHuge = 8,
    kIntegerCol = 16,
    kFixedCol = 32,
    kSubstitutedCol = 64,
    kImpliedIntegerCol = 128,
    kLowerUnbounded = kLowerInfinite | kLowerHuge,
    kUpperUnbounded = kUpperInfinite | kUpperHuge,
    kInactive = kFixedCol | kSubstitutedCol,
};

// Row flags, one byte per row.
enum class RowFlag : std::uint8_t {
    kNone = 0,
    kLhsInfinite = 1,
    kRhsInfinite = 2,
    kEquality = 4,
    kRedundantRow = 16,
};

// Bits of the problem's flag byte.
enum class ProblemFlag : std::uint8_t {
    kNone = 0,
    kContinuous = 4,
    kPseudoBoolean = 8,
};

// A byte of flags of one enum: test, set and clear by name.
template <typename E>
class Flags {
public:
    using raw = std::underlying_type_t<E>;
    constexpr Flags() = default;
    constexpr explicit Flags(E bits) : m_bits(static_cast<raw>(bits)) {}

    // True when any of the given bits is set.
    template <typename... Es>
    constexpr bool test(Es... bits) const {
        return (m_bits & (static_cast<raw>(bits) | ...)) != 0;
    }
    template <typename... Es>
    constexpr void set(Es... bits) {
        m_bits = static_cast<raw>(m_bits | (static_cast<raw>(bits) | ...));
    }
    template <typename... Es>
    constexpr void unset(Es... bits) {
        m_bits = static_cast<raw>(m_bits & ~(static_cast<raw>(bits) | ...));
    }
    // Sets the bit when `on`, else clears it.
    constexpr void set_to(bool on, E bit) { on ? set(bit) : unset(bit); }
    constexpr raw bits() const { return m_bits; }
    constexpr void assign(raw bits) { m_bits = bits; }
    friend constexpr bool operator==(Flags, Flags) = default;

private:
    raw m_bits = 0;
};

using ColFlags = Flags<ColFlag>;
using RowFlags = Flags<RowFlag>;

// Slots [beginSlot, endSlot) of one line of a sparse store.
struct IndexRange {
    int beginSlot = -1;
    int endSlot = -1;
    int size() const { return endSlot - beginSlot; }
    friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// A non-owning view of one sparse vector: values and indices of one row, one
// column or a built equation.
struct SparseVectorView {
    const double* values = nullptr;
    const int* indices = nullptr;
    int length = 0;
};

// The largest |value| of a sparse vector; 0 for an empty one.
double max_abs_value(const SparseVectorView& v);

// Adds its elapsed wall-clock seconds to a total when it goes out of scope.
class Timer {
public:
    explicit Timer(double& total) : m_total(total), m_start(std::chrono::steady_clock::now()) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { m_total += elapsed(); }
    double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    double& m_total;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace plps
