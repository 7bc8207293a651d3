#pragma once
// Record types of the CDST core: clauses with their literals inline, watches,
// per-variable records, the two-space clause arena and the literal list that
// carries an id. Literals are non-zero ints (DIMACS style); per-literal tables
// are indexed by 2 * variable + (1 for a negative literal).

#include <cstddef>
#include <cstdint>
#include <new>

#include "core/base/zb_vector.h"

namespace cdst {

// A clause id and its literals; the scratch literal lists of the core and
// the external layer.
struct raw_clause {
    unsigned id = 0;
    zb::zb_vector<int> literals;

    // " [ci=<id>] {size=<n>}: l1 l2 ... " in the ssb ring (sorted by variable
    // when asked, the negative literal first).
    const char* to_string(bool sorted) const;
};

// The result of cube generation: a status (0 undecided, else a result status
// value) and the cubes, each a list of literals.
struct CubesWithStatus {
    std::uint8_t status = 0;
    zb::zb_vector<raw_clause> cubes;
};

// A variable and its number of occurrences; ordered by falling count, then
// by rising variable.
struct literal_occ {
    int lit = 0;
    std::uint32_t count = 0;
    bool operator<(const literal_occ& other) const;
};

// True when a cube holds no literal 0, no literal twice and no literal
// together with its negation.
bool non_tautological_cube(const raw_clause& cube);

// Literal order of the sorted text forms: by variable, negative first.
bool clause_lit_less_than(int a, int b);

// The clause header, followed in the same allocation by `size` literals.
struct alignas(8) Clause {
    enum flag : std::uint16_t {
        f_conditioned = 1u << 0,
        f_covered = 1u << 1,
        f_enqueued = 1u << 2,
        f_transred_checked = 1u << 3,
        f_garbage = 1u << 4,
        f_gate = 1u << 5,
        f_hyper = 1u << 6,
        f_keep = 1u << 8,
        f_moved = 1u << 9,
        f_reason = 1u << 10,
        f_redundant = 1u << 11,
        f_instantiated = 1u << 12,
        f_subsume = 1u << 13,
        f_vivified = 1u << 14,
        f_vivify = 1u << 15,
    };

    unsigned id = 0;
    std::uint16_t flags = 0;
    std::uint8_t used = 0;
    std::uint8_t spare = 0;
    int glue = 0;
    int size = 0;
    int pos = 2;
    int spare2 = 0;

    int* lits() { return reinterpret_cast<int*>(this + 1); }
    const int* lits() const { return reinterpret_cast<const int*>(this + 1); }
    int* begin() { return lits(); }
    int* end() { return lits() + size; }
    const int* begin() const { return lits(); }
    const int* end() const { return lits() + size; }
    int& operator[](int i) { return lits()[i]; }
    int operator[](int i) const { return lits()[i]; }

    bool has(flag f) const { return (flags & f) != 0; }
    void set(flag f) { flags = static_cast<std::uint16_t>(flags | f); }
    void clear(flag f) { flags = static_cast<std::uint16_t>(flags & ~f); }
    bool garbage() const { return has(f_garbage); }
    bool redundant() const { return has(f_redundant); }
    bool keep() const { return has(f_keep); }
    bool hyper() const { return has(f_hyper); }
    bool reason() const { return has(f_reason); }
    bool moved() const { return has(f_moved); }
    bool collectable() const { return garbage() && !reason(); }

    // After a copy during collection, the literal space holds the copy.
    Clause* copy() const {
        Clause* c = nullptr;
        __builtin_memcpy(&c, lits(), sizeof c);
        return c;
    }
    void set_copy(Clause* c) { __builtin_memcpy(lits(), &c, sizeof c); }

    // Header plus 4 bytes per literal, rounded up to 8.
    static std::size_t bytes_for(int size) {
        const std::size_t raw = sizeof(Clause) + 4u * static_cast<std::size_t>(size < 2 ? 2 : size);
        return (raw + 7u) & ~static_cast<std::size_t>(7u);
    }
    std::size_t bytes() const { return bytes_for(size); }

    // "glue <g> redundant [ci=..] {size=..}: lits" or " __ (moved)".
    const char* to_string(bool sorted) const;
};

static_assert(sizeof(Clause) == 24, "the literal space must start 8-aligned");

// The reasons of decisions and of not yet explained external implications.
extern Clause s_decision_reason_clause;
extern Clause s_external_reason_clause;

// One binary implication of a subsumption round: the other literal of the
// binary clause and the clause's id.
struct bin_t {
    int other = 0;
    unsigned id = 0;
};

struct Watch {
    Clause* clause = nullptr;
    int blocking_literal = 0;
    int size = 0;
};

struct Var {
    int level = 0;
    int trail = 0;
    Clause* reason = nullptr;
};

struct Link {
    int prev = 0;
    int next = 0;
};

struct Level {
    int decision = 0;
    int trail = 0;
    int seen_count = 0;
    int seen_trail = 2147483647;
};

// One 32-bit word per variable; the top byte is the status.
struct Flags {
    enum bit : std::uint32_t {
        seen = 1u << 0,
        keep = 1u << 1,
        poison = 1u << 2,
        removable = 1u << 3,
        shrinkable = 1u << 4,
        added = 1u << 5,
        elim = 1u << 8,
        subsume = 1u << 9,
        ternary = 1u << 10,
        decompose_pos = 1u << 11,
        decompose_neg = 1u << 12,
        block_pos = 1u << 13,
        block_neg = 1u << 14,
        skip_pos = 1u << 16,
        skip_neg = 1u << 17,
        assumed_pos = 1u << 18,
        assumed_neg = 1u << 19,
        failed_pos = 1u << 20,
        failed_neg = 1u << 21,
    };
    enum status_type : std::uint32_t { unused = 0, active = 1, fixed = 2, eliminated = 3, substituted = 4, pure = 5 };
    static constexpr std::uint32_t initial = elim | subsume | ternary | block_pos | block_neg;

    std::uint32_t word = initial;

    bool has(std::uint32_t b) const { return (word & b) != 0; }
    void set(std::uint32_t b) { word |= b; }
    void clear(std::uint32_t b) { word &= ~b; }
    status_type status() const { return static_cast<status_type>(word >> 24); }
    void set_status(status_type s) { word = (word & 0x00ffffffu) | (static_cast<std::uint32_t>(s) << 24); }
    bool active_var() const { return status() == active; }
    bool fixed_var() const { return status() == fixed; }
};

// Two spaces: clauses are copied into `to` at collection time, then `to`
// becomes `from`. Clauses inside `from` are never freed one by one.
class Arena {
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void prepare(std::size_t bytes);
    Clause* copy(const Clause* c);
    void swap();
    bool contains(const void* p) const {
        const char* q = static_cast<const char*>(p);
        return from.start != nullptr && q >= from.start && q < from.top;
    }

private:
    struct space {
        char* start = nullptr;
        char* top = nullptr;
        char* end = nullptr;
    };
    space from;
    space to;
};

}  // namespace cdst
