#pragma once
// The extension stack of weakened clauses and the model extension over it.
//
// A weakened clause is a run of entries: first its witness literal with the
// flag bit 31 set, then its other literals with the flag clear. Literals are
// external (signed input numbering) in the low 31 bits, read back by sign
// extension from bit 30. Extending a model walks the stack from the top
// down and, for every clause the current values do not satisfy, makes one
// literal true: the unassigned eliminated literal with the largest
// eliminated index, else the witness.

#include <cstdint>
#include <vector>

namespace kis {

using extension_t = std::uint32_t;

inline constexpr extension_t c_extension_flag = 0x80000000u;

constexpr extension_t witness_entry(int elit) { return (static_cast<std::uint32_t>(elit) & 0x7FFFFFFFu) | c_extension_flag; }
constexpr extension_t clause_entry(int elit) { return static_cast<std::uint32_t>(elit) & 0x7FFFFFFFu; }
constexpr bool entry_is_witness(extension_t e) { return (e & c_extension_flag) != 0; }
constexpr int entry_literal(extension_t e) {
    const std::uint32_t low = e & 0x7FFFFFFFu;
    return (low & 0x40000000u) != 0 ? static_cast<int>(static_cast<std::int64_t>(low) - 0x80000000LL)
                                    : static_cast<int>(low);
}

// How the solver sees an external variable during extension.
struct extension_lookup {
    bool eliminated = false;
    std::uint32_t eliminated_index = 0;  // position in the eliminated values when eliminated
    std::int8_t value = 0;               // value of the positive literal when not eliminated
};

class extension_store {
public:
    std::vector<extension_t> stack;
    std::vector<std::int8_t> eliminated_values;  // by eliminated index
    std::vector<std::uint32_t> assigned;          // eliminated indices set by the last extension
    bool extended = false;

    void push_witness(int elit) { stack.push_back(witness_entry(elit)); }
    void push_clause(int elit) { stack.push_back(clause_entry(elit)); }

    void undo_eliminated_assignment() {
        for (auto it = assigned.rbegin(); it != assigned.rend(); ++it) eliminated_values.at(*it) = 0;
        assigned.clear();
    }

    // `lookup(variable)` describes an external variable (1-based); it throws
    // the table's out-of-range error for unknown variables.
    template <typename Lookup>
    void extend(Lookup&& lookup) {
        extend(eliminated_values, lookup);
    }

    // The same over the solver's own eliminated values.
    template <typename Lookup>
    void extend(std::vector<std::int8_t>& values, Lookup&& lookup) {
        extended = true;
        for (auto it = assigned.rbegin(); it != assigned.rend(); ++it) values.at(*it) = 0;
        assigned.clear();
        if (stack.empty()) return;
        bool satisfied = false;
        int candidate = 0;
        std::uint32_t candidate_index = ~std::uint32_t{0};
        for (std::size_t pos = stack.size(); pos-- > 0;) {
            const extension_t entry = stack[pos];
            const int elit = entry_literal(entry);
            if (!satisfied && elit != 0) {
                const extension_lookup info = lookup(elit < 0 ? -elit : elit);
                std::int8_t value =
                    info.eliminated ? values.at(info.eliminated_index) : info.value;
                if (elit < 0) value = static_cast<std::int8_t>(-value);
                if (value > 0) {
                    satisfied = true;
                } else if (info.eliminated && value == 0 &&
                           (candidate == 0 || info.eliminated_index > candidate_index)) {
                    candidate = elit;
                    candidate_index = info.eliminated_index;
                }
            }
            if (!entry_is_witness(entry) || elit == 0) continue;
            if (!satisfied) {
                const int chosen = candidate != 0 && candidate != elit ? candidate : elit;
                const extension_lookup info = lookup(chosen < 0 ? -chosen : chosen);
                if (info.eliminated) {
                    values.at(info.eliminated_index) = static_cast<std::int8_t>(chosen > 0 ? 1 : -1);
                    assigned.push_back(info.eliminated_index);
                }
            }
            satisfied = false;
            candidate = 0;
            candidate_index = ~std::uint32_t{0};
        }
    }
};

}  // namespace kis
