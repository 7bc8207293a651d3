#pragma once
// Plain records of the KSAT search: literals, clause references, the packed
// clause header in the arena, watches, assignment records and frames.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kis {

using lit_t = std::uint32_t;
using ref_t = std::uint32_t;

inline constexpr lit_t INVALID_LIT = 0xFFFFFFFFu;
inline constexpr ref_t INVALID_REF = 0xFFFFFFFFu;
// Variables from this index on are refused: their literals would not fit
// the 31 bits that watches and ranks leave for them.
inline constexpr std::uint32_t c_max_variables = 1u << 29;

constexpr std::uint32_t lit_idx(lit_t lit) { return lit >> 1; }
constexpr lit_t lit_not(lit_t lit) { return lit ^ 1u; }
constexpr lit_t pos_lit(std::uint32_t idx) { return idx << 1; }

// One entry of the shared watch stack: 6 bytes, the value (a literal or a
// clause reference, all ones for none) then a flag byte, of which the low
// four bits are used. Read and written through memcpy only.
struct watch_unit {
    static constexpr std::uint8_t binary_flag = 0x01;
    static constexpr std::uint8_t redundant_flag = 0x02;
    static constexpr std::uint8_t p_flag = 0x04;
    static constexpr std::uint8_t valid_flag = 0x08;
    static constexpr std::uint8_t flag_bits = 0x0F;

    unsigned char bytes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0};

    static watch_unit make(std::uint32_t value, std::uint8_t flags) {
        // Whole-field stores: later 2- and 4-byte loads of the unit forward from them.
        watch_unit u;
        u.set_value(value);
        const std::uint16_t tail = flags;
        std::memcpy(u.bytes + 4, &tail, sizeof tail);
        return u;
    }
    std::uint32_t value() const {
        std::uint32_t v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    void set_value(std::uint32_t v) { std::memcpy(bytes, &v, sizeof v); }
    std::uint8_t flags() const { return static_cast<std::uint8_t>(bytes[4] & flag_bits); }
    // Assigns the four flag bits; the high nibble stays.
    void set_flags(std::uint8_t f) {
        bytes[4] = static_cast<std::uint8_t>((bytes[4] & ~flag_bits) | (f & flag_bits));
    }
    bool binary() const { return (bytes[4] & binary_flag) != 0; }
    bool redundant() const { return (bytes[4] & redundant_flag) != 0; }
    bool valid() const { return (bytes[4] & valid_flag) != 0; }
    bool is_free() const { return !valid() || value() == 0xFFFFFFFFu; }
    bool operator==(const watch_unit& o) const { return value() == o.value() && flags() == o.flags(); }
    // "%d (brpv)" with "-" for clear bits and "^" for a clear valid bit.
    std::string to_string() const;
};
static_assert(sizeof(watch_unit) == 6);
inline const watch_unit c_invalid_unit{};

// One literal's region of the watch stack.
struct watch_block {
    std::uint64_t begin = 0;
    std::uint64_t size = 0;
    std::uint64_t capacity = 0;
    std::string to_string() const;
    bool inc_size();
    bool dec_size();
    // begin + i, or 0 (the reserved index) with an error for i >= size.
    std::uint64_t get_index(std::uint64_t i) const;
};

// The stack of all watch blocks; index 0 is reserved.
struct watch_store {
    std::vector<watch_unit> stack_data;
    std::uint64_t usable = 0;  // free units outside index 0
    watch_store() {
        stack_data.reserve(4096);
        stack_data.push_back(c_invalid_unit);
    }
    watch_unit& get(std::uint64_t i);
    const watch_unit& get(std::uint64_t i) const;
    void set(std::uint64_t i, const watch_unit& unit);
};

// One word of the clause arena: 16 bytes, zero when created.
struct alignas(16) dsize_t {
    std::uint64_t half[2];
};
inline constexpr std::uint32_t c_word_bytes = 16;
// The arena's capacity never exceeds 2^LD_MAX_ARENA words.
inline constexpr unsigned LD_MAX_ARENA = 31;

// Packed clause record in the arena, each field directly behind the previous
// one from the start of the clause's first word: 32 reserved bits, the glue
// (32 bits), the flag byte, the use mark (8 bits), the position where the
// search for a replacement watch resumes (32 bits), the size (32 bits) and
// the literals (32 bits each). The literals are therefore not 4-byte aligned:
// fields are read and written through memcpy in the solver's accessors only.
// A reference is the index of the clause's first word.
namespace clause_header {
inline constexpr std::uint32_t off_glue = 4;
inline constexpr std::uint32_t off_flags = 8;
inline constexpr std::uint32_t off_used = 9;
inline constexpr std::uint32_t off_searched = 10;
inline constexpr std::uint32_t off_size = 14;
inline constexpr std::uint32_t c_bytes = 18;
// Bits of the flag byte.
inline constexpr std::uint8_t garbage = 0x01;
inline constexpr std::uint8_t keep = 0x02;
inline constexpr std::uint8_t reason = 0x04;
inline constexpr std::uint8_t redundant = 0x08;
inline constexpr std::uint8_t shrunken = 0x10;
inline constexpr std::uint8_t subsume = 0x20;
inline constexpr std::uint8_t swept = 0x40;
inline constexpr std::uint8_t vivify = 0x80;
}  // namespace clause_header

// Words taken by a clause of `size` literals.
constexpr std::uint64_t clause_words(std::uint64_t size) {
    return (clause_header::c_bytes + 4 * size + c_word_bytes - 1) / c_word_bytes;
}

// The record of an assigned variable.
struct assigned_t {
    std::uint32_t level = 0;
    std::uint32_t trail = 0;
    ref_t reason = INVALID_REF;  // binary: the other literal
    bool binary = false;
    bool analyzed = false;
    bool poisoned = false;
    bool removable = false;
    bool shrinkable = false;
};

// One decision level: its decision literal and the trail position it starts at.
struct frame_t {
    lit_t decision;
    std::uint32_t trail;
};

// The entry of an external variable in the import table, one word: bits
// 0-29 the internal literal of the positive external literal (for an
// eliminated variable the position of its value in the eliminated values),
// bit 30 imported, bit 31 eliminated. Zero: no internal variable.
struct import_t {
    static constexpr std::uint32_t lit_mask = (1u << 30) - 1;
    static constexpr std::uint32_t imported_bit = 1u << 30;
    static constexpr std::uint32_t eliminated_bit = 1u << 31;
    std::uint32_t word = 0;
    lit_t lit() const { return word & lit_mask; }
    bool imported() const { return (word & imported_bit) != 0; }
    bool eliminated() const { return (word & eliminated_bit) != 0; }
    // Sets the literal field, keeping both flag bits.
    void set_lit(lit_t lit) { word = (word & ~lit_mask) | (lit & lit_mask); }
};

// The state byte of a variable.
namespace var_flag {
inline constexpr std::uint8_t active = 0x01;
inline constexpr std::uint8_t backbone0 = 0x02;
inline constexpr std::uint8_t backbone1 = 0x04;
inline constexpr std::uint8_t eliminate = 0x08;
inline constexpr std::uint8_t eliminated = 0x10;
inline constexpr std::uint8_t fixed = 0x20;
inline constexpr std::uint8_t subsume = 0x40;
inline constexpr std::uint8_t sweep = 0x80;
}  // namespace var_flag

struct smooth_data {
    double value = 0.0;
    double raw = 0.0;
    double alpha = 0.0;
    double beta = 0.0;
    double decay_power = 1.0;
    std::uint64_t updates = 0;
};

enum class smooth_id : std::uint8_t { fast_glue = 0, slow_glue = 1, level = 2, size = 3, trail = 4, decision_rate = 5 };

struct averages_data {
    bool initialized = false;
    std::uint64_t last_decisions = 0;
    smooth_data smoothers[6];
    smooth_data& operator[](smooth_id id) { return smoothers[static_cast<int>(id)]; }
};

struct reluctant_t {
    bool limited = false;
    bool triggered = false;
    std::uint64_t period = 0;
    std::uint64_t remaining = 0;
    std::uint64_t luby_u = 1;
    std::uint64_t luby_v = 1;
    std::uint64_t cap = 0;

    void ksat_enable_reluctant(std::uint64_t p, std::uint64_t c) {
        limited = c != 0;
        triggered = false;
        period = p;
        remaining = p;
        luby_u = luby_v = 1;
        cap = c;
    }
    void ksat_disable_reluctant() { period = 0; }
    void ksat_tick_reluctant() {
        if (period == 0 || triggered) return;
        if (--remaining != 0) return;
        if ((luby_u & (~luby_u + 1)) == luby_v) {
            ++luby_u;
            luby_v = 1;
        } else {
            luby_v *= 2;
        }
        std::uint64_t interval = luby_v * period;
        if (limited && interval > cap) {
            luby_u = luby_v = 1;
            interval = period;
        }
        triggered = true;
        remaining = interval;
    }
};

// Configuration modes of an instance.
enum class config_mode : std::uint8_t { none = 0, default_mode = 1, basic = 2, plain = 3, sat = 4, unsat = 5, user = 6 };

// "none" 0 ... "user" 6; empty and unknown texts warn and give none.
config_mode parse_configuration_mode(const std::string& text);
const char* configuration_mode_name(std::uint8_t mode);
// n * (log10(n + 9))^k: the growth of the scheduled intervals.
double ksat_nlogpown(std::uint64_t n, int k);

}  // namespace kis
