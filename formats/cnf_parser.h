#pragma once
// zb::sat::cnf_parser: the DIMACS CNF/WCNF reader. Every solver component
// makes a fresh one before each run; default construction takes no argument.
// Reading arrives with the model file formats.

#include "formats/input_data.h"

namespace zb::sat {

class cnf_parser : public input_data {
public:
    cnf_parser() = default;
    ~cnf_parser() override = default;
};

}  // namespace zb::sat
