/*
 * Implements the clause markers, literal order, clause printing, clause storage and integer queue
 * that the solver core builds on. Clauses are moved between two memory spaces: prepare allocates
 * the target, copy places clauses one behind another, and swap frees the old space and makes the
 * target current. The queue is a radix heap that sorts values into buckets relative to the last
 * one popped, so push and pop share that value and the bucket bounds.
 */
#include "solvers/cdst/core/types.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/ssb.h"
#include "core/base/static_string.h"
#include "core/base/time.h"
#include "solvers/cdst/core/support.h"

namespace cdst {

// The cast wraps -3 to 4294967293, and -2 below to 4294967294, so these two clauses without
// literals differ by identifier.
Clause s_decision_reason_clause = [] {
    Clause c;
    c.id = static_cast<unsigned>(-3);
    c.size = 0;
    return c;
}();

Clause s_external_reason_clause = [] {
    Clause c;
    c.id = static_cast<unsigned>(-2);
    c.size = 0;
    return c;
}();

// Orders by variable, the negative literal first: -1, 1, -2, 2.
bool clause_lit_less_than(int a, int b) {
    const int va = std::abs(a);
    const int vb = std::abs(b);
    return va < vb || (va == vb && a < b);
}

namespace {

void append_literals(zb::static_string_t<2042>& text, const int* begin, const int* end, bool sorted) {
    zb::zb_vector<int> copy;
    if (sorted) {
        copy.assign(begin, end);
        std::sort(copy.begin(), copy.end(), clause_lit_less_than);
        begin = copy.data();
        end = copy.data() + copy.size();
    }
    for (const int* p = begin; p != end; ++p) {
        zb::static_string_t<42> piece;
        piece.combine("%d ", *p);
        text.append(piece.c_str());
    }
}

}  // namespace

const char* raw_clause::to_string(bool sorted) const {
    zb::static_string_t<2042> text;
    text.combine(" [ci=%zd] {size=%zd}: ", static_cast<std::size_t>(id), literals.size());
    append_literals(text, literals.data(), literals.data() + literals.size(), sorted);
    return zb::ssb("%s", text.c_str()).c_str();
}

const char* Clause::to_string(bool sorted) const {
    zb::static_string_t<2042> text;
    if (redundant()) text.combine("glue <%d> redundant", glue);
    zb::static_string_t<42> head;
    head.combine(" [ci=%zd] {size=%d}: ", static_cast<std::size_t>(id), size);
    text.append(head.c_str());
    if (moved()) {
        text.append(" __ (moved)");
    } else {
        append_literals(text, begin(), end(), sorted);
    }
    return zb::ssb("%s", text.c_str()).c_str();
}

Arena::~Arena() {
    ::operator delete(from.start);
    ::operator delete(to.start);
}

void Arena::prepare(std::size_t bytes) {
    ::operator delete(to.start);
    // A request for 0 bytes still gets a block, but `end` equals `start`, so its capacity is zero.
    to.start = static_cast<char*>(::operator new(bytes == 0 ? 8 : bytes));
    to.top = to.start;
    to.end = to.start + bytes;
}

// There is no bounds test: prepare must have been given at least the sum of bytes() over the
// clauses to be copied.
Clause* Arena::copy(const Clause* c) {
    const std::size_t bytes = c->bytes();
    char* place = to.top;
    std::memcpy(place, static_cast<const void*>(c), bytes);
    to.top += bytes;
    return reinterpret_cast<Clause*>(place);
}

// Pointers into the old space dangle after this, so they must be redirected first. Resetting `to`
// keeps the destructor from freeing one block twice.
void Arena::swap() {
    ::operator delete(from.start);
    from = to;
    to = space{};
}

Stats::Stats() : start_time(zb::get_system_time_sec()) {}

void Reap::push(unsigned v) {
    const unsigned b = bucket_of(v, last_deleted);
    buckets[b].push_back(v);
    if (b < min_bucket) min_bucket = b;
    if (b > max_bucket) max_bucket = b;
    ++num_elements;
}

// The heap must not be empty. Bucket 0 holds copies of last_deleted, so its value is known without
// a search.
unsigned Reap::pop() {
    unsigned i = min_bucket;
    while (i < 32 && buckets[i].empty()) ++i;
    min_bucket = i;
    zb::zb_vector<unsigned>& bucket = buckets[i];
    unsigned res;
    if (i == 0) {
        res = last_deleted;
        bucket.pop_back();
    } else {
        res = bucket[0];
        for (unsigned v : bucket) {
            if (v < res) res = v;
        }
        // One copy of the minimum is returned; the rest, duplicates included, are spread again
        // relative to it. They have to land in lower buckets, since this one is being iterated and
        // is then cleared.
        bool taken = false;
        for (unsigned v : bucket) {
            if (!taken && v == res) {
                taken = true;
                continue;
            }
            const unsigned b = bucket_of(v, res);
            buckets[b].push_back(v);
            if (b < min_bucket) min_bucket = b;
        }
        bucket.clear();
        if (max_bucket == i) max_bucket = i - 1;
        last_deleted = res;
        if (min_bucket == i && bucket.empty()) min_bucket = i + 1 > 32 ? 32 : i + 1;
    }
    --num_elements;
    return res;
}

void Reap::clear() {
    for (auto& b : buckets) b.clear();
    num_elements = 0;
    last_deleted = 0;
    // These bounds are the reverse of a filled heap's, so the first push sets the lower one
    // correctly.
    min_bucket = 32;
    max_bucket = 0;
}

}  // namespace cdst
