#pragma once
// The check every SAT, MaxSAT and pseudo-Boolean answer passes before it is
// given out: the witness must satisfy every hard clause of the model it
// answers (for a weighted model also its soft clauses at or above the weight
// limit, which are hard), or every row of the pseudo-Boolean model it
// answers, with the objective it reports.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/zb_vector.h"

namespace zb::sat {
class cnf_storage;
class wcnf_storage;
}

namespace PBL {
class PBConstraint;
}

namespace zb {

struct opb_forms;

// The first clause the witness leaves false, as a text that names it ("the
// witness does not satisfy clause N", or "... the hard weighted clause N");
// empty when it satisfies them all. `checked` counts the hard clauses checked.
std::string find_broken_clause(const sat::cnf_storage& clauses, const zb_vector<int>& witness, std::uint64_t& checked);

// The weight of the soft clauses the witness falsifies; a falsified clause
// at or above the weight limit is a hard clause and sets `failure`. Whole
// weights are summed exactly in `whole` (`exact` stays true while every
// falsified weight is a whole number and the sum fits in 64 bits); the
// double sum serves fractional weights.
double witness_cost(const sat::wcnf_storage& storage, const zb_vector<int>& witness, std::string& failure,
                    std::uint64_t& whole, bool& exact);

// The difference between the cost of the witness on a weighted model and
// the objective its solver reported (a negative one: none reported), or a
// hard weighted clause it breaks, as a text; empty when they agree.
// `cost_text` is the cost recomputed, as the answer prints it.
std::string find_wrong_cost(const sat::wcnf_storage& weighted, const zb_vector<int>& witness, std::int64_t reported,
                            std::string& cost_text);

// A pseudo-Boolean model as read from its OPB file: its rows in file order
// and its objective, if it has one, over the variables numbered as an answer
// numbers its values (wit::x_number_order): xN is N, or, when the answer
// follows the order in which the file first names its variables, each
// variable's place in that order.
struct pb_rows {
    std::vector<PBL::PBConstraint> rows;
    std::shared_ptr<PBL::PBConstraint> objective;
    // The file's variable names in the order the file first names them, and
    // whether an answer's values follow their x<N> numbers (value N is xN)
    // instead of that order.
    std::vector<std::string> names;
    bool by_x_numbers = false;
};

// Reads the rows of an OPB file in the strict forms and `forms`, those the
// reader that read it for the solver declares it takes; empty when the file
// is no OPB text so read, with the reader's error in `error`.
std::shared_ptr<pb_rows> read_pb_rows(const std::string& file, const opb_forms& forms, std::string& error);

// The first row of `model` the witness breaks, named by its index (from 1,
// in file order) with its sum and the amount by which it misses its bound;
// else, when `objective` holds the reported objective, a difference between
// it and the objective's value at the witness; empty when all hold. A
// variable the witness leaves unset counts as false. `checked` counts the
// rows checked.
std::string find_broken_row(const pb_rows& model, const zb_vector<int>& witness, std::optional<std::int64_t> objective,
                            std::uint64_t& checked);

}  // namespace zb
