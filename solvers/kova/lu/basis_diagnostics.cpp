// Two steps of the basis refactorisation kept apart: the hand-over of a
// fresh LU to the Forrest-Tomlin factor with its self-check, and the
// diagnostics of a singular basis (log lines and a dump of the basis matrix
// into the log folder).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/services/global_root.h"
#include "core/store/core_params.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/engine_log.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {

constexpr const char* dump_file_name = "singular_basis_dump.txt";

// Largest error of `ours` against the LU's solve over the probed unit vectors.
template <typename OurSolve, typename LuSolve>
double probe_error(u64 n, u64 step, OurSolve ours, LuSolve reference) {
    // Both solves overwrite their argument, so each gets its own copy of the unit vector e_k. The
    // result is the worst ratio over the probed k, taken against the size of the reference
    // solution.
    double worst = 0.0;
    zb::math::vec_t<double> x;
    zb::math::vec_t<double> z;
    for (u64 k = 0; k < n; k += step) {
        x.assign(n, 0.0);
        x.set(k, 1.0);
        z.assign(n, 0.0);
        z.set(k, 1.0);
        ours(x);
        reference(z);
        double z_max = 0.0;
        for (u64 i = 0; i < z.size(); ++i) z_max = std::max(z_max, std::fabs(z.get(i)));
        // Adding 1 keeps the ratio meaningful at both ends: for a large reference solution it is a
        // relative error, for one near zero an absolute error. A difference of 0.002 with z_max =
        // 1 counts as 0.001.
        const double scale = 1.0 + z_max;
        // Should x be longer than z, its entries past the common length stay as they are and count
        // in full as error.
        const u64 common = std::min<u64>(x.size(), z.size());
        for (u64 i = 0; i < common; ++i) x.set(i, x.get(i) - z.get(i));
        double x_max = 0.0;
        for (u64 i = 0; i < x.size(); ++i) x_max = std::max(x_max, std::fabs(x.get(i)));
        worst = std::max(worst, x_max / scale);
    }
    return worst;
}

// Text of one dumped value: "+inf", "-inf", a whole number as an integer,
// anything else with 17 significant digits.
std::string dump_value_text(double value) {
    if (std::isinf(value)) return value > 0 ? "+inf" : "-inf";
    // The range test comes before the cast because converting a double outside the range of long
    // long is undefined. The upper bound is exclusive since 2^63 itself does not fit, while -2^63
    // does. A NaN fails both comparisons and goes on to the digit form.
    if (value >= -0x1p63 && value < 0x1p63) {
        const double whole = std::trunc(value);
        if (std::fabs(value - whole) <= c_zero_tolerance) return zb::ssb("%zd", static_cast<long long>(whole)).c_str();
    }
    std::string text = zb::ssb("%.17g", value).c_str();
    if (text.size() > 42) text.resize(42);
    return text;
}

// The folder of the log file, else the configured log folder; empty when
// neither is known.
std::string log_folder() {
    global_root* root = global_root::s_instance;
    if (root == nullptr) return {};
    if (logs::i_log_manager* log = root->log_manager(); log != nullptr) {
        const std::string& name = log->get_log_file_name();
        if (!name.empty()) {
            const std::string folder = std::filesystem::path(name).parent_path().string();
            // A log file named without a folder has an empty parent path. It becomes "." because
            // the caller takes an empty result to mean that no folder is known, and then writes no
            // dump.
            return folder.empty() ? std::string(".") : folder;
        }
    }
    if (store::i_param_manager* params = root->param_manager(); params != nullptr)
        return params->get_string(core_param::log_file_folder);
    return {};
}

}  // namespace

// Copies the fresh LU into m_fts_record in pivot order, builds the Forrest-Tomlin factor from it
// and compares its solves with those of the LU. refactorization calls it after a successful LU
// when the update rule is forrest_tomlin, and passes a false on to its own caller. As long as no
// update has followed, ftran and btran still answer from the LU, so a bad hand-over would first
// show after the next update; the check finds it here.
bool BasisRepresentation::build_fts_from_lu() {
    const lu_fact_data& data = lu.factor_data;
    const u64 n = data.get_rows();
    // The record keeps its storage from one build to the next.
    lu_factors& factors = m_fts_record;
    // The triangles are set up anew only when the dimension changed. Otherwise they are emptied,
    // since cells of the previous basis must not mix with the new ones.
    if (n > 0 && (factors.lower.get_rows() != n || factors.lower.get_cols() != n)) {
        factors.lower.init(0, n, n);
        factors.upper.init(0, n, n);
    } else {
        factors.lower.clear();
        factors.upper.clear();
    }
    factors.pivot_rows.assign(n, 0);
    factors.v_rows.assign(n, 0);
    factors.v_cols.assign(n, 0);
    factors.diagonal.assign(n, 0.0);
    // Step i of the elimination pivoted on row_order[i] and col_order[i]. Both row maps start out
    // equal.
    for (u64 i = 0; i < n; ++i) {
        factors.pivot_rows[i] = data.row_order[i];
        factors.v_rows[i] = data.row_order[i];
        factors.v_cols[i] = data.col_order[i];
    }
    // Sorts the LU's cells by the step at which their column was pivoted. In pivot row 2, a cell
    // whose column was pivoted at step 0 goes to lower (2, 0), one pivoted at step 5 to upper (2,
    // 5), and one pivoted at step 2 is the diagonal.
    for (u64 j = 0; j < n; ++j) {
        for (const auto& item : data.row_items(data.stored_row(j))) {
            const u64 k = data.col_position(item.column);
            const double v = data.item_value(item);
            if (k < j)
                factors.lower.load_cell(j, k, v);
            else if (k > j)
                factors.upper.load_cell(j, k, v);
            else
                factors.diagonal[j] = v;
        }
    }
    // The Forrest-Tomlin build reads the record's columns only: no row mesh.
    if (!fts.create_from_lu(std::max<u64>(refactor_period, 1), factors)) {
        ZB_LOG_TO(kova, error, "FTS: create_from_lu failed (rows = %zd).", n);
        return false;
    }

    const bool full = !s_fts_full_check_done;
    // Checking each column costs two solves in both directions per column, so after the first full
    // sweep at most 16 columns are sampled. For n = 100 the step is 7 and k runs 0, 7, ..., 98,
    // which makes 15 probes; below n = 16 the step is 1 and the sample covers all columns.
    const u64 step = full ? 1 : n / 16 + 1;
    const double ftran_error = probe_error(
        n, step, [this](zb::math::vec_t<double>& x) { fts.ftran(x); },
        [this](zb::math::vec_t<double>& z) { lu.ftran(z); });
    const double btran_error = probe_error(
        n, step, [this](zb::math::vec_t<double>& x) { fts.btran(x); },
        [this](zb::math::vec_t<double>& z) { lu.btran(z); });
    // Set before the errors are judged, so a full sweep that fails is not repeated either; later
    // builds are sampled.
    s_fts_full_check_done = true;
    const double worst = std::max(ftran_error, btran_error);
    // An error above 1e-3 rejects the factor. One between 1e-6 and 1e-3 is accepted, with a
    // warning when only a sample was probed.
    if (worst > 1e-3) {
        const char* sweep = full ? ", full sweep" : "";
        ZB_LOG_TO(kova, error, "FTS: factorization self-check failed (ftran rel = %g, btran rel = %g%s); LU->FT mapping mismatch.",
                        ftran_error, btran_error, sweep);
        return false;
    }
    if (full) {
        ZB_LOG_TO(kova, info, "FTS: factorization full self-check passed (ftran rel = %g, btran rel = %g over %zd columns).",
                        ftran_error, btran_error, n);
    } else if (worst > 1e-6) {
        ZB_LOG_TO(kova, warning, "FTS: factorization probe relative error (ftran = %g, btran = %g); numerical drift, continuing.",
                        ftran_error, btran_error);
    }
    return true;
}

// Looks for the cause of a singular basis in three places: a variable listed twice, the columns
// the LU could not pivot, and rows that no basis column touches. It then dumps the whole matrix.
// It reads the heading, the model and the unpivoted columns of the failed LU, so it has to run
// before another factorisation, and it changes none of them.
void BasisRepresentation::run_singular_diagnostics() const {
    const char* function = "refactorization";
    const u64 m = row_count();
    const u64 n = structural_count();
    const u64 length = basis_heading.size();

    // Sorting a copy brings equal variables together; the heading itself must keep its order,
    // because the index is the basis position. For 5, 3, 5, 5 the sorted copy 3, 5, 5, 5 gives two
    // duplicates with 5 as the first.
    index_list sorted(basis_heading.begin(), basis_heading.end());
    std::sort(sorted.begin(), sorted.end());
    u64 duplicates = 0;
    u64 first = 0;
    for (u64 i = 1; i < sorted.size(); ++i) {
        if (sorted[i] != sorted[i - 1]) continue;
        if (duplicates == 0) first = sorted[i];
        ++duplicates;
    }
    if (duplicates > 0)
        kova_log_as(zb::logs::level_type::error, function,
                    "Singular-basis diag: DUPLICATE basis variables: count = %zd, first = %zd  => P3 (basis bookkeeping "
                    "bug).",
                    duplicates, first);
    else
        kova_log_as(zb::logs::level_type::warning, function,
                    "Singular-basis diag: all %zd basis variables are distinct (no duplicates).", length);

    const auto& columns = model->get_constraint_matrix().get_columns();
    for (const u64 p : lu.factor_data.unpivoted_cols) {
        if (p >= length) continue;
        const u64 v = basis_heading[p];
        u64 nonzeros = 0;
        // Variables below n are columns of the model, and n + r is the slack of row r, a single 1
        // in that row. A structural column with a count of 0 makes the basis singular by itself.
        if (v < n) {
            for (const auto& cell : columns[v].cells)
                if (!is_zero_value(cell.value)) ++nonzeros;
        } else if (v < n + m) {
            nonzeros = 1;
        }
        kova_log_as(zb::logs::level_type::warning, function,
                    "Singular-basis diag: dependent pos = %zd; basis var = %zd (%s); A-column nnz = %zd.", p, v,
                    v < n ? "structural" : "slack", nonzeros);
    }

    std::string text = zb::ssb("# singular basis dump: n = %zd (square); format: row col value (0-based)", m).c_str();
    text += '\n';
    u64 written = 0;
    // Counts the dumped entries of each row while the text is built, so that the search for
    // uncovered rows below needs no second pass over the matrix.
    zb::zb_vector<u64> row_entries(m, 0);
    for (u64 c = 0; c < length; ++c) {
        const u64 v = basis_heading[c];
        const auto add = [&](u64 r, double value) {
            text += zb::ssb("%zd %zd %s", r, c, dump_value_text(value)).c_str();
            text += '\n';
            ++written;
            if (r < m) ++row_entries[r];
        };
        if (v < n) {
            for (const auto& cell : columns[v].cells)
                if (!is_zero_value(cell.value)) add(cell.row, cell.value);
        } else if (v < n + m) {
            add(v - n, 1.0);
        }
    }

    bool any_empty = false;
    for (u64 r = 0; r < m; ++r) {
        // A row without entries makes the matrix singular whatever the other rows hold, so it is
        // reported as an error; a basis without such a row gets a warning that points to dependent
        // columns.
        if (row_entries[r] != 0) continue;
        any_empty = true;
        const u64 s = n + r;
        const auto found = std::find(basis_heading.begin(), basis_heading.end(), s);
        const bool in_basis = found != basis_heading.end();
        const u64 q = in_basis ? static_cast<u64>(found - basis_heading.begin()) : 0;
        // The -1 marks a row number past the end of the heading and is printed with the kind
        // "none". The signed type is needed for it, and the test w < 0 must come before the cast
        // back to unsigned.
        const long long w = r < length ? static_cast<long long>(basis_heading[r]) : -1;
        const char* kind = w < 0 ? "none" : (static_cast<u64>(w) < n ? "structural" : "slack");
        kova_log_as(zb::logs::level_type::error, function,
                    "Singular-basis diag: EMPTY basis row %zd (uncovered); its slack var = %zd is %s%zd; var bookkept "
                    "at position %zd = %zd (%s).",
                    r, s, in_basis ? "in basis at pos " : "NOT in basis", q, r, w, kind);
    }
    if (!any_empty)
        kova_log_as(zb::logs::level_type::warning, function,
                    "Singular-basis diag: no empty basis rows (singularity is from a dependent column block, not an "
                    "uncovered row).");

    // The dump goes only into the log folder.
    const std::string folder = log_folder();
    // Without a known folder the path is the bare file name and serves only the error message,
    // because the write below is skipped.
    const std::string path = folder.empty() ? std::string(dump_file_name) : folder + "/" + dump_file_name;
    global_root* root = global_root::s_instance;
    fs::i_file_system* files = root == nullptr ? nullptr : root->file_system();
    if (!folder.empty() && files != nullptr && files->write_str_to_file(path, text))
        kova_log_as(zb::logs::level_type::warning, function,
                    "Singular-basis diag: basis dumped to <%s> (n = %zd, nnz = %zd). Check rank externally "
                    "(numpy/scipy).",
                    path, m, written);
    else
        kova_log_as(zb::logs::level_type::error, function, "Singular-basis diag: failed to write dump file <%s>.",
                    path);
}

}  // namespace zb::kova
