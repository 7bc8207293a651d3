#pragma once
// Model files for the reader and writer tests: a text written to a scratch
// file and read with LINH's LP or MPS reader under options that log into a
// capturing log, and a compact text of a model that a table of cases can
// state in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/io/FilereaderLp.h"
#include "solvers/linh/io/FilereaderMps.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {

// The reader results the cases expect.
inline constexpr FilereaderRetcode kOk = FilereaderRetcode::kOk;
inline constexpr FilereaderRetcode kWarning = FilereaderRetcode::kWarning;

inline std::string number(double v) {
    if (v == kHgInf) return "inf";
    if (v == -kHgInf) return "-inf";
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

// "max|min off=<offset>" then per column "name[l,u]:t c=<cost>" (t the
// integrality when present), per row "name[l,u]: col=value ...", and the
// Hessian as full symmetric entries "q(col,col)=value".
inline std::string dump(const HgModel& model) {
    const HgLp& lp = model.lp_;
    std::ostringstream out;
    out << (lp.sense_ == ObjSense::kMaximize ? "max" : "min") << " off=" << number(lp.offset_);
    auto colName = [&](int j) {
        return lp.col_names_.empty() ? "#" + std::to_string(j) : lp.col_names_[static_cast<size_t>(j)];
    };
    for (int j = 0; j < lp.num_col_; j++) {
        const size_t c = static_cast<size_t>(j);
        out << " | " << colName(j) << "[" << number(lp.col_lower_[c]) << "," << number(lp.col_upper_[c]) << "]";
        if (!lp.integrality_.empty()) out << ":" << static_cast<int>(lp.integrality_[c]);
        if (lp.col_cost_[c] != 0) out << " c=" << number(lp.col_cost_[c]);
    }
    std::vector<std::vector<std::pair<int, double>>> rows(static_cast<size_t>(lp.num_row_));
    const HgSparseMatrix& a = lp.a_matrix_;
    for (int j = 0; j < lp.num_col_; j++)
        for (int k = a.start_[static_cast<size_t>(j)]; k < a.start_[static_cast<size_t>(j) + 1]; k++)
            rows[static_cast<size_t>(a.index_[static_cast<size_t>(k)])].emplace_back(j,
                                                                                     a.value_[static_cast<size_t>(k)]);
    for (int i = 0; i < lp.num_row_; i++) {
        const size_t r = static_cast<size_t>(i);
        out << " || " << (lp.row_names_.empty() ? "#" + std::to_string(i) : lp.row_names_[r]) << "["
            << number(lp.row_lower_[r]) << "," << number(lp.row_upper_[r]) << "]:";
        for (const auto& [j, v] : rows[r]) out << " " << colName(j) << "=" << number(v);
    }
    const HgHessian& q = model.hessian_;
    if (q.dim_ > 0) {
        std::map<std::pair<int, int>, double> full;
        for (int j = 0; j < q.dim_; j++)
            for (int k = q.start_[static_cast<size_t>(j)]; k < q.start_[static_cast<size_t>(j) + 1]; k++) {
                const int i = q.index_[static_cast<size_t>(k)];
                const double v = q.value_[static_cast<size_t>(k)];
                full[{i, j}] += v;
                if (q.format_ == HgHessianFormat::kTriangular && i != j) full[{j, i}] += v;
            }
        for (const auto& [ij, v] : full)
            if (v != 0) out << " q(" << colName(ij.first) << "," << colName(ij.second) << ")=" << number(v);
    }
    return out.str();
}

// A scratch folder, log options that capture, and readers of texts.
class model_files {
public:
    model_files() { options.log_options = root.options; }

    std::string path(const std::string& name) const { return folder / name; }

    std::string write(const std::string& name, const std::string& text) const {
        const std::string file = path(name);
        zb::testing::write_bytes(file, text);
        return file;
    }

    // Reads `text` as an LP file (lp true) or an MPS file.
    FilereaderRetcode read(const std::string& text, bool lp, HgModel& model) {
        const std::string file = write(lp ? "model.lp" : "model.mps", text);
        return readFile(file, model);
    }

    FilereaderRetcode readFile(const std::string& file, HgModel& model) {
        model.clear();
        if (file.size() > 3 && file.compare(file.size() - 3, 3, ".lp") == 0) {
            FilereaderLp reader;
            return reader.readModelFromFile(options, file, model);
        }
        FilereaderMps reader;
        return reader.readModelFromFile(options, file, model);
    }

    std::vector<std::string> errors() { return root.log().get_recent_errors(); }
    std::vector<std::string> problems() { return root.log().problems(); }
    bool logged(const std::string& text) { return root.log().contains(text); }

    linh_log_root root;
    HgOptions options;
    zb::testing::temp_dir folder{"velmar_linh_io"};
};

}  // namespace linh::testing
