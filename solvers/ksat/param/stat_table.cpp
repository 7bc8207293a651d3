/*
 * Holds a fixed descriptor row for each solver statistic and gives constant-time lookup from a
 * statistic id to its row. The rows form a compile-time array, and an id becomes an array index by
 * plain arithmetic, so no map is built or searched at run time. That arithmetic works only while
 * the row order agrees with the numeric ids, which a compile-time walk over the whole table proves
 * before anything can be linked. Lookups then need just one run-time test, that the id belongs to
 * a row at all. No measured values live here, and no relative figure is computed; a row only says
 * which kind applies and against which statistic.
 */
#include "solvers/ksat/param/stat_table.h"

#include <stdexcept>

namespace kis {

// Position matters here, not just content: a row has to stand where its id's number puts it, and
// spelling does not decide that, as subsumption_checks between substitute_ticks and
// substitute_units shows. Kinds that compare with another statistic name it in the reference
// column; per_second, per_variable, percent_of_variables, percent_of_memory and no_relative rows
// put stat_id::common there as a filler. The initialisers are positional, so swapping the two
// short strings of a row, or the two ids, still fits the types. Name, unit and label texts are not
// covered by the check below and need care when a row is copied.
constexpr std::array<stat_row, c_stat_count> stat_table = {{
    {stat_id::common, "common", stat_type::counter, 0, "", relative_kind::percent_of_reference, stat_id::common, "common"},
    {stat_id::allocated_collected, "allocated_collected", stat_type::metric, 2, "%", relative_kind::percent_of_memory, stat_id::common, "resident set"},
    {stat_id::ands_eliminated, "ands_eliminated", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::eliminated, "eliminated"},
    {stat_id::ands_extracted, "ands_extracted", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::gates_extracted, "extracted"},
    {stat_id::arena_enlarged, "arena_enlarged", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::arena_resized, "resize"},
    {stat_id::arena_garbage, "arena_garbage", stat_type::metric, 1, "%", relative_kind::percent_of_memory, stat_id::common, "resident set"},
    {stat_id::arena_resized, "arena_resized", stat_type::metric, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::arena_shrunken, "arena_shrunken", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::arena_resized, "resize"},
    {stat_id::backbone_computations, "backbone_computations", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::backbone_implied, "backbone_implied", stat_type::metric, 1, "", relative_kind::ratio_to_reference, stat_id::backbone_units, "per unit"},
    {stat_id::backbone_probes, "backbone_probes", stat_type::metric, 2, "", relative_kind::per_variable, stat_id::common, "per variable"},
    {stat_id::backbone_propagations, "backbone_propagations", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::backbone_rounds, "backbone_rounds", stat_type::metric, 2, "", relative_kind::ratio_to_reference, stat_id::backbone_computations, "per backbone"},
    {stat_id::backbone_ticks, "backbone_ticks", stat_type::counter, 2, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::backbone_units, "backbone_units", stat_type::statistic, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::best_saved, "best_saved", stat_type::metric, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::chronological, "chronological", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::conflicts, "conflicts"},
    {stat_id::clauses_added, "clauses_added", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_deleted, "clauses_deleted", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_improved, "clauses_improved", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_irredundant, "clauses_irredundant", stat_type::counter, 2, "", relative_kind::no_relative, stat_id::common, ""},
    {stat_id::clauses_kept2, "clauses_kept2", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_kept3, "clauses_kept3", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_learned, "clauses_learned", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::conflicts, "conflicts"},
    {stat_id::clauses_original, "clauses_original", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_promoted1, "clauses_promoted1", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_promoted2, "clauses_promoted2", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_reduced, "clauses_reduced", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::clauses_redundant, "clauses_redundant", stat_type::counter, 2, "", relative_kind::no_relative, stat_id::common, ""},
    {stat_id::compacted, "compacted", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::reductions, "reductions"},
    {stat_id::conflicts, "conflicts", stat_type::counter, 0, "", relative_kind::per_second, stat_id::common, "per second"},
    {stat_id::decisions, "decisions", stat_type::counter, 0, "", relative_kind::ratio_to_reference, stat_id::conflicts, "per conflict"},
    {stat_id::definitions_checked, "definitions_checked", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::eliminate_attempted, "attempts"},
    {stat_id::definits_eliminated, "definits_eliminated", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::eliminated, "eliminated"},
    {stat_id::definits_extracted, "definits_extracted", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::gates_extracted, "extracted"},
    {stat_id::definition_units, "definition_units", stat_type::statistic, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::defragmentations, "defragmentations", stat_type::metric, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::dense_garbage_colls, "dense_garbage_colls", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::garbage_collections, "collections"},
    {stat_id::dense_propagations, "dense_propagations", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::dense_ticks, "dense_ticks", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::duplicated, "duplicated", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
    {stat_id::eliminated, "eliminated", stat_type::counter, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::eliminations, "eliminations", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::eliminate_attempted, "eliminate_attempted", stat_type::statistic, 1, "", relative_kind::per_variable, stat_id::common, "per variable"},
    {stat_id::eliminate_resolutions, "eliminate_resolutions", stat_type::counter, 2, "", relative_kind::per_second, stat_id::common, "per second"},
    {stat_id::eliminate_units, "eliminate_units", stat_type::statistic, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::equivals_eliminated, "equivals_eliminated", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::eliminated, "eliminated"},
    {stat_id::equivals_extracted, "equivals_extracted", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::gates_extracted, "extracted"},
    {stat_id::extensions, "extensions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::searches, "searches"},
    {stat_id::flipped, "flipped", stat_type::statistic, 1, "", relative_kind::ratio_to_reference, stat_id::walks, "per walk"},
    {stat_id::flushed, "flushed", stat_type::metric, 2, "", relative_kind::ratio_to_reference, stat_id::units, "per fixed"},
    {stat_id::focused_decisions, "focused_decisions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::decisions, "decisions"},
    {stat_id::focused_modes, "focused_modes", stat_type::metric, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::focused_propagations, "focused_propagations", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::focused_restarts, "focused_restarts", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::restarts, "restarts"},
    {stat_id::focused_ticks, "focused_ticks", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::forward_checks, "forward_checks", stat_type::counter, 2, "", relative_kind::no_relative, stat_id::common, ""},
    {stat_id::forward_steps, "forward_steps", stat_type::counter, 2, "", relative_kind::ratio_to_reference, stat_id::forward_checks, "per check"},
    {stat_id::forward_strengthened, "forward_strengthened", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::strengthened, "strengthened"},
    {stat_id::forward_subsumed, "forward_subsumed", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::subsumed, "subsumed"},
    {stat_id::forward_subsumptions, "forward_subsumptions", stat_type::metric, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::garbage_collections, "garbage_collections", stat_type::metric, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::gates_checked, "gates_checked", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::eliminate_attempted, "attempts"},
    {stat_id::gates_eliminated, "gates_eliminated", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::eliminated, "eliminated"},
    {stat_id::gates_extracted, "gates_extracted", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::eliminate_attempted, "attempts"},
    {stat_id::if_else_eliminated, "if_else_eliminated", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::eliminated, "eliminated"},
    {stat_id::initial_decisions, "initial_decisions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::decisions, "decisions"},
    {stat_id::kit_conflicts, "kit_conflicts", stat_type::statistic, 1, "", relative_kind::ratio_to_reference, stat_id::kit_solved, "per solved"},
    {stat_id::kit_decisions, "kit_decisions", stat_type::statistic, 1, "", relative_kind::ratio_to_reference, stat_id::kit_solved, "per solved"},
    {stat_id::kit_flip, "kit_flip", stat_type::statistic, 1, "", relative_kind::no_relative, stat_id::common, ""},
    {stat_id::kit_flipped, "kit_flipped", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::kit_flip, "per flip"},
    {stat_id::kit_propagations, "kit_propagations", stat_type::counter, 2, "", relative_kind::ratio_to_reference, stat_id::kit_solved, "per solved"},
    {stat_id::kit_sat, "kit_sat", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::kit_solved, "solved"},
    {stat_id::kit_solved, "kit_solved", stat_type::counter, 2, "", relative_kind::no_relative, stat_id::common, ""},
    {stat_id::kit_ticks, "kit_ticks", stat_type::counter, 2, "", relative_kind::ratio_to_reference, stat_id::kit_propagations, "per prop"},
    {stat_id::kit_unknown, "kit_unknown", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::kit_solved, "solved"},
    {stat_id::kit_unsat, "kit_unsat", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::kit_solved, "solved"},
    {stat_id::learned_units, "learned_units", stat_type::statistic, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::literals_bumped, "literals_bumped", stat_type::metric, 1, "", relative_kind::ratio_to_reference, stat_id::clauses_learned, "per clause"},
    {stat_id::literals_deduced, "literals_deduced", stat_type::metric, 1, "", relative_kind::ratio_to_reference, stat_id::clauses_learned, "per clause"},
    {stat_id::literals_learned, "literals_learned", stat_type::metric, 1, "", relative_kind::ratio_to_reference, stat_id::clauses_learned, "per clause"},
    {stat_id::literals_minimized, "literals_minimized", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::literals_deduced, "deduced"},
    {stat_id::literals_min_shrunken, "literals_min_shrunken", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::literals_shrunken, "shrunken"},
    {stat_id::literals_shrunken, "literals_shrunken", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::literals_deduced, "deduced"},
    {stat_id::moved, "moved", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::reductions, "reductions"},
    {stat_id::on_fly_strengthened, "on_fly_strengthened", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::conflicts, "of conflicts"},
    {stat_id::on_fly_subsumed, "on_fly_subsumed", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::conflicts, "of conflicts"},
    {stat_id::probing_propagations, "probing_propagations", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::probings, "probings", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::probing_ticks, "probing_ticks", stat_type::counter, 2, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::propagations, "propagations", stat_type::counter, 0, "", relative_kind::per_second, stat_id::common, "per second"},
    {stat_id::reductions, "reductions", stat_type::counter, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::rephased, "rephased", stat_type::counter, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::rephased_best, "rephased_best", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::rephased, "rephased"},
    {stat_id::rephased_inverted, "rephased_inverted", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::rephased, "rephased"},
    {stat_id::rephased_original, "rephased_original", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::rephased, "rephased"},
    {stat_id::rephased_walking, "rephased_walking", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::rephased, "rephased"},
    {stat_id::rescaled, "rescaled", stat_type::metric, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::restarts, "restarts", stat_type::counter, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::saved_decisions, "saved_decisions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::decisions, "decisions"},
    {stat_id::searches, "searches", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::search_propagations, "search_propagations", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::search_ticks, "search_ticks", stat_type::counter, 2, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::sparse_garbage_colls, "sparse_garbage_colls", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::garbage_collections, "collections"},
    {stat_id::stable_decisions, "stable_decisions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::decisions, "decisions"},
    {stat_id::stable_modes, "stable_modes", stat_type::metric, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::stable_propagations, "stable_propagations", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::stable_restarts, "stable_restarts", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::restarts, "restarts"},
    {stat_id::stable_ticks, "stable_ticks", stat_type::metric, 2, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::strengthened, "strengthened", stat_type::counter, 1, "%", relative_kind::percent_of_reference, stat_id::subsumption_checks, "checks"},
    {stat_id::substituted, "substituted", stat_type::counter, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::substitute_ticks, "substitute_ticks", stat_type::counter, 2, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::subsumption_checks, "subsumption_checks", stat_type::counter, 2, "", relative_kind::no_relative, stat_id::common, ""},
    {stat_id::substitute_units, "substitute_units", stat_type::statistic, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::substitutions, "substitutions", stat_type::statistic, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::subsumed, "subsumed", stat_type::counter, 1, "%", relative_kind::percent_of_reference, stat_id::subsumption_checks, "checks"},
    {stat_id::sweep, "sweep", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::sweep_completed, "sweep_completed", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::sweep, "sweeps"},
    {stat_id::sweep_equivalences, "sweep_equivalences", stat_type::counter, 2, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::sweep_sat, "sweep_sat", stat_type::statistic, 0, "%", relative_kind::percent_of_reference, stat_id::sweep_solved, "sweep_solved"},
    {stat_id::sweep_solved, "sweep_solved", stat_type::counter, 2, "%", relative_kind::percent_of_reference, stat_id::kit_solved, "kit_solved"},
    {stat_id::sweep_units, "sweep_units", stat_type::counter, 2, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::sweep_unsat, "sweep_unsat", stat_type::statistic, 0, "%", relative_kind::percent_of_reference, stat_id::sweep_solved, "sweep_solved"},
    {stat_id::sweep_variables, "sweep_variables", stat_type::counter, 2, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::switched_modes, "switched_modes", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::target_decisions, "target_decisions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::decisions, "decisions"},
    {stat_id::target_saved, "target_saved", stat_type::metric, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::ticks, "ticks", stat_type::statistic, 2, "", relative_kind::ratio_to_reference, stat_id::propagations, "per prop"},
    {stat_id::units, "units", stat_type::counter, 2, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::variables_activated, "variables_activated", stat_type::counter, 2, "", relative_kind::per_variable, stat_id::common, "per variable"},
    {stat_id::variables_added, "variables_added", stat_type::counter, 2, "", relative_kind::per_variable, stat_id::common, "per variable"},
    {stat_id::variables_removed, "variables_removed", stat_type::counter, 2, "", relative_kind::per_variable, stat_id::common, "variables"},
    {stat_id::vectors_defrags_needed, "vectors_defrags_needed", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::defragmentations, "defrags"},
    {stat_id::vectors_enlarged, "vectors_enlarged", stat_type::metric, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::vivifications, "vivifications", stat_type::counter, 2, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::vivified, "vivified", stat_type::counter, 1, "%", relative_kind::percent_of_reference, stat_id::vivify_checks, "checks"},
    {stat_id::vivify_checks, "vivify_checks", stat_type::counter, 2, "", relative_kind::ratio_to_reference, stat_id::vivifications, "per vivify"},
    {stat_id::vivify_implied, "vivify_implied", stat_type::statistic, 2, "%", relative_kind::percent_of_reference, stat_id::vivified, "vivified"},
    {stat_id::vivify_probes, "vivify_probes", stat_type::statistic, 1, "", relative_kind::ratio_to_reference, stat_id::vivify_checks, "checks"},
    {stat_id::vivify_propagations, "vivify_propagations", stat_type::statistic, 2, "%", relative_kind::percent_of_reference, stat_id::propagations, "propagations"},
    {stat_id::vivify_reused, "vivify_reused", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::vivify_probes, "probes"},
    {stat_id::vivify_strengthened, "vivify_strengthened", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::strengthened, "strengthened"},
    {stat_id::vivify_subsumed, "vivify_subsumed", stat_type::statistic, 1, "%", relative_kind::percent_of_reference, stat_id::subsumed, "subsumed"},
    {stat_id::vivify_ticks, "vivify_ticks", stat_type::statistic, 2, "%", relative_kind::percent_of_reference, stat_id::ticks, "ticks"},
    {stat_id::vivify_units, "vivify_units", stat_type::statistic, 1, "%", relative_kind::percent_of_variables, stat_id::common, "variables"},
    {stat_id::walk_decisions, "walk_decisions", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::walks, "walks"},
    {stat_id::walk_improved, "walk_improved", stat_type::counter, 1, "%", relative_kind::percent_of_reference, stat_id::walks, "walks"},
    {stat_id::walk_previous, "walk_previous", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::walks, "walks"},
    {stat_id::walks, "walks", stat_type::counter, 1, "", relative_kind::reference_per_value, stat_id::conflicts, "interval"},
    {stat_id::walk_steps, "walk_steps", stat_type::counter, 2, "", relative_kind::ratio_to_reference, stat_id::flipped, "per flipped"},
    {stat_id::warmups, "warmups", stat_type::counter, 2, "%", relative_kind::percent_of_reference, stat_id::walks, "walks"},
    {stat_id::weakened, "weakened", stat_type::metric, 1, "%", relative_kind::percent_of_reference, stat_id::clauses_added, "added"},
}};

namespace {

// Flat index from id to row; rows are in ascending id order with one hole.
constexpr std::size_t row_index(std::uint32_t id) { return id < c_stat_hole ? id : id - 1; }

// Proves at compile time the two properties the lookup relies on: each row sits at the index
// computed from its own id, and each reference is itself the id of a row. Duplicates are ruled out
// as a side effect, because one id yields one index and so cannot match two positions. The
// function has to stay constexpr and read nothing but constants, since its result feeds a
// static_assert. Names, types, units and labels are not looked at.
constexpr bool table_in_order() {
    // Walks by index rather than by element because the position is half of what is being
    // compared. The bound comes from the array type, so it is c_stat_count, not the number of rows
    // written out. If fewer rows are written than that, the language fills the tail with
    // value-initialised rows and the array still compiles; a tail row with id 0 is caught here
    // because its index does not match. Too many rows is already an error at the array itself.
    for (std::size_t i = 0; i < stat_table.size(); ++i) {
        // The cast turns the enumerator into the plain unsigned number that is_stat_id and
        // row_index work on. Using the id stored in the row, instead of deriving one from i, is
        // what makes this a real test: the row states who it is, and the next line checks that
        // against where it stands.
        const auto id = static_cast<std::uint32_t>(stat_table[i].id);
        // The id test comes first because row_index gives an answer for the hole too, and that
        // answer belongs to a neighbour. Supposing the hole were 10, row 9 must carry id 9, row 10
        // must carry id 11 and row 11 id 12, since 11 - 1 = 10 and 12 - 1 = 11. Swap rows 3 and 4
        // and the walk stops at i = 3, where id 4 gives index 4. A row left out shifts all later
        // ones and fails at the first of them.
        if (!is_stat_id(id) || row_index(id) != i) return false;
        // Guarantees that the reference of a row can be handed to stat_row_of without causing a
        // throw. Nothing more is promised: a reference may point forward, as ands_eliminated does
        // to the later eliminated, and it may point to its own row, as common and clauses_added
        // do. Code that follows references from row to row therefore needs its own stopping rule,
        // because a chain such as backbone_ticks, ticks, propagations, common would stay on common
        // forever.
        if (!is_stat_id(static_cast<std::uint32_t>(stat_table[i].reference))) return false;
    }
    // Reached only when no row failed either test, so true speaks for the whole table. A false
    // result comes back at the first bad row and does not say which one it was; to find it,
    // compare the row order with the order of the ids, beginning at the most recent edit.
    return true;
}
// Turns a misplaced, repeated or forgotten row into a build error instead of a lookup that quietly
// returns the wrong statistic. Adding a statistic therefore means changing the id, c_stat_count
// and the row together, and moving the hole in the numbering means changing c_stat_hole as well.
// Keep this assertion when editing the table: stat_row_of does not compare the id in the row it
// returns with the id it was asked for.
static_assert(table_in_order(), "rows in ascending id order, every reference a row");

}  // namespace

// Maps the type column of a row to a lower-case word equal to the enumerator's spelling. The
// results are string literals, so the pointer stays valid for the whole run, nothing is allocated
// and the caller must not free it. The function does not throw and does not return null.
const char* stat_type_name(stat_type type) {
    // There is deliberately no room for a default label here: without one, compilers that warn
    // about unhandled enumerators can point to this switch when stat_type gains a value. With a
    // default, a new type would silently get the fallback text.
    switch (type) {
        // Each case returns directly, so there is no fall-through and the order of the cases has
        // no effect. For example, the conflicts row is a counter, ticks is a statistic and moved
        // is a metric, and passing their type fields gives exactly those words.
        case stat_type::counter: return "counter";
        case stat_type::statistic: return "statistic";
        case stat_type::metric: return "metric";
    }
    // Catches a value outside the three enumerators, which a cast from an integer can produce.
    // Without this return, control would run off the end of a non-void function, which is
    // undefined behaviour in C++. Callers get an empty string, so they can print the result
    // without a null check but cannot tell from it which value came in.
    return "";
}

// Finds the row by computing its index, so the cost is the same for each id and does not grow with
// the table. The reference points into the constant table itself: it stays valid for the whole
// run, the caller does not own it, and two calls with the same id give the same object. Since the
// table is constant-initialised, the lookup also works while other static objects are still being
// constructed.
const stat_row& stat_row_of(stat_id id) {
    // Works on the number because an enum object can hold values that have no enumerator, for
    // instance after a cast from stored or parsed input. The unsigned conversion also turns a
    // negative value into a very large one, so a single range of numbers has to be judged.
    const auto raw = static_cast<std::uint32_t>(id);
    // Must run before the index is computed. std::array's operator[] does no bounds check, so an
    // id past the end would read outside the table, and the hole would yield the row of the id
    // just before it: with a hole at 10, both 9 and 10 give index 9. Callers that take ids from
    // outside should expect std::out_of_range; passing one of the named enumerators that has a row
    // does not raise it.
    if (!is_stat_id(raw)) throw std::out_of_range("unordered_map::at: key not found");
    // Relies on the compile-time check for correctness: the index computed here is the same one
    // table_in_order compared with each row's position, so the row found carries the requested id.
    // With a hole at 10 for illustration, id 7 reads row 7 and id 12 reads row 11. Any change to
    // row_index affects both uses at once, which keeps the proof and the lookup in step.
    return stat_table[row_index(raw)];
}

}  // namespace kis
