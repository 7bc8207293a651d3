#pragma once
// glcs::glcs_algorithm_impl: the GLCS solver component behind its facade.
// The runner drives it as every component: init_memory (a fresh DIMACS
// reader and a new gs_solver bound to it), init (the solver reads its
// "glcs." parameters), hand-over of a CNF storage or a CNF file name, then
// app_main, which loads the clauses, solves once and leaves the status
// (10, 20, 102, 0, or 101 for an error) and the solver's witness record.

#include <memory>
#include <string>

#include "app/algorithm_general.h"

namespace glcs {

class gs_solver;

class glcs_algorithm_impl : public zb::algorithm_general {
public:
    glcs_algorithm_impl();
    ~glcs_algorithm_impl() override;

    static const char* get_name() { return "GLCS"; }

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override { return "Glcs - simple CDCL SAT Solver"; }
    std::string get_lib_version() const override { return "4.2.1"; }
    std::string get_copyright() const override;

    // Reads the input CNF file into the reader's storage with the shared
    // reader or, when "glcs.univ_cnf_parser_use" is off, the solver's own.
    bool parse_input();
    // Creates the variables and hands every clause of the storage to the
    // solver. An empty clause in the storage makes the formula unsatisfiable.
    bool add_clauses_to_solver(std::shared_ptr<zb::sat::cnf_storage>& storage);

    const std::shared_ptr<gs_solver>& get_solver() const { return m_solver; }

private:
    std::shared_ptr<gs_solver> m_solver;
};

}  // namespace glcs
