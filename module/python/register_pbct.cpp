// The submodule pbct: pseudo-Boolean constraints and their clause
// encodings. This file registers the enumerations, the configuration and
// the statistic, then calls the other class groups and sets the version.

#include <pybind11/stl.h>

#include <memory>
#include <string>

#include "encoder/pb/pb2cnf.h"
#include "encoder/pb/sorting.h"
#include "module/python/bindings.h"
#include "module/python/pbct_binding.h"

namespace zb::py_api {

namespace {

// Exposes the encoder choices and settings to Python so that a script can fill one PBConfig object
// and read results from one Statistic object. The enum types are bound first, because the
// configuration's encoder fields hold their values. Most settings are plain attributes, while
// three integer ones go through bounded_setting, which checks each assignment from Python. Both
// classes are held by std::shared_ptr, so native code taking that pointer works on the same object
// as the script and not on a copy.
constexpr const char* c_pbct_version = "1.2.6";

std::string get_pbct_version() { return c_pbct_version; }

// None of these enums calls export_values, so a value is reached through its type, as in
// AMO_Encoder_type.BEST. That matters because BEST occurs in three of the enums, BDD in three and
// BOTH in two; exported into the module, they would compete for one name.
void register_pbct_enums(py::module_& m) {
    py::enum_<BIMANDER_M_IS>(m, "Bimander_m_is")
        .value("N_HALF", BIMANDER_M_IS::N_HALF)
        .value("N_SQRT", BIMANDER_M_IS::N_SQRT)
        .value("FIXED", BIMANDER_M_IS::FIXED);
    py::enum_<PB2CNF_AMO_Encoder>(m, "AMO_Encoder_type")
        .value("BEST", PB2CNF_AMO_Encoder::BEST)
        .value("NESTED", PB2CNF_AMO_Encoder::NESTED)
        .value("BDD", PB2CNF_AMO_Encoder::BDD)
        .value("BIMANDER", PB2CNF_AMO_Encoder::BIMANDER)
        .value("COMMANDER", PB2CNF_AMO_Encoder::COMMANDER)
        .value("KPRODUCT", PB2CNF_AMO_Encoder::KPRODUCT)
        .value("BINARY", PB2CNF_AMO_Encoder::BINARY)
        .value("PAIRWISE", PB2CNF_AMO_Encoder::PAIRWISE);
    py::enum_<PB2CNF_AMK_Encoder>(m, "AMK_Encoder_type")
        .value("BEST", PB2CNF_AMK_Encoder::BEST)
        .value("BDD", PB2CNF_AMK_Encoder::BDD)
        .value("CARD", PB2CNF_AMK_Encoder::CARD);
    py::enum_<PB2CNF_PB_Encoder>(m, "PB_Encoder_type")
        .value("BEST", PB2CNF_PB_Encoder::BEST)
        .value("BDD", PB2CNF_PB_Encoder::BDD)
        .value("SWC", PB2CNF_PB_Encoder::SWC)
        .value("SORTINGNETWORKS", PB2CNF_PB_Encoder::SORTINGNETWORKS)
        .value("ADDER", PB2CNF_PB_Encoder::ADDER)
        .value("BINARY_MERGE", PB2CNF_PB_Encoder::BINARY_MERGE);
    py::enum_<PBTYPE>(m, "PBTYPE")
        .value("DONTCARE", PBTYPE::DONTCARE)
        .value("AMO", PBTYPE::AMO)
        .value("AMK", PBTYPE::AMK)
        .value("PB", PBTYPE::PB);
    // LEQ, GEQ and BOTH are named directly in PBL, while the sorting directions below are named in
    // PBL::Sorting. The two BOTH values belong to different C++ types, and Python does not accept
    // one where the other is expected.
    py::enum_<PBL::Comparator>(m, "Comparator_type")
        .value("LEQ", PBL::LEQ)
        .value("GEQ", PBL::GEQ)
        .value("BOTH", PBL::BOTH);
    py::enum_<PBL::Sorting::Impl_Dir>(m, "Sorting_Impl_Dir")
        .value("INPUT_TO_OUTPUT", PBL::Sorting::INPUT_TO_OUTPUT)
        .value("OUTPUT_TO_INPUT", PBL::Sorting::OUTPUT_TO_INPUT)
        .value("BOTH", PBL::Sorting::BOTH);
}

// A read-write 32-bit setting that the encoders refuse below `least`:
// assigning such a value raises ValueError at once instead of making every
// later encoding with this configuration fail.
template <std::int32_t PBConfigClass::*Field>
void bounded_setting(py::class_<PBConfigClass, std::shared_ptr<PBConfigClass>>& c, const char* name,
                     std::int32_t least) {
    // Built once at registration and copied into the setter, which outlives this call. For
    // k_product_k with a least value of 2 the text reads "k_product_k must be at least 2".
    std::string message = std::string(name) + " must be at least " + std::to_string(least);
    // The getter applies no limit, so it reports whatever the field holds, including a value
    // written by native code. Only assignment from Python passes the check.
    c.def_property(
        name, [](const PBConfigClass& cfg) { return cfg.*Field; },
        [least, message](PBConfigClass& cfg, std::int32_t value) {
            // The limit itself is allowed: with least 2, assigning 2 is stored and assigning 1
            // raises. The throw comes before the write, so a refused value leaves the old setting
            // in place.
            if (value < least) throw py::value_error(message);
            cfg.*Field = value;
        });
}

void register_config(py::module_& m) {
    using C = PBConfigClass;
    // The class object gets a name because bounded_setting needs it as an argument and returns
    // nothing, which is why the chain of definitions is interrupted below and taken up again on c.
    py::class_<C, std::shared_ptr<C>> c(m, "PBConfig");
    c.def(py::init<>())
        .def_readwrite("pb_encoder", &C::pb_encoder)
        .def_readwrite("amk_encoder", &C::amk_encoder)
        .def_readwrite("amo_encoder", &C::amo_encoder)
        .def_readwrite("bimander_m_is", &C::bimander_m_is);
    // Here 1 is the smallest accepted value, so 0 and negative numbers raise; the two k settings
    // below start at 2 and therefore refuse 1 as well.
    bounded_setting<&C::bimander_m>(c, "bimander_m", 1);
    c.def_readwrite("k_product_minimum_lit_count_for_splitting", &C::k_product_minimum_lit_count_for_splitting);
    bounded_setting<&C::k_product_k>(c, "k_product_k", 2);
    bounded_setting<&C::commander_encoding_k>(c, "commander_encoding_k", 2);
    c.def_readwrite("use_formula_cache", &C::use_formula_cache)
        .def_readwrite("print_used_encodings", &C::print_used_encodings)
        .def_readwrite("check_for_dup_literals", &C::check_for_dup_literals)
        .def_readwrite("use_gac_binary_merge", &C::use_gac_binary_merge)
        .def_readwrite("binary_merge_no_support_for_single_bits", &C::binary_merge_no_support_for_single_bits)
        .def_readwrite("use_recursive_bdd_test", &C::use_recursive_bdd_test)
        .def_readwrite("use_real_robdds", &C::use_real_robdds)
        .def_readwrite("use_watch_dog_encoding_in_binary_merger", &C::use_watch_dog_encoding_in_binary_merger)
        .def_readwrite("just_approximate", &C::just_approximate)
        .def_readwrite("debug_value", &C::debug_value)
        .def_readwrite("cmd_line_options", &C::cmd_line_options)
        .def_readwrite("config_name", &C::config_name)
        .def_readwrite("approximate_max_value", &C::approximate_max_value)
        .def_readwrite("max_clauses_per_constraint", &C::max_clauses_per_constraint);

    // The counters are read-only in Python: assigning to one raises AttributeError, so their
    // values come from the native side alone.
    py::class_<statistic, std::shared_ptr<statistic>>(m, "Statistic")
        .def(py::init<>())
        .def_readonly("bdd_gates_encodings", &statistic::bdd_gates_encodings)
        .def_readonly("bdd_clause_encodings", &statistic::bdd_clause_encodings)
        .def_readonly("card_encodings", &statistic::card_encodings)
        .def_readonly("adder_encodings", &statistic::adder_encodings)
        .def_readonly("amo_encodings", &statistic::amo_encodings)
        .def_readonly("clause", &statistic::clause)
        .def_readonly("trivial", &statistic::trivial)
        .def_readonly("amo", &statistic::amo)
        .def_readonly("amk", &statistic::amk)
        .def_readonly("pb", &statistic::pb)
        .def("print_statistic", &statistic::printStatistic)
        .def("print_statistic_relative", &statistic::printStatisticRelative);
}

}  // namespace

void register_pbct_config(py::module_& m) {
    // Enums go first so that pybind11 can write their Python names, not the raw C++ ones, into the
    // signatures generated for the PBConfig attributes.
    register_pbct_enums(m);
    register_config(m);
}

void register_pbct(py::module_& m) {
    register_pbct_config(m);
    // The remaining groups follow the configuration, so signatures there that mention PBConfig,
    // Statistic or an enum find those types already registered.
    register_pbct_databases(m);
    register_pbct_constraints(m);
    // The attribute and get_version both read the same constant, so a version change is made in
    // one place and the two cannot disagree.
    m.attr("__version__") = c_pbct_version;
    m.def("get_version", &get_pbct_version);
}

}  // namespace zb::py_api
