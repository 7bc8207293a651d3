#pragma once
// Resolution of a variable reference written as text into a signed CNF
// literal: "x(i,j+1)" or "x_..." for an element of a business block,
// "pb_3"/"pb(3)" and "bx_0" for the auxiliary variables of one iteration
// of a constraint, a leading "-" for the complement. Index expressions are
// read by a small rule set: a known index by its exact name, else one
// operator kind split per piece ("+", "-", "*", "/" in that order, no
// precedence, no parentheses), else a decimal integer.
//
//   generate_constraint_iteration it;
//   it.dictionary = dict; it.pb_aux_count = 4; it.bx_aux_count = 1;
//   std::int64_t lit = it.parse_var("x(i,j+1)", known, 0, true);  // -1 on failure
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "encoder/formula/metrics/metrics_store.h"
#include "encoder/formula/var_dictionary.h"

namespace zb::enc {

// The index values of one business variable reference, in its order.
struct index_pack {
    std::vector<int> values;
    void add_index(int value) { values.push_back(value); }
};

// Index name (cut at 194 characters) -> its value at the current point.
using known_index_map = std::unordered_map<std::string, int>;

// The context a reference is resolved in: the constraint's dictionary and
// identifier, its auxiliary layout, and the iteration's metrics record.
class generate_constraint_iteration {
public:
    // Signed global index of the reference, -1 (logged) on failure.
    std::int64_t parse_var(const std::string& text, const known_index_map& known, int iteration_number,
                           bool positive);
    // Global index of an element of a business block, -1 when there is none.
    std::int64_t get_global_index(const std::string& block_name, const index_pack& pack) const;
    // Appends the non-empty pieces of `text` between separators; false with
    // nothing appended for an empty text.
    static bool split_by_char(std::vector<std::string>& pieces, const std::string& text, char separator);

    std::shared_ptr<var_dictionary> dictionary;
    std::uint64_t constraint_id = 0;
    int pb_aux_count = 0;
    int bx_aux_count = 0;
    int aux_offset = 0;
    bool create_aux_var_names = false;
    // Metrics are counted only when a store above level none is set.
    const metrics_store* metrics = nullptr;
    std::shared_ptr<constraint_iteration_metric> record = std::make_shared<constraint_iteration_metric>();
};

}  // namespace zb::enc
