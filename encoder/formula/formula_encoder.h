#pragma once
// The formula encoder: turns a model written as constraint texts into
// clauses.
//
//   formula_encoder e;
//   e.init_encoder("queens");                       // needs the manager's root
//   e.create_variables("x", {4, 4});                // block x of 16 variables
//   e.add_constraint("bx.or_s([x[i, j] for j in range(0, 4)])", "Foralls: {i: range(0, 4)}");
//   e.generate_cnf();                               // false when a constraint failed
//   auto cnf = e.get_cnf_storage();                 // hard and soft clauses
//   auto names = e.get_var_mapping();               // x[0,0] -> 1, ...
//
// Each constraint gets its own compiler; generate_cnf drives all of them
// through the stages parse, check, foralls, templates, offsets and
// constraints (stages 1-4 and 6 as named tasks on the worker pool when
// their thread count is above 1) and collects the clauses into one
// weighted clause storage. Business variables are numbered from 1 in
// declaration order; each constraint's auxiliary variables take a region
// after them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/zb_vector.h"
#include "core/services/i_param_manager.h"
#include "encoder/formula/compiler/compiler.h"
#include "encoder/formula/encoder_param.h"
#include "encoder/formula/var_dictionary.h"

namespace zb {
class var_mapping;
namespace sat {
class wcnf_storage;
}
}  // namespace zb

namespace zb::enc {

class formula_encoder_impl;

class formula_encoder {
public:
    formula_encoder();

    // Prepares the encoder; false without a manager (no process root) or
    // when the parameters cannot be read.
    bool init_encoder(const std::string& name);

    void set_force_wcnf_mode(bool force);
    std::string get_model_name() const;
    std::shared_ptr<sat::wcnf_storage> get_cnf_storage() const;
    void set_witness(const zb_vector<int>& witness);
    void set_another_witness(const zb_vector<int>& witness);
    // Declares a block; a refused block is reported in the log, and its
    // reason returned (empty when the block was declared).
    std::string create_variables(const std::string& name, const zb_vector<int>& shape);
    std::uint64_t get_business_var_count() const;
    void append_hard_constraint_str_to_file(const std::string& expression, const std::string& foralls);
    void append_soft_constraint_str_to_file(const std::string& expression, const std::string& foralls,
                                            std::uint64_t weight, bool minimize);
    void add_to_file_constraint(const std::string& file, const std::string& expression, const std::string& foralls);
    void add_constraint(const std::string& expression, const std::string& foralls);
    void add_target(const std::string& expression);
    void add_soft_constraint(const std::string& expression, const std::string& foralls, std::uint64_t weight,
                             bool minimize);
    // Runs the stages; false when the encoder is not initialised, a text was
    // refused when added, or any constraint failed.
    bool generate_cnf();
    bool check_another_witness();
    bool run_print(const std::string& file);
    void reset();
    void save_metrics_json(const std::string& file);
    void save_metrics_csv(const std::string& file);
    std::shared_ptr<var_mapping> get_var_mapping() const;

    // Number of constraints that failed in the last generate_cnf.
    std::size_t get_failed_count() const;

private:
    std::shared_ptr<formula_encoder_impl> impl;
};

namespace util {
// Appends the text to the file; false for an empty name or text, or when
// the file cannot be opened or written.
bool append_text_to_file(const std::string& file_name, const std::string& text);
}  // namespace util

}  // namespace zb::enc
