#pragma once
// Parallel loops of the presolve methods whose records do not depend on the
// number of threads: every TBB subrange writes one transaction log tagged
// with the subrange's begin index, and the logs are appended to the method's
// log in begin order afterwards. Within a subrange the indices are visited in
// order, so the merged log is the one a sequential loop would write.

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/concurrent_vector.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "solvers/plps/problem/reductions.h"
#include "solvers/plps/problem/status.h"

namespace plps {

// Appends every record of `src` to `dst`, keeping its transactions.
void append_reductions(Reductions& dst, const Reductions& src);

// Runs body(i, log, scratch) -> PresolveStatus for every i in [0, n) in
// parallel (grain 1, automatic partitioner); `scratch` is one Scratch per
// subrange, reused from index to index. Returns the largest status of all
// calls; only when that is `reduced` are the subranges' logs appended to
// `out` in index order (an infeasible or unchanged loop drops them).
template <typename Scratch, typename Body>
PresolveStatus parallel_ordered_reductions(std::size_t n, Reductions& out, Body&& body) {
    struct Chunk {
        std::size_t begin = 0;
        Reductions log;
    };
    tbb::concurrent_vector<Chunk> chunks;
    std::atomic<int> worst{static_cast<int>(PresolveStatus::unchanged)};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1), [&](const tbb::blocked_range<std::size_t>& range) {
        Chunk chunk;
        chunk.begin = range.begin();
        Scratch scratch{};
        int status = static_cast<int>(PresolveStatus::unchanged);
        for (std::size_t i = range.begin(); i != range.end(); ++i)
            status = std::max(status, static_cast<int>(body(i, chunk.log, scratch)));
        int seen = worst.load(std::memory_order_relaxed);
        while (status > seen && !worst.compare_exchange_weak(seen, status, std::memory_order_relaxed)) {}
        if (chunk.log.size() > 0) chunks.push_back(std::move(chunk));
    });
    const auto result = static_cast<PresolveStatus>(worst.load());
    if (result != PresolveStatus::reduced) return result;
    std::sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.begin < b.begin; });
    for (const Chunk& chunk : chunks) append_reductions(out, chunk.log);
    return result;
}

// A scratch for loops that need none.
struct NoScratch {};

}  // namespace plps
