// Whole batches of clauses into a wcnf_storage in one call.
//
// A batch is a flat literal array plus clause offsets: clause k is
// lits[offsets[k]:offsets[k + 1]]. NumPy integer arrays pass without a copy
// of Python objects; plain sequences of ints are converted first. Every
// value is checked before the first clause is stored, so a refused batch
// leaves the storage as it was.

#include "module/python/sat_clause_batches.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "model/wcnf_storage.h"

namespace zb::py_api {

void check_soft_weight(double weight, const char* what) {
    // NaN and the infinities are refused before the sign test, so each gets the message that it is
    // not finite. A NaN would fail the comparison below as well, but an infinity would pass it.
    if (!std::isfinite(weight))
        throw py::value_error(std::string(what) + ": weight " + std::to_string(weight) + " is not a finite number");
    // Python's own float text keeps the digits of small values: -1e-9 reads "-1e-09" here, where
    // std::to_string would print "-0.000000".
    if (!(weight > 0.0))
        throw py::value_error(std::string(what) + ": weight " + py::str(py::float_(weight)).cast<std::string>() +
                              " is not above zero");
}

namespace {

using zb::sat::wcnf_storage;
using int64_array = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;
using double_array = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::string prefix(const char* what, const char* name) { return std::string(what) + ": " + name; }

// Refuses an object array element by element: a Python int that reached the
// object dtype is too large for 64 bits; anything else is no integer.
[[noreturn]] void refuse_objects(const py::array& raw, const char* what, const char* name) {
    for (const py::handle item : raw.attr("ravel")()) {
        // In Python bool is a subclass of int, so True would pass the first test; the second one
        // keeps it out.
        if (!py::isinstance<py::int_>(item) || py::isinstance<py::bool_>(item))
            throw py::type_error(prefix(what, name) + " must hold integers");
        const py::int_ value = py::reinterpret_borrow<py::int_>(item);
        // The comparison runs between Python ints, which have no width limit, so a value such as
        // 2**70 is compared exactly before anything is narrowed to 64 bits.
        if (value < py::int_(std::numeric_limits<std::int64_t>::min()) ||
            value > py::int_(std::numeric_limits<std::int64_t>::max()))
            throw py::value_error(prefix(what, name) + " value " + std::string(py::str(item)) + " is out of range");
    }
    // Reached when each element is an int that fits 64 bits, as in np.array([1, 2], dtype=object):
    // the object dtype itself is refused.
    throw py::type_error(prefix(what, name) + " must hold integers");
}

// A one-dimensional array of 64-bit integers from an integer array or a
// sequence of ints; floating-point values (NaN named as such), booleans,
// texts and values beyond 64 bits are refused.
int64_array to_int64_array(const py::handle& values, const char* what, const char* name) {
    // ensure() gives a null array and clears the Python error when the conversion fails, so the
    // next line can raise its own message.
    py::array raw = py::array::ensure(values);
    if (!raw) throw py::type_error(prefix(what, name) + " must be a sequence of integers");
    if (raw.ndim() != 1) throw py::value_error(prefix(what, name) + " must be one-dimensional");
    // An empty list arrives as an empty floating-point array.
    if (raw.size() == 0) return int64_array(0);
    const char kind = raw.dtype().kind();
    if (kind == 'f') {
        // The scan only picks the exception: [1.0, nan] ends as a ValueError naming NaN, [1.0,
        // 2.0] as a TypeError. No floating-point array with elements gets past this branch.
        const double_array as_double = double_array::ensure(raw);
        const double* data = as_double.data();
        for (py::ssize_t k = 0; k < as_double.size(); ++k) {
            if (std::isnan(data[k])) throw py::value_error(prefix(what, name) + " holds NaN");
        }
        throw py::type_error(prefix(what, name) + " must hold integers, not floating-point numbers");
    }
    if (kind == 'O') refuse_objects(raw, what, name);
    if (kind != 'i' && kind != 'u') throw py::type_error(prefix(what, name) + " must hold integers");
    // Only 64-bit unsigned values can exceed the int64 range. Without this check the forced cast
    // at the end would wrap 2^63 to -2^63 without an error; narrower unsigned types fit as they
    // are.
    if (kind == 'u' && raw.itemsize() == 8) {
        const auto unsigned_values = py::array_t<std::uint64_t, py::array::c_style>::ensure(raw);
        const std::uint64_t* data = unsigned_values.data();
        for (py::ssize_t k = 0; k < unsigned_values.size(); ++k) {
            if (data[k] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                throw py::value_error(prefix(what, name) + " value " + std::to_string(data[k]) + " is out of range");
        }
    }
    // The c_style flag makes the result contiguous, so a strided slice such as a[::2] can be read
    // by plain index from data().
    return int64_array::ensure(raw);
}

// Checked literals and offsets of one batch.
struct clause_batch {
    int64_array lits;
    // Holds clause_count + 1 entries that start at 0, rise strictly and end at the number of
    // literals. With lits [1, -2, 3] and offsets [0, 2, 3], clause 0 is (1, -2) and clause 1 is
    // (3).
    int64_array offsets;
    py::ssize_t clause_count = 0;
};

clause_batch to_batch(const py::handle& lits, const py::handle& offsets, const char* what) {
    clause_batch batch{to_int64_array(lits, what, "lits"), to_int64_array(offsets, what, "offsets"), 0};
    const std::int64_t* lit = batch.lits.data();
    const std::int64_t* off = batch.offsets.data();
    const py::ssize_t lit_count = batch.lits.size();
    // The size test comes first because an empty offsets array has no element 0 to read. An empty
    // batch is written as offsets [0] with no literals and gives clause_count 0.
    if (batch.offsets.size() == 0 || off[0] != 0)
        throw py::value_error(std::string(what) + ": offsets must start with 0");
    batch.clause_count = batch.offsets.size() - 1;
    if (off[batch.clause_count] != lit_count)
        throw py::value_error(std::string(what) + ": the last offset " + std::to_string(off[batch.clause_count]) +
                              " is not the literal count " + std::to_string(lit_count));
    // With the first offset 0 and the last equal to the literal count, strictly rising offsets
    // keep every index inside lits, so the loops that store clauses need no bounds test.
    for (py::ssize_t k = 0; k < batch.clause_count; ++k) {
        if (off[k + 1] <= off[k])
            throw py::value_error(std::string(what) + ": clause " + std::to_string(k) +
                                  " is empty or its offsets decrease");
    }
    for (py::ssize_t k = 0; k < lit_count; ++k) {
        if (lit[k] == 0)
            throw py::value_error(std::string(what) + ": a literal is 0 (0 only ends a clause in DIMACS lists)");
        // The lower limit itself is refused too, because -2147483648 has no positive counterpart
        // in an int; -2147483647 is the smallest literal accepted.
        if (lit[k] <= std::numeric_limits<int>::min() || lit[k] > std::numeric_limits<int>::max())
            throw py::value_error(std::string(what) + ": literal " + std::to_string(lit[k]) + " is out of range");
    }
    return batch;
}

void add_hard_clauses(wcnf_storage& s, const py::handle& lits, const py::handle& offsets) {
    const clause_batch batch = to_batch(lits, offsets, "add_hard_clauses");
    const std::int64_t* lit = batch.lits.data();
    const std::int64_t* off = batch.offsets.data();
    for (py::ssize_t k = 0; k < batch.clause_count; ++k) {
        // add_int takes a stream of literals in which 0 closes the clause. to_batch has refused
        // zeros inside lits, so no clause can end early, and the narrowing cast cannot lose bits.
        for (std::int64_t c = off[k]; c < off[k + 1]; ++c) s.add_int(static_cast<int>(lit[c]));
        s.add_int(0);
    }
}

void add_soft_clauses(wcnf_storage& s, const py::handle& lits, const py::handle& offsets, const py::handle& weights) {
    const char* what = "add_soft_clauses";
    const clause_batch batch = to_batch(lits, offsets, what);
    py::array raw = py::array::ensure(weights);
    if (!raw || raw.ndim() != 1) throw py::type_error(prefix(what, "weights") + " must be a sequence of numbers");
    const char kind = raw.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u') throw py::type_error(prefix(what, "weights") + " must hold numbers");
    if (kind == 'i' || kind == 'u') {
        // Whole weights must be ones a double holds exactly (all up to 2^53).
        const bool is_signed = kind == 'i';
        // Signed and unsigned weights keep their own 64-bit type, since neither holds the other's
        // full range. The reads below cast the untyped data back according to is_signed, so the
        // two must stay in step.
        const py::array whole =
            is_signed ? py::array(int64_array::ensure(raw))
                      : py::array(py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>::ensure(raw));
        for (py::ssize_t k = 0; k < whole.size(); ++k) {
            std::uint64_t magnitude = 0;
            if (is_signed) {
                const std::int64_t v = static_cast<const std::int64_t*>(whole.data())[k];
                // Subtracting in unsigned arithmetic also gives 2^63 for the smallest int64, which
                // a signed negation could not represent. A weight of -5 is looked at here as 5 and
                // refused for its sign by check_soft_weight later.
                magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            } else {
                magnitude = static_cast<const std::uint64_t*>(whole.data())[k];
            }
            if (!zb::sat::is_exact_weight(magnitude))
                throw py::value_error(
                    std::string(what) + ": weight " +
                    (is_signed ? std::to_string(static_cast<const std::int64_t*>(whole.data())[k])
                               : std::to_string(magnitude)) +
                    " cannot be held exactly (whole weights above 2^53 must be values a double holds)");
        }
    }
    const double_array weight = double_array::ensure(raw);
    if (weight.size() != batch.clause_count)
        throw py::value_error(std::string(what) + ": " + std::to_string(weight.size()) + " weights for " +
                              std::to_string(batch.clause_count) + " clauses");
    const double* w = weight.data();
    // A loop of its own, ahead of the storing loop: a bad weight on the last clause must throw
    // before the first clause is added.
    for (py::ssize_t k = 0; k < batch.clause_count; ++k) check_soft_weight(w[k], what);
    const std::int64_t* lit = batch.lits.data();
    const std::int64_t* off = batch.offsets.data();
    for (py::ssize_t k = 0; k < batch.clause_count; ++k) {
        zb::zb_vector<int> clause;
        clause.reserve(static_cast<std::size_t>(off[k + 1] - off[k]));
        for (std::int64_t c = off[k]; c < off[k + 1]; ++c) clause.push_back(static_cast<int>(lit[c]));
        s.add_soft_clause(clause, w[k]);
    }
}

}  // namespace

void register_clause_batches(py::class_<zb::sat::wcnf_storage, zb::sat::cnf_storage, std::shared_ptr<zb::sat::wcnf_storage>>& storage,
                             void (*follow_counts)(zb::sat::cnf_storage&)) {
    // The arguments are bound as plain handles, so any Python object reaches the checks above and
    // wrong types get their messages instead of pybind11's overload error.
    storage
        .def(
            "add_hard_clauses",
            [follow_counts](wcnf_storage& s, const py::handle& lits, const py::handle& offsets) {
                add_hard_clauses(s, lits, offsets);
                // Runs only after the whole batch is stored; a refused batch throws before this
                // and leaves the counts alone.
                follow_counts(s);
            },
            py::arg("lits"), py::arg("offsets"))
        .def(
            "add_soft_clauses",
            [follow_counts](wcnf_storage& s, const py::handle& lits, const py::handle& offsets,
                            const py::handle& weights) {
                add_soft_clauses(s, lits, offsets, weights);
                follow_counts(s);
            },
            py::arg("lits"), py::arg("offsets"), py::arg("weights"));
}

}  // namespace zb::py_api
