#pragma once
// Shared steps of the MaxSAT search algorithms built on the GLCS unit: the
// global timer every algorithm restarts at init, the refusal of a missing
// GLCS solver, the answer a stopped SAT call leaves, and the cut of the best
// model to the input's variables.

#include "solvers/ziru/base/maxsat.h"

namespace omsat {

// Creates the dispatcher's "global_timer" (or resets the one an earlier run
// left) with the limit of "ziru.global_time_limit"; setup_formula starts it.
void init_global_timer(MaxSAT& m);

// Logs "rebuild solver: Invalid solver (cdst_solver = %s)".
void log_invalid_solver(const MaxSAT& m);

// Refuses a search: logs `text` (a format taking `value`, or none) and then
// "s UNKNOWN", both as errors of `function`, and returns the error status.
zb::result_status refuse_search(const char* function, const char* text, int value);

// A SAT call that answered neither 10 nor 20 ends the search: an error with
// 101, a time-out or stop with 10 when a model is stored, else 102.
zb::result_status stopped_search_status(const MaxSAT& m, zb::result_status answer);

// The best model covers the input's variables only.
void cut_model_to_input(MaxSAT& m);

// Gives every soft clause a fresh relaxation literal, which is also its
// assumption, and lists those literals in `relax`, in soft-clause order.
void relax_every_soft(MaxSAT& m, zb::zb_vector<glcs::Lit>& relax);

// The GLCS unit gets the formula's variables, hard clauses and constraints
// (PB by the generalized totalizer, cardinality by the modulo totalizer,
// at-most-one by the ladder). False (build error set on the solver) when a
// constraint cannot be encoded.
bool load_hard_part(MaxSAT& m, bool change_pb_sign);
// The two halves of load_hard_part: variables and hard clauses; constraints.
void load_hard_clauses(MaxSAT& m);
// Every soft clause, extended by its relaxation literals, into the GLCS unit.
void load_relaxed_soft_clauses(MaxSAT& m);
bool encode_constraints(MaxSAT& m, bool change_pb_sign);

// A soft clause whose first literal repeats an earlier one's (the unweighted
// formula keeps duplicate units apart) becomes the unit of a fresh literal p
// with the hard clause (¬p ∨ clause), so every soft clause is named by a
// literal of its own. The optimum is unchanged: p is free to follow the clause.
void distinct_soft_literals(MaxSATFormula& f);

}  // namespace omsat
