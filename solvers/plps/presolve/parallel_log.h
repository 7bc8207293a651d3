#pragma once
// Parallel loops of the presolve methods whose records must not depend on
// the thread count. Each TBB subrange writes into one log of its own,
// tagged with the subrange's first index; afterwards the logs are appended
// to the method's log in index order, every transaction kept as it was.
//
//   bool changed = for_each_index_logged(n, reductions, [&](int i, Reductions& log) {
//       return treat(i, log);   // true when i recorded something
//   });

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/concurrent_vector.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/problem/reductions.h"
#include "solvers/plps/problem/status.h"

namespace plps {

// Appends every record of `source` to `target`, its transactions with it;
// records between transactions stay between transactions.
inline void append_log(Reductions& target, const Reductions& source) {
    const auto& records = source.records();
    const auto& transactions = source.transactions();
    std::size_t next = 0;
    for (std::size_t k = 0; k <= records.size(); ++k) {
        // Transactions that start here (an empty one also closes here).
        while (next < transactions.size() && static_cast<std::size_t>(transactions[next].start) == k) {
            target.startTransaction();
            if (static_cast<std::size_t>(transactions[next].end) == k) {
                target.closeTransaction();
                ++next;
                continue;
            }
            break;
        }
        if (k == records.size()) break;
        target.add(records[k].value, records[k].row, records[k].col);
        if (next < transactions.size() && static_cast<std::size_t>(transactions[next].end) == k + 1) {
            target.closeTransaction();
            ++next;
        }
    }
}

// Runs body(i, log) for i in [0, n) in parallel (grain 1) and appends the
// subranges' logs to `target` in index order. Returns whether any call
// returned true; nothing is appended when none did. `stop`, when set by a
// body, leaves `target` untouched and is reported through its own flag.
template <typename Body>
bool for_each_index_logged(int n, Reductions& target, Body&& body, std::atomic<bool>* stop = nullptr) {
    tbb::concurrent_vector<std::pair<int, Reductions>> logs;
    std::atomic<bool> changed{false};
    tbb::parallel_for(tbb::blocked_range<int>(0, n, 1), [&](const tbb::blocked_range<int>& range) {
        Reductions log;
        bool any = false;
        for (int i = range.begin(); i != range.end(); ++i) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
            if (body(i, log)) any = true;
        }
        if (any) changed.store(true, std::memory_order_relaxed);
        if (log.size() != 0) logs.emplace_back(range.begin(), std::move(log));
    });
    if ((stop != nullptr && stop->load()) || !changed.load()) return false;
    std::vector<std::pair<int, Reductions>*> ordered;
    ordered.reserve(logs.size());
    for (auto& entry : logs) ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* entry : ordered) append_log(target, entry->second);
    return true;
}

// The loop of a method that treats indices 0 to n - 1 one by one with
// step(i, log) -> PresolveStatus. In parallel the logs are merged in index
// order; sequentially the steps write into `reductions` while it holds
// fewer than "plps.max_reduction_seq" records. A status above `reduced`
// (unbounded or infeasible) ends the loop with that status; in parallel the
// logs are then dropped.
template <typename Step>
PresolveStatus run_indexed(int n, Reductions& reductions, bool parallel, Step&& step) {
    const auto failed = [](PresolveStatus s) {
        return static_cast<int>(s) > static_cast<int>(PresolveStatus::reduced);
    };
    if (parallel) {
        std::atomic<bool> stop{false};
        std::atomic<int> failure{static_cast<int>(PresolveStatus::unchanged)};
        const bool changed = for_each_index_logged(
            n, reductions,
            [&](int i, Reductions& log) {
                const PresolveStatus s = step(i, log);
                if (failed(s)) {
                    failure.store(static_cast<int>(s));
                    stop.store(true);
                }
                return s == PresolveStatus::reduced;
            },
            &stop);
        if (stop.load()) return static_cast<PresolveStatus>(failure.load());
        return changed ? PresolveStatus::reduced : PresolveStatus::unchanged;
    }
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    PresolveStatus result = PresolveStatus::unchanged;
    for (int i = 0; i < n && reductions.size() < cap; ++i) {
        const PresolveStatus s = step(i, reductions);
        if (failed(s)) return s;
        if (s == PresolveStatus::reduced) result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace plps
