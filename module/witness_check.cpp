#include "module/witness_check.h"

#include <vector>

#include "core/base/ssb.h"
#include "model/cnf_storage.h"
#include "model/wcnf_storage.h"

namespace zb {

std::string find_broken_clause(const sat::cnf_storage& clauses, const zb_vector<int>& witness, std::uint64_t& checked) {
    std::vector<std::int8_t> value;  // per variable: 1 true, -1 false, 0 unset
    for (int literal : witness) {
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        if (var >= value.size()) value.resize(var + 1, 0);
        value[var] = literal < 0 ? -1 : 1;
    }
    const auto holds = [&](int literal) {
        const std::uint64_t var = literal < 0 ? -static_cast<std::int64_t>(literal) : literal;
        return var < value.size() && value[var] == (literal < 0 ? -1 : 1);
    };
    checked = 0;
    bool satisfied = false;
    for (int literal : clauses.get_input_lits()) {
        if (literal == 0) {
            if (!satisfied)
                return ssb("the witness does not satisfy clause %llu", static_cast<unsigned long long>(checked + 1))
                    .c_str();
            ++checked;
            satisfied = false;
            continue;
        }
        if (holds(literal)) satisfied = true;
    }
    const auto* weighted = dynamic_cast<const sat::wcnf_storage*>(&clauses);
    if (weighted == nullptr) return {};
    std::uint64_t index = 0;
    for (const sat::soft_clause& clause : weighted->get_soft_clauses()) {
        ++index;
        if (clause.weight < weighted->get_weight_limit()) continue;
        bool kept = false;
        for (int literal : clause.lits) kept = kept || holds(literal);
        if (!kept)
            return ssb("the witness does not satisfy the hard weighted clause %llu",
                       static_cast<unsigned long long>(index))
                .c_str();
    }
    return {};
}

}  // namespace zb
