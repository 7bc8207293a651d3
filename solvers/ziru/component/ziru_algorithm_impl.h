#pragma once
// omsat::ziru_algorithm_impl: the MaxSAT component behind its facade. The
// runner drives it: init_memory (a fresh DIMACS reader), init (the search
// algorithm chosen by "ziru.ziru_algorithm_type"), the input (a CNF/WCNF
// storage or a file name), then app_main: formula, setup, search, answer,
// witness and, by setting, the result file "ziru_result.w".
//
// Every failure, bad input included, ends app_main with the status 101 and
// a message; nothing is thrown out of the component.

#include <memory>
#include <string>

#include "app/algorithm_general.h"

namespace omsat {

class MaxSAT;
class MaxSATFormula;

class ziru_algorithm_impl : public zb::algorithm_general {
public:
    ziru_algorithm_impl();
    ~ziru_algorithm_impl() override;

    static const char* get_name() { return "ZIRU"; }

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override { return "Dozi - ZezOVE Vuvedi"; }
    std::string get_lib_version() const override { return "2.0.10"; }
    std::string get_copyright() const override;

    bool create_maxsat_algorithm();
    bool create_maxsat_formula();
    bool parse_input();
    bool save_witness_result(const std::string& file_name);

    const std::shared_ptr<MaxSAT>& get_algorithm() const { return algorithm; }
    const std::shared_ptr<MaxSATFormula>& get_formula() const { return formula; }

private:
    zb::result_status run();

    std::shared_ptr<MaxSAT> algorithm;
    std::shared_ptr<MaxSATFormula> formula;
};

}  // namespace omsat
