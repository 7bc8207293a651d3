// The system's LP text reader and LINH's own LP reader on the same files: a
// quadratic part in square brackets with a sign before it and terms after
// it. Each reader either gives the stated objective (linear part, constant
// and Hessian) or refuses the file; neither reads a file to another model.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "core/testing/service_env.h"
#include "formats/lp_text_parser.h"
#include "model/lp_storage.h"
#include "solvers/linh/io/FilereaderLp.h"
#include "solvers/linh/lp/HgHessian.h"

namespace linh {
namespace {

constexpr const char* kRefused = "refused";

// "off=<constant>" when not zero, then "c(name)=<cost>" for every non-zero
// cost and "q(name,name)=<value>" for every entry of the full symmetric
// Hessian Q of the objective c'x + 1/2 x'Qx, each sorted by name.
std::string objectiveText(double offset, const std::map<std::string, double>& costs,
                          const std::map<std::pair<std::string, std::string>, double>& hessian) {
    std::ostringstream out;
    const char* blank = "";
    if (offset != 0) {
        out << "off=" << offset;
        blank = " ";
    }
    for (const auto& [name, cost] : costs)
        if (cost != 0) {
            out << blank << "c(" << name << ")=" << cost;
            blank = " ";
        }
    for (const auto& [names, value] : hessian)
        if (value != 0) {
            out << blank << "q(" << names.first << "," << names.second << ")=" << value;
            blank = " ";
        }
    return out.str();
}

// The system's reader keeps each product's coefficient once: q x_i^2 on the
// diagonal, q x_i x_j below it, so Q holds 2q on the diagonal and q on both
// sides of it.
std::string systemObjective(zb::testing::service_env& env, const std::string& text) {
    zb::kova::ibm_lp_parser parser;
    if (!parser.parse_file_data(env.file("model.lp", text))) return kRefused;
    const zb::lp::lp_storage& s = *parser.storage;
    std::map<std::string, double> costs;
    for (std::uint64_t j = 0; j < s.get_col_count(); j++) costs[s.get_var_name(j)] = s.get_objective_coef(j);
    std::map<std::pair<std::string, std::string>, double> hessian;
    const auto& columns = s.get_objective_quad().get_columns();
    for (std::uint64_t c = 0; c < columns.size(); c++)
        for (const auto& cell : columns[c].cells) {
            const std::string row = s.get_var_name(cell.row);
            const std::string col = s.get_var_name(c);
            if (cell.row == c) {
                hessian[{row, col}] += 2 * cell.value;
            } else {
                hessian[{row, col}] += cell.value;
                hessian[{col, row}] += cell.value;
            }
        }
    return objectiveText(s.get_objective_offset(), costs, hessian);
}

std::string linhObjective(zb::testing::service_env& env, const std::string& text) {
    HgOptions options;
    options.output_flag = false;
    HgModel model;
    FilereaderLp reader;
    const FilereaderRetcode code = reader.readModelFromFile(options, env.file("model.lp", text), model);
    if (code != FilereaderRetcode::kOk && code != FilereaderRetcode::kWarning) return kRefused;
    const HgLp& lp = model.lp_;
    std::map<std::string, double> costs;
    for (size_t j = 0; j < static_cast<size_t>(lp.num_col_); j++) costs[lp.col_names_[j]] = lp.col_cost_[j];
    std::map<std::pair<std::string, std::string>, double> hessian;
    const HgHessian& q = model.hessian_;
    for (int j = 0; j < q.dim_; j++)
        for (int k = q.start_[static_cast<size_t>(j)]; k < q.start_[static_cast<size_t>(j) + 1]; k++) {
            const std::string row = lp.col_names_[static_cast<size_t>(q.index_[static_cast<size_t>(k)])];
            const std::string col = lp.col_names_[static_cast<size_t>(j)];
            hessian[{row, col}] += q.value_[static_cast<size_t>(k)];
            if (q.format_ == HgHessianFormat::kTriangular && row != col)
                hessian[{col, row}] += q.value_[static_cast<size_t>(k)];
        }
    return objectiveText(lp.offset_, costs, hessian);
}

TEST(lp_readers, sign_before_a_bracket_and_terms_after_it) {
    struct row {
        const char* objective;
        const char* system;  // the objective the system's reader gives, or kRefused
        const char* linh;    // the same for LINH's reader; nullptr: as the system's
        const char* constraint = " c: x + y <= 10";
    };
    const row rows[] = {
        {"x - [ 2 x ^ 2 ] / 2", "c(x)=1 q(x,x)=-2", nullptr},
        {"x -[2 x ^ 2]/2", "c(x)=1 q(x,x)=-2", nullptr},
        {"x + [ 2 x ^ 2 ] / 2", "c(x)=1 q(x,x)=2", nullptr},
        {"[ 2 x ^ 2 ] / 2 + x", "c(x)=1 q(x,x)=2", nullptr},
        {"- [ 2 x ^ 2 ] / 2 + 0 x", "q(x,x)=-2", nullptr},
        {"- [ 2 x ^ 2 - 4 x * y ] / 2 + 3 y - 1.5", "off=-1.5 c(y)=3 q(x,x)=-2 q(x,y)=2 q(y,x)=2", nullptr},
        {"x\n - [ 2 x ^ 2 ]\n / 2 + y", "c(x)=1 c(y)=1 q(x,x)=-2", nullptr},
        // As LINH's writer writes it.
        {"+1 x +3 y + [ -2 x * x +4 x * y  ]/2  -1.5", "off=-1.5 c(x)=1 c(y)=3 q(x,x)=-2 q(x,y)=2 q(y,x)=2", nullptr},
        // Without "/ 2" the system's reader takes the coefficients as written;
        // LINH's format requires it.
        {"2 x - [ x * y + y ^ 2 ]", "c(x)=2 q(x,y)=-1 q(y,x)=-1 q(y,y)=-2", kRefused},
        {"x - [ 3 x ^ 2 ] * 2", "c(x)=1 q(x,x)=-12", kRefused},
        // Two signs combine on both readers, as before a term; a third is
        // refused.
        {"x - - [ 2 x ^ 2 ] / 2", "c(x)=1 q(x,x)=2", nullptr},
        {"x + - [ 2 x ^ 2 ] / 2", "c(x)=1 q(x,x)=-2", nullptr},
        {"x - - - [ 2 x ^ 2 ] / 2", kRefused, kRefused},
        // A coefficient before the bracket would be read as a constant.
        {"x - 2 [ x ^ 2 ] / 2", kRefused, kRefused},
        // The system's format holds one bracketed part; LINH's reader takes
        // several.
        {"x - [ x ^ 2 ] / 2 - [ y ^ 2 ] / 2", kRefused, "c(x)=1 q(x,x)=-1 q(y,y)=-1"},
        // Neither model holds quadratic rows.
        {"x", kRefused, kRefused, " c: x - [ y ^ 2 ] + y <= 4"},
        {"x", kRefused, kRefused, " c: - [ x * y ] <= 4"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.objective);
        zb::testing::service_env env;
        const std::string text =
            std::string("minimize\n obj: ") + r.objective + "\nsubject to\n" + r.constraint + "\nend\n";
        EXPECT_EQ(systemObjective(env, text), r.system) << "system's reader";
        EXPECT_EQ(linhObjective(env, text), r.linh != nullptr ? r.linh : r.system) << "LINH's reader";
    }
}

}  // namespace
}  // namespace linh
