#pragma once
// kis::checker_t: an independent forward checker of the clause database, a
// debugging aid. It keeps its own copy of every clause the solver holds,
// checks each derived clause by reverse unit propagation against that copy
// before storing it, and forgets clauses the solver deletes. Literals are
// checker literals: external literal e becomes 2 * (|e| - 1) + (e < 0).
//
// Every operation works on the current line, filled through begin_line and
// push_external. Stored lines are buckets held by the hash table and by the
// watch lists of their two watched literals. A line stored twice is two
// buckets: removing one copy leaves the other stored and watched.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kis {

struct bucket_t {
    std::uint32_t hash = 0;
    std::vector<std::uint32_t> lits;  // positions 0 and 1 are watched
};

class checker_t {
public:
    explicit checker_t(const std::array<std::uint32_t, 32>& nonces);

    // The current line.
    void begin_line() { imported.clear(); }
    void push_external(int elit);
    const std::vector<std::uint32_t>& line() const { return imported; }

    // Stores the current line without a check.
    void add_line();
    // Checks the current line, then stores it whatever the result; true when implied.
    bool check_and_add_line();
    // True when the current line needs no removal; otherwise removes it and
    // answers whether it was stored.
    bool remove_current_line();
    // True when the current line is redundant or stored.
    bool contains_line();
    // Checks the current line without storing it.
    bool check_line();

    static int export_lit(std::uint32_t lit) {
        const int v = static_cast<int>(lit / 2) + 1;
        return (lit & 1u) ? -v : v;
    }
    static std::uint32_t import_lit(int elit) {
        const std::uint32_t v = static_cast<std::uint32_t>(elit < 0 ? -static_cast<std::int64_t>(elit) : elit) - 1;
        return 2 * v + (elit < 0 ? 1u : 0u);
    }
    std::int8_t value(std::uint32_t lit) const { return lit < values.size() ? values[lit] : 0; }

    bool inconsistent = false;
    bool marked = false;
    std::uint32_t vars = 0;
    std::uint32_t size = 0;
    std::uint32_t hashed = 0;
    std::uint32_t hash_size = 0;
    std::uint64_t added = 0, checked = 0, collisions = 0, decisions = 0, propagations = 0, removed = 0,
                  searches = 0, unchecked = 0;
    // Checks that failed (derived lines that were not implied).
    std::uint64_t failed = 0;

private:
    using bucket_ptr = std::shared_ptr<bucket_t>;

    void resize_checker(std::uint32_t new_vars);
    void sort_line();
    std::uint32_t hash_line() const;
    bool simplify_imported();
    void insert_imported(std::uint32_t hash);
    void assign(std::uint32_t lit);
    bool propagate();
    void undo(std::size_t trail_size);
    bool bucket_redundant();
    bool tautology_or_satisfied();
    using table_t = std::unordered_multimap<std::uint32_t, bucket_ptr>;

    table_t::iterator find_line();
    bool remove_line();
    void unwatch(std::uint32_t lit, const bucket_t* bucket);
    std::string line_text() const;

    table_t table;
    std::vector<std::vector<bucket_ptr>> watches;
    std::vector<std::uint8_t> marks;
    std::vector<std::int8_t> values;
    std::vector<std::uint32_t> imported;
    std::vector<std::uint32_t> trail;
    std::array<std::uint32_t, 32> nonces{};
    std::uint32_t propagated = 0;
};

}  // namespace kis
