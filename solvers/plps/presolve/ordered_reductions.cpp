/*
 * Copies one reduction log onto the end of another, record by record, reopening and closing
 * transactions at the same places.
 */
#include "solvers/plps/presolve/ordered_reductions.h"

namespace plps {

void append_reductions(Reductions& dst, const Reductions& src) {
    const auto& records = src.records();
    const auto& transactions = src.transactions();
    std::size_t next = 0;  // the next transaction of src
    for (std::size_t k = 0; k < records.size(); ++k) {
        const int index = static_cast<int>(k);
        // Start is inclusive and end exclusive: for a transaction [1, 3) it opens before record 1
        // and closes after record 2.
        if (next < transactions.size() && transactions[next].start == index) dst.startTransaction();
        dst.add(records[k].value, records[k].row, records[k].col);
        if (next < transactions.size() && transactions[next].end == index + 1) {
            dst.closeTransaction();
            ++next;
        }
    }
}

}  // namespace plps
