#pragma once
// kis::stat_id and the table of the 152 statistics of a KSAT solver: name,
// kind, verbosity level, unit, how the relative figure is computed, the
// statistic it refers to and the label printed behind it. Id 66 names no
// statistic.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kis {

enum class stat_id : std::uint32_t {
    common = 0,
    allocated_collected = 1,
    ands_eliminated = 2,
    ands_extracted = 3,
    arena_enlarged = 4,
    arena_garbage = 5,
    arena_resized = 6,
    arena_shrunken = 7,
    backbone_computations = 8,
    backbone_implied = 9,
    backbone_probes = 10,
    backbone_propagations = 11,
    backbone_rounds = 12,
    backbone_ticks = 13,
    backbone_units = 14,
    best_saved = 15,
    chronological = 16,
    clauses_added = 17,
    clauses_deleted = 18,
    clauses_improved = 19,
    clauses_irredundant = 20,
    clauses_kept2 = 21,
    clauses_kept3 = 22,
    clauses_learned = 23,
    clauses_original = 24,
    clauses_promoted1 = 25,
    clauses_promoted2 = 26,
    clauses_reduced = 27,
    clauses_redundant = 28,
    compacted = 29,
    conflicts = 30,
    decisions = 31,
    definitions_checked = 32,
    definits_eliminated = 33,
    definits_extracted = 34,
    definition_units = 35,
    defragmentations = 36,
    dense_garbage_colls = 37,
    dense_propagations = 38,
    dense_ticks = 39,
    duplicated = 40,
    eliminated = 41,
    eliminations = 42,
    eliminate_attempted = 43,
    eliminate_resolutions = 44,
    eliminate_units = 45,
    equivals_eliminated = 46,
    equivals_extracted = 47,
    extensions = 48,
    flipped = 49,
    flushed = 50,
    focused_decisions = 51,
    focused_modes = 52,
    focused_propagations = 53,
    focused_restarts = 54,
    focused_ticks = 55,
    forward_checks = 56,
    forward_steps = 57,
    forward_strengthened = 58,
    forward_subsumed = 59,
    forward_subsumptions = 60,
    garbage_collections = 61,
    gates_checked = 62,
    gates_eliminated = 63,
    gates_extracted = 64,
    if_else_eliminated = 65,
    initial_decisions = 67,
    kit_conflicts = 68,
    kit_decisions = 69,
    kit_flip = 70,
    kit_flipped = 71,
    kit_propagations = 72,
    kit_sat = 73,
    kit_solved = 74,
    kit_ticks = 75,
    kit_unknown = 76,
    kit_unsat = 77,
    learned_units = 78,
    literals_bumped = 79,
    literals_deduced = 80,
    literals_learned = 81,
    literals_minimized = 82,
    literals_min_shrunken = 83,
    literals_shrunken = 84,
    moved = 85,
    on_fly_strengthened = 86,
    on_fly_subsumed = 87,
    probing_propagations = 88,
    probings = 89,
    probing_ticks = 90,
    propagations = 91,
    reductions = 92,
    rephased = 93,
    rephased_best = 94,
    rephased_inverted = 95,
    rephased_original = 96,
    rephased_walking = 97,
    rescaled = 98,
    restarts = 99,
    saved_decisions = 100,
    searches = 101,
    search_propagations = 102,
    search_ticks = 103,
    sparse_garbage_colls = 104,
    stable_decisions = 105,
    stable_modes = 106,
    stable_propagations = 107,
    stable_restarts = 108,
    stable_ticks = 109,
    strengthened = 110,
    substituted = 111,
    substitute_ticks = 112,
    subsumption_checks = 113,
    substitute_units = 114,
    substitutions = 115,
    subsumed = 116,
    sweep = 117,
    sweep_completed = 118,
    sweep_equivalences = 119,
    sweep_sat = 120,
    sweep_solved = 121,
    sweep_units = 122,
    sweep_unsat = 123,
    sweep_variables = 124,
    switched_modes = 125,
    target_decisions = 126,
    target_saved = 127,
    ticks = 128,
    units = 129,
    variables_activated = 130,
    variables_added = 131,
    variables_removed = 132,
    vectors_defrags_needed = 133,
    vectors_enlarged = 134,
    vivifications = 135,
    vivified = 136,
    vivify_checks = 137,
    vivify_implied = 138,
    vivify_probes = 139,
    vivify_propagations = 140,
    vivify_reused = 141,
    vivify_strengthened = 142,
    vivify_subsumed = 143,
    vivify_ticks = 144,
    vivify_units = 145,
    walk_decisions = 146,
    walk_improved = 147,
    walk_previous = 148,
    walks = 149,
    walk_steps = 150,
    warmups = 151,
    weakened = 152,
};

// Kinds of statistics, switched on and off for the report one by one.
enum class stat_type : std::uint8_t { counter = 0, statistic = 1, metric = 2 };

// How the relative figure of a row is computed (a zero divisor gives 0).
enum class relative_kind : std::uint8_t {
    percent_of_reference,  // value * 100 / reference value
    ratio_to_reference,    // value / reference value
    reference_per_value,   // reference value / value
    percent_of_variables,  // value * 100 / variables
    per_variable,          // value / variables
    per_second,            // value / seconds since the application started
    percent_of_memory,     // value * 100 / peak resident size
    no_relative,           // always 0
    percent_of_base,       // value * 100 / a given base (rows that are not stored)
};

struct stat_row {
    stat_id id;
    const char* name;
    stat_type type;
    std::uint32_t level;  // least verbosity that prints the row in a partial report
    const char* unit;     // "%" or empty
    relative_kind relative;
    stat_id reference;
    const char* label;
};

inline constexpr std::size_t c_stat_count = 152;
inline constexpr std::size_t c_stat_slots = 153;  // ids 0 to 152
inline constexpr std::uint32_t c_stat_hole = 66;  // the one id without a row

extern const std::array<stat_row, c_stat_count> stat_table;

constexpr bool is_stat_id(std::uint32_t id) { return id < c_stat_slots && id != c_stat_hole; }

// "counter", "statistic", "metric", or empty for another value.
const char* stat_type_name(stat_type type);

// The row of `id`; throws std::out_of_range for an id without a row.
const stat_row& stat_row_of(stat_id id);

}  // namespace kis
