#pragma once
// plps::CompensatedSum: a running sum that keeps the rounding error of every
// addition (the two-sum error-free transformation) and adds it back at the
// end, so that postsolve and objective values do not drift with the number
// of terms.
//
//   CompensatedSum s(offset);
//   for (...) s.add(c[j] * x[j]);
//   double value = s.value();

namespace plps {

class CompensatedSum {
public:
    explicit CompensatedSum(double start = 0.0) : m_sum(start) {}
    void add(double term) {
        const double next = m_sum + term;
        const double b = next - m_sum;
        m_error += (term - b) + (m_sum - (next - b));
        m_sum = next;
    }
    double value() const { return m_sum + m_error; }

private:
    double m_sum = 0.0;
    double m_error = 0.0;
};

}  // namespace plps
