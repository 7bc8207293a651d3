#pragma once
// Compensated (double-double) value: hi + lo, with error-free sums and
// products. The pair is never renormalised, so lo may exceed half an ulp of
// hi. Everything here relies on strict IEEE double arithmetic: the build
// compiles with -ffp-contract=off so no step is fused into an FMA.

#include <cmath>

namespace linh {

struct HgCDouble {
    double hi = 0.0;
    double lo = 0.0;

    HgCDouble() = default;
    HgCDouble(double v) : hi(v), lo(0.0) {}  // NOLINT: implicit like a double
    HgCDouble(double h, double l) : hi(h), lo(l) {}

    // Exact sum s + e = a + b.
    static void twoSum(double a, double b, double& s, double& e) {
        s = a + b;
        double t = s - a;
        e = (a - (s - t)) + (b - t);
    }
    // Exact split of a into two halves of 26 significant bits each.
    static void split(double a, double& high, double& low) {
        double c = 134217729.0 * a;
        high = c - (c - a);
        low = a - high;
    }
    // Exact product p + e = a * b.
    static void twoProduct(double a, double b, double& p, double& e) {
        p = a * b;
        double ah, al, bh, bl;
        split(a, ah, al);
        split(b, bh, bl);
        e = al * bl - (((p - ah * bh) - al * bh) - ah * bl);
    }

    explicit operator double() const { return hi + lo; }
    double value() const { return hi + lo; }

    HgCDouble& operator+=(double v) {
        double s, e;
        twoSum(hi, v, s, e);
        hi = s;
        lo = lo + e;
        return *this;
    }
    HgCDouble& operator+=(const HgCDouble& w) {
        double s, e;
        twoSum(hi, w.hi, s, e);
        hi = s;
        lo = (lo + e) + w.lo;
        return *this;
    }
    HgCDouble& operator-=(double v) { return *this += -v; }
    HgCDouble& operator-=(const HgCDouble& w) { return *this += HgCDouble(-w.hi, -w.lo); }

    HgCDouble operator-() const { return HgCDouble(-hi, -lo); }

    friend HgCDouble operator+(HgCDouble a, double v) { return a += v; }
    friend HgCDouble operator+(HgCDouble a, const HgCDouble& w) { return a += w; }
    friend HgCDouble operator-(HgCDouble a, double v) { return a -= v; }
    friend HgCDouble operator-(HgCDouble a, const HgCDouble& w) { return a -= w; }

    // x * v: the exact product of the high part plus the rounded product of the
    // low part.
    friend HgCDouble operator*(const HgCDouble& x, double v) {
        double c = x.lo * v;
        HgCDouble r;
        twoProduct(x.hi, v, r.hi, r.lo);
        r += c;
        return r;
    }
    friend HgCDouble operator*(double v, const HgCDouble& x) { return x * v; }
    // y * m: the product of the two low parts is dropped.
    friend HgCDouble operator*(const HgCDouble& y, const HgCDouble& m) {
        HgCDouble r;
        twoProduct(y.hi, m.hi, r.hi, r.lo);
        r += y.hi * m.lo;
        r += y.lo * m.hi;
        return r;
    }

    // Division keeps the extra precision: the rounded quotient of the high
    // part is corrected by the quotient of the exact remainder.
    HgCDouble& operator/=(double d) {
        const double q = hi / d;
        double p, e;
        twoProduct(q, d, p, e);
        HgCDouble remainder(hi, lo);
        remainder -= HgCDouble(p, e);
        hi = q;
        lo = remainder.value() / d;
        return *this;
    }
    HgCDouble& operator/=(const HgCDouble& d) {
        const double q = value() / d.value();
        HgCDouble remainder(hi, lo);
        remainder -= d * q;
        hi = q;
        lo = remainder.value() / d.value();
        return *this;
    }
    friend HgCDouble operator/(HgCDouble a, double d) { return a /= d; }
    friend HgCDouble operator/(HgCDouble a, const HgCDouble& d) { return a /= d; }

    friend bool operator<(const HgCDouble& a, double b) { return a.value() < b; }
    friend bool operator>(const HgCDouble& a, double b) { return a.value() > b; }
    friend bool operator==(const HgCDouble& a, double b) { return a.value() == b; }
    friend bool operator!=(const HgCDouble& a, double b) { return a.value() != b; }
};

inline HgCDouble abs(const HgCDouble& x) { return x.value() < 0 ? -x : x; }

// Exact floor: 0 or -1 below magnitude 1; otherwise the floor of the high part plus the floor of the rest,
// so a low part that pulls a whole high part below an integer is not lost.
inline HgCDouble floor(const HgCDouble& x) {
    const double v = x.value();
    if (std::fabs(v) < 1.0) return HgCDouble(v >= 0.0 ? 0.0 : -1.0);
    const double floorHi = std::floor(x.hi);
    const double floorRest = std::floor((x - floorHi).value());
    HgCDouble r;
    HgCDouble::twoSum(floorHi, floorRest, r.hi, r.lo);
    return r;
}
inline HgCDouble ceil(const HgCDouble& x) { return -floor(-x); }

// Uniform access to a value as double for both value types.
inline double toDouble(double v) { return v; }
inline double toDouble(const HgCDouble& v) { return v.value(); }

}  // namespace linh
