#pragma once
// zb::input_data: the input files of a satisfiability component. It keeps the
// paths and whole texts of the CNF/WCNF file, the solution (witness) file and
// the parameter configuration space (PCS) file, and the parameter regions
// read from the PCS text. It is the base of the DIMACS reader
// zb::sat::cnf_parser, so every SAT component owns one.
//
// Usage: set `cnf_file` / `solution_file`, call the matching loader, then
// parse; `clear_data` gives the texts' memory back once they are read.
// Failures come back as false results with a message in the log (module
// "core"); nothing throws for bad input.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/base/zb_vector.h"

namespace zb {

// The region of one parameter: the values a parameter generator may pick.
class region_unit {
public:
    // Appends the comma-separated integers of `list` to `values`; a run of
    // commas counts as one. False for an empty list or when nothing came out.
    bool fill_region(const std::string& list);

    std::uint32_t param_id = 0;
    std::int64_t default_value = 0;
    std::vector<std::int64_t> values;  // in file order
};

// The regions of a PCS text, in file order.
class region_data {
public:
    void add(region_unit& unit) { units.push_back(unit); }

    std::vector<region_unit> units;
};

class input_data {
public:
    input_data();
    virtual ~input_data();

    // Whole-file loaders into cnf_data / solution_data / pcs_data. An empty
    // file counts as one that cannot be opened.
    bool read_cnf_data_from_file();
    bool read_solution_from_file();
    // Stores `path` as pcs_file first (empties it for an empty path).
    bool read_region_from_file(const std::string& path);

    // Reads lines "name {v1,v2,...} [default]" of pcs_data into `regions`;
    // the key looked up in the parameter store is prefix + name (lines of
    // other names are passed over). True when at least one region was read.
    // A line of a known key that does not follow the form, or whose values
    // or default are not distinct whole numbers within the key's range (a
    // boolean key takes any list), fails the read: `pcs_error` then says
    // why, with the line (and the column of a syntax fault).
    bool parse_pcs_data(const std::string& prefix);

    // Reads the value lines ("v 1 -2 3 0") of solution_data into `signs`:
    // entry |v| becomes +1 or -1. `signs` is sized to `count` first and grows
    // for larger variables, but never beyond what the text can name.
    bool parse_solution_data(std::uint64_t count, zb::zb_vector<std::int8_t>& signs);

    // Empties the three texts and gives their memory back; paths and regions stay.
    void clear_data();

    std::string cnf_file;
    std::string solution_file;
    std::string pcs_file;
    std::string cnf_data;
    std::string solution_data;
    std::string pcs_data;
    std::string pcs_error;  // why the last parse_pcs_data failed on a line, or empty
    std::shared_ptr<region_data> regions;
};

// The outcome word of a solution file ("sat", "UNSATISFIABLE", "optimum",
// ...) as a status, compared without regard to ASCII letter case; unknown for
// any other word.
result_status get_result_status_by_name(const std::string& word);

}  // namespace zb
