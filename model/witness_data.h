#pragma once
// zb::wit::witness_data: the answer of one SAT or MaxSAT solver component:
// its outcome, the number of variables, the model as literals (entry i is
// i + 1 when variable i + 1 is true, -(i + 1) when false, 0 when unknown),
// an optional optimum and the names of the input and the algorithm.
//
// A component owns one, resets it before each report, fills the public
// fields and calls print once; the manager hands it to the witness
// interpreter afterwards. Held by std::shared_ptr.
//
// print reports through a line sink (called with one line at a time, no line
// feed) and, when asked, into a witness file named after the log file:
//   <log file without extension>_(<algorithm>)_<input file>[@optim=<n>].wd

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/base/zb_vector.h"

namespace zb::wit {

// Status word of the answer lines: "SATISFIABLE", "OPTIMUM_FOUND", ...,
// "wrong_status" for a value no status has.
const char* get_sat_result_status_name(zb::result_status status);

// N of a variable name x<N> (N > 0, without a leading zero, at most ten
// digits); 0 for any other name.
std::int64_t x_name_number(const std::string& name);

// How an answer to an OPB file numbers its values. `numbers` holds, for
// each variable, its number N when the file names it x<N> (0 for any other
// name) and its index, the place of its first appearance in the file (from
// 0). The result gives, for each N from 1 to the largest, the index of
// x<N>, or -1 for a number the file leaves out: the answer's value N + 1
// is then that of x<N + 1>. It is empty when the values follow the indexes
// instead: a name other than x<N>, a number named twice, none at all, or
// numbers too sparse for the unused ones to be padded.
std::vector<std::int32_t> x_number_order(const std::vector<std::pair<std::int64_t, std::int32_t>>& numbers);

class witness_data {
public:
    using line_sink = std::function<void(const char*)>;

    witness_data() = default;
    virtual ~witness_data() = default;

    // Every field back to its initial value (the flags included).
    void reset_data();

    bool get_log_output() const { return log_output; }
    void set_log_output(bool flag) { log_output = flag; }
    bool get_file_output() const { return file_output; }
    void set_file_output(bool flag) { file_output = flag; }
    bool get_binary_format() const { return binary_format; }
    void set_binary_format(bool flag) { binary_format = flag; }
    zb::result_status get_res_status() const { return res_status; }
    void set_res_status(zb::result_status status) { res_status = status; }
    std::uint64_t get_variable_count() const { return variable_count; }
    std::int64_t get_optimum_value() const { return optimum_value; }
    // True when `optimum_value` holds the answer's objective: an OPB
    // objective may be below zero, so -1 alone does not mean "none".
    bool has_optimum_value() const { return optimum_set || optimum_value >= 0; }
    const zb::zb_vector<int>& get_witness() const { return witness; }
    const std::string& get_input_file_name() const { return input_file_name; }
    const std::string& get_algorithm_name() const { return algorithm_name; }

    // True when the variable count is 0 or there is no literal.
    bool is_empty() const { return variable_count == 0 || witness.empty(); }
    // Appends a literal; the variable count does not change.
    void add_witness_item(int lit) { witness.push_back(lit); }
    // True when there is a literal and entry i is i + 1 or -(i + 1) for all i.
    bool check_witness() const;
    // A witness of a satisfiable formula covers the variables it declares:
    // those after the witness's last one up to `count`, which no clause
    // names, are free and appended as false; the variable count follows.
    void cover_variables(std::uint64_t count);

    // The answer report; true when a witness file was opened.
    bool print(const line_sink& sink);
    // Appends the model lines (at most 100 values each, each line starting
    // with `prefix`) to `text` and, with log output, sends them to `sink`;
    // false, doing nothing, when there is nothing to print.
    bool witness_to_string(std::string& text, const line_sink& sink, const std::string& prefix, bool new_lines);

    // Written directly by the solver components.
    bool log_output = false;
    bool file_output = false;
    bool binary_format = false;
    zb::result_status res_status = zb::result_status::unknown;
    std::uint64_t variable_count = 0;
    std::int64_t optimum_value = -1;
    bool optimum_set = false;  // optimum_value was set, whatever its sign
    zb::zb_vector<int> witness;
    std::string input_file_name;
    std::string algorithm_name;

private:
    // The witness file's path, or "" when the log file name is empty.
    std::string make_file_name() const;
};

}  // namespace zb::wit
