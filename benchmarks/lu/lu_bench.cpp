// LU factor benchmarks on bases of the netlib LPs: LINH's HgFactor beside
// KOVA's basis representation, on the same basis of each model.
//
// Basis: a triangular crash (short structural columns first, each pivoting
// on a large entry in a row no earlier column touched) completed by
// logicals; then a quarter of the logicals is replaced by random structural
// columns, and the rank repair of one factorisation brings logicals back
// where those leave the basis singular. Timed per model:
//   build:   factorising the basis;
//   solves:  FTRAN of each of 20 structural columns and BTRAN of 20 unit
//            vectors, sparse right-hand sides as a simplex passes them;
//   updates: 100 column replacements, each with the FTRAN of the entering
//            column (LINH also the BTRAN of the pivot row it needs) and the
//            factor update, from a fresh factor.
// Both run their Forrest-Tomlin update. Model files are read with the
// tree's MPS reader from tests/data/corpus/lp (or $VELMAR_CORPUS_DIR).
//
// The interior point's sparse LU kernel factorises the same basis
// (build/ipt) and a basis of random structural columns only (bump/ipt),
// whose large active submatrix exercises the Markowitz elimination; the
// kernel takes rank-deficient bases out as dependent columns.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/testing/corpus.h"
#include "core/testing/gunzip.h"
#include "formats/mps_parser.h"
#include "model/lp_model.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/linh/ipt/sparselu_kernel.h"
#include "solvers/linh/la/HgFactor.h"

namespace {

using zb::u64;

// Both solve benchmarks take their right-hand sides from the first kSolves entries of entering, so
// this must not exceed kReplacements, the length of that list.
constexpr int kSolves = 20;
constexpr int kReplacements = 100;

// One model: the column-wise matrix, the basis and the replacement sequence.
struct Model {
    std::string name;
    int num_row = 0;
    int num_col = 0;
    // Column j occupies the half-open range start[j] to start[j + 1] of index and value, so start
    // has num_col + 1 entries and an empty column repeats its neighbour's offset.
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    // A value below num_col names a structural column, and num_col + r names the logical of row r.
    // With 50 columns, 53 is the logical of row 3. The LINH, KOVA and interior point benchmarks
    // all use this numbering.
    std::vector<int> basis;
    // Nonempty structural columns outside the repaired basis, in the order they enter. The same
    // column may occur more than once.
    std::vector<int> entering;
    // Distinct structural columns, one per row as long as there are enough of them. A model with
    // fewer columns than rows gets a shorter list.
    std::vector<int> random_basis;
    std::shared_ptr<zb::kova::dual_model> kova_model;
    std::shared_ptr<zb::kova::variables_info> kova_variables;
};

// A root with the file system and the parameters KOVA reads; messages are
// dropped.
class bench_root : public zb::global_root {
public:
    explicit bench_root(const zb::service_table& table) : zb::global_root(table) {}
};

// The statics are built on the first call and never freed, so the services stay alive for every
// later read and benchmark. The root comes last because its table takes pointers to the other two.
void makeRoot() {
    static zb::fs::file_system* files = new zb::fs::file_system();
    static zb::store::param_manager* params = [] {
        auto* p = new zb::store::param_manager();
        p->init();
        zb::core_param::init_map(*p);
        zb::kova::kova_param::init_map(*p);
        p->set_value_from_string(zb::kova::kova_param::update_basis_rule, "forrest_tomlin");
        // Far above the 100 replacements that one updates run makes.
        p->set_value_from_string(zb::kova::kova_param::basis_refactor_period, "10000");
        return p;
    }();
    static bench_root* root = [] {
        zb::service_table table;
        table.file_system = files;
        table.param_manager = params;
        return new bench_root(table);
    }();
    (void)root;
}

// The process id in the name keeps two runs on the same machine from writing the same scratch
// file.
std::string scratchPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("velmar_lu_bench_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// Unpacks the archive to a scratch file, parses it and copies the cells into the column-wise
// arrays. The model is filled in after the parse has succeeded, so a false return leaves it
// untouched.
bool readModel(const std::string& file, Model& m) {
    const std::string gz = zb::testing::corpus_path("lp/" + file + ".mps.gz");
    const std::string mps = scratchPath(file + ".mps");
    if (!zb::testing::gunzip(gz, mps)) return false;
    zb::kova::mps_parser parser;
    const bool read = parser.parse_file_data(mps);
    // Removed before the result is checked, so a file that fails to parse is not left behind
    // either.
    std::filesystem::remove(mps);
    if (!read) return false;
    const zb::lp::lp_storage& s = *parser.storage;
    m.name = file;
    m.num_row = static_cast<int>(s.get_row_count());
    m.num_col = static_cast<int>(s.get_col_count());
    // Column-wise copy with duplicate cells summed.
    std::vector<std::vector<std::pair<int, double>>> cols(static_cast<size_t>(m.num_col));
    for (const auto& cell : s.get_cells()) {
        // Cells whose row or column lies outside the model's dimensions are dropped here, since
        // they would index past cols or past the row arrays used later.
        if (cell.row >= static_cast<u64>(m.num_row) || cell.col >= static_cast<u64>(m.num_col)) continue;
        cols[cell.col].emplace_back(static_cast<int>(cell.row), cell.value);
    }
    m.start.assign(1, 0);
    for (auto& c : cols) {
        // Sorting by row puts duplicate cells next to each other, which is what the comparison
        // with the previous entry relies on. Cells (3, 1.5) and (3, 2.0) become one entry of 3.5
        // in row 3.
        std::sort(c.begin(), c.end());
        for (size_t k = 0; k < c.size(); k++) {
            if (k > 0 && c[k].first == c[k - 1].first) {
                // The previous cell had the same row and belongs to this column, so the last
                // stored value is the one to add to.
                m.value.back() += c[k].second;
                continue;
            }
            m.index.push_back(c[k].first);
            m.value.push_back(c[k].second);
        }
        m.start.push_back(static_cast<int>(m.index.size()));
    }
    return true;
}

// Builds the basis in stages: the crash, the random replacements and the repair by one LINH build.
// It then draws random_basis and entering. All random draws share one generator, so adding or
// removing a draw in one stage changes every later one.
void makeBasis(Model& m) {
    const int n = m.num_row;
    std::vector<int> order(static_cast<size_t>(m.num_col));
    for (int j = 0; j < m.num_col; j++) order[static_cast<size_t>(j)] = j;
    // A stable sort keeps columns of equal length in index order, so the crash gives the same
    // basis on each run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m.start[static_cast<size_t>(a) + 1] - m.start[static_cast<size_t>(a)] <
               m.start[static_cast<size_t>(b) + 1] - m.start[static_cast<size_t>(b)];
    });
    // Marks every row in which an accepted column has an entry, not just its pivot row. A later
    // pivot row is therefore free of entries from earlier columns, which makes the accepted
    // columns triangular.
    std::vector<char> touched(static_cast<size_t>(n), 0);
    std::vector<int> row_var(static_cast<size_t>(n), -1);
    for (int j : order) {
        const int s = m.start[static_cast<size_t>(j)];
        const int e = m.start[static_cast<size_t>(j) + 1];
        if (s == e) continue;
        double max_abs = 0;
        for (int k = s; k < e; k++) max_abs = std::max(max_abs, std::fabs(m.value[static_cast<size_t>(k)]));
        int pivot_row = -1;
        double best = 0;
        for (int k = s; k < e; k++) {
            const int r = m.index[static_cast<size_t>(k)];
            const double x = std::fabs(m.value[static_cast<size_t>(k)]);
            // The pivot must reach a tenth of the column's largest magnitude. For entries 5, -2
            // and 0.4 the limit is 0.5: if the row of 5 is touched, -2 is taken, and 0.4 never
            // qualifies. Starting best at 0 rules out stored zeros.
            if (!touched[static_cast<size_t>(r)] && x >= 0.1 * max_abs && x > best) {
                best = x;
                pivot_row = r;
            }
        }
        // A column without an eligible row stays out of the crash and leaves its rows unmarked for
        // the columns after it.
        if (pivot_row < 0) continue;
        row_var[static_cast<size_t>(pivot_row)] = j;
        for (int k = s; k < e; k++) touched[static_cast<size_t>(m.index[static_cast<size_t>(k)])] = 1;
    }
    // The fixed seed gives the same basis and replacement sequence on each run, so timings can be
    // compared between runs.
    std::mt19937 rng(1234);
    std::vector<char> basic(static_cast<size_t>(m.num_col), 0);
    for (int r = 0; r < n; r++) {
        int v = row_var[static_cast<size_t>(r)];
        // About one in four rows without a crash column draws a structural one, and a column
        // already placed is refused, which leaves the logical. The result may still be singular at
        // this point.
        if (v < 0 && rng() % 4 == 0) {
            const int j = static_cast<int>(rng() % static_cast<unsigned>(m.num_col));
            if (!basic[static_cast<size_t>(j)]) v = j;
        }
        if (v >= 0) basic[static_cast<size_t>(v)] = 1;
        m.basis.push_back(v >= 0 ? v : m.num_col + r);
    }
    // The rank repair of one build makes the basis nonsingular.
    linh::HgFactor f;
    // The factor works directly on m.basis, so the build's repair changes the model's own basis.
    // The KOVA and interior point benchmarks then start from the repaired basis too.
    f.setup(m.num_col, n, m.start.data(), m.index.data(), m.value.data(), m.basis.data());
    f.build();
    // The repair may have exchanged columns for logicals, so the flags are derived again from the
    // final basis before entering is drawn from the nonbasic columns.
    std::fill(basic.begin(), basic.end(), 0);
    for (int v : m.basis)
        if (v < m.num_col) basic[static_cast<size_t>(v)] = 1;
    std::vector<char> picked(static_cast<size_t>(m.num_col), 0);
    // A column already picked is passed over for the next free one, wrapping at the end: with 10
    // columns, a taken 9 leads to 0. Stopping at num_col picks guarantees that a free column
    // exists for each draw.
    for (int r = 0; r < n && r < m.num_col; r++) {
        int j = static_cast<int>(rng() % static_cast<unsigned>(m.num_col));
        while (picked[static_cast<size_t>(j)]) j = (j + 1) % m.num_col;
        picked[static_cast<size_t>(j)] = 1;
        m.random_basis.push_back(j);
    }
    // This needs at least one nonempty structural column outside the basis to finish. A repeated
    // column that is still basic when it enters again solves to a unit vector, so it replaces
    // itself.
    while (static_cast<int>(m.entering.size()) < kReplacements) {
        const int j = static_cast<int>(rng() % static_cast<unsigned>(m.num_col));
        if (!basic[static_cast<size_t>(j)] && m.start[static_cast<size_t>(j) + 1] > m.start[static_cast<size_t>(j)])
            m.entering.push_back(j);
    }
}

// Feeds the same column-wise arrays to KOVA through a temporary LP. Cells and right-hand sides are
// complete before assign_from, and the variables are initialised from the finished dual model.
// KovaFactor needs both results.
void makeKovaModel(Model& m) {
    zb::lp::lp_model lp;
    lp.init_memory(static_cast<std::size_t>(m.num_row), static_cast<std::size_t>(m.num_col), false);
    for (int j = 0; j < m.num_col; j++)
        for (int k = m.start[static_cast<size_t>(j)]; k < m.start[static_cast<size_t>(j) + 1]; k++)
            lp.load_cell_to_constraint_matrix(static_cast<std::size_t>(m.index[static_cast<size_t>(k)]),
                                              static_cast<std::size_t>(j), m.value[static_cast<size_t>(k)]);
    lp.rebuild_constraint_matrix_mesh();
    for (int r = 0; r < m.num_row; r++) lp.set_right_border(static_cast<std::size_t>(r), 1.0);
    m.kova_model = std::make_shared<zb::kova::dual_model>();
    m.kova_model->assign_from(lp);
    m.kova_variables = std::make_shared<zb::kova::variables_info>();
    m.kova_variables->initialize_bounds(m.kova_model);
    m.kova_variables->initialize_to_default_status();
}

// ------------------------------------------------------------------- LINH

struct LinhFactor {
    // The factor is given this array's address once, in setup, and build reads the basis through
    // it. Contents may change between builds, but the size must not, because a reallocation would
    // leave the factor with a stale pointer.
    std::vector<int> basic;
    linh::HgFactor factor;
    linh::HVector column;
    linh::HVector row;

    explicit LinhFactor(const Model& m) : basic(m.basis) {
        factor.setup(m.num_col, m.num_row, m.start.data(), m.index.data(), m.value.data(), basic.data());
        column.setup(m.num_row);
        row.setup(m.num_row);
    }
    // Restores the model's basis first, since builds and replacements alter basic, and then
    // factorises from scratch.
    void rebuild(const Model& m) {
        basic = m.basis;
        factor.build();
    }
    // Scatters the column into the dense array and lists its rows in index. Entries in rows 2 and
    // 7 give index 2, 7 and count 2. The clear removes the previous solve's result and sets count
    // back to zero.
    void loadColumn(const Model& m, int j) {
        column.clear();
        for (int k = m.start[static_cast<size_t>(j)]; k < m.start[static_cast<size_t>(j) + 1]; k++) {
            const int r = m.index[static_cast<size_t>(k)];
            column.array[static_cast<size_t>(r)] = m.value[static_cast<size_t>(k)];
            column.index[static_cast<size_t>(column.count++)] = r;
        }
    }
};

void linhBuild(benchmark::State& state, const Model* m) {
    LinhFactor f(*m);
    for (auto _ : state) {
        // Resets what the previous build may have changed, so each iteration factorises the same
        // basis. The copy of num_row integers is part of the timing.
        f.basic = m->basis;
        benchmark::DoNotOptimize(f.factor.build());
    }
}

void linhSolves(benchmark::State& state, const Model* m) {
    LinhFactor f(*m);
    f.rebuild(*m);
    double ftran_density = 0.1, btran_density = 0.1;
    for (auto _ : state) {
        for (int k = 0; k < kSolves; k++) {
            f.loadColumn(*m, m->entering[static_cast<size_t>(k)]);
            f.factor.ftranCall(f.column, ftran_density);
            // A running average of the result's fill, passed as the expected density of the next
            // solve. From 0.1, a result with 50 nonzeros in 1000 rows gives 0.095 + 0.0025 =
            // 0.0975. Multiplying by 0.05 first keeps the division in floating point.
            ftran_density = 0.95 * ftran_density + 0.05 * f.column.count / m->num_row;
            f.row.clear();
            // Scatters the unit vectors over the rows: with 1000 rows, k = 1 gives row 919 and k =
            // 2 gives row 838. kovaSolves uses the same formula, so both solve for the same rows.
            const int r = (k * 7919) % m->num_row;
            f.row.array[static_cast<size_t>(r)] = 1.0;
            f.row.index[0] = r;
            f.row.count = 1;
            f.factor.btranCall(f.row, btran_density);
            btran_density = 0.95 * btran_density + 0.05 * f.row.count / m->num_row;
        }
    }
}

void linhUpdates(benchmark::State& state, const Model* m) {
    LinhFactor f(*m);
    for (auto _ : state) {
        state.PauseTiming();
        f.rebuild(*m);
        // Starts afresh in each iteration, so all iterations pass the same density estimates.
        double density = 0.1;
        state.ResumeTiming();
        for (int k = 0; k < kReplacements; k++) {
            f.loadColumn(*m, m->entering[static_cast<size_t>(k)]);
            // Set before the solve on both vectors that are later handed to update; linhSolves,
            // which never updates, leaves it alone.
            f.column.packFlag = true;
            f.factor.ftranCall(f.column, density);
            density = 0.95 * density + 0.05 * f.column.count / m->num_row;
            // The leaving row is the one with the largest magnitude in the solved column. This is
            // no ratio test: it keeps the pivot away from zero, so the basis stays nonsingular
            // after the exchange.
            int row_out = -1;
            double best = 0;
            for (int e = 0; e < f.column.count; e++) {
                const int r = f.column.index[static_cast<size_t>(e)];
                if (std::fabs(f.column.array[static_cast<size_t>(r)]) > best) {
                    best = std::fabs(f.column.array[static_cast<size_t>(r)]);
                    row_out = r;
                }
            }
            if (row_out < 0) continue;
            f.row.clear();
            f.row.array[static_cast<size_t>(row_out)] = 1.0;
            f.row.index[0] = row_out;
            f.row.count = 1;
            f.row.packFlag = true;
            f.factor.btranCall(f.row, 0.1);
            int hint = 0;
            f.factor.update(&f.column, &f.row, &row_out, &hint);
            // Keeps the basis array in step with the updated factor until the next rebuild
            // overwrites it.
            f.basic[static_cast<size_t>(row_out)] = m->entering[static_cast<size_t>(k)];
        }
    }
}

// ------------------------------------------------------- interior point LU

// Factorises the given columns of the model (logicals, numbered after the
// structurals, are unit columns) with the kernel's object interface.
void iptBuild(benchmark::State& state, const Model* m, const std::vector<int>* cols) {
    const int n = static_cast<int>(cols->size());
    std::vector<int> begin, end, index;
    std::vector<double> value;
    for (int v : *cols) {
        // Columns are passed as separate begin and end offsets. A structural column of three
        // entries followed by the logical of row 4 gives begin 0, 3 and end 3, 4, with index[3] =
        // 4.
        begin.push_back(static_cast<int>(index.size()));
        if (v < m->num_col) {
            for (int k = m->start[static_cast<size_t>(v)]; k < m->start[static_cast<size_t>(v) + 1]; k++) {
                index.push_back(m->index[static_cast<size_t>(k)]);
                value.push_back(m->value[static_cast<size_t>(k)]);
            }
        } else {
            index.push_back(v - m->num_col);
            value.push_back(1.0);
        }
        end.push_back(static_cast<int>(index.size()));
    }
    linh::ipt::lu_object obj;
    if (linh::ipt::sparselu_obj_initialize(&obj, n) != linh::ipt::sparselu_ok) {
        state.SkipWithError("kernel object not initialised");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            linh::ipt::sparselu_obj_factorize(&obj, begin.data(), end.data(), index.data(), value.data()));
    // Read before the object is freed, so the counter shows the fill of the last factorisation.
    state.counters["nz_LU"] = obj.real_store[linh::ipt::lu_slot_nz_L] + obj.real_store[linh::ipt::lu_slot_nz_U];
    linh::ipt::sparselu_obj_free(&obj);
}

// ------------------------------------------------------------------- KOVA

struct KovaFactor {
    zb::kova::BasisRepresentation basis;
    zb::math::vec_t<double> x;
    zb::kova::BasisRepresentation::index_list in, out;

    // Shares the model's KOVA objects rather than building its own, so makeKovaModel must have run
    // for this model.
    explicit KovaFactor(Model& m) : x(static_cast<u64>(m.num_row)) {
        basis.init(m.kova_model, m.kova_variables, false);
    }
    // Replaces the whole heading with the model's basis, which undoes the replacements of an
    // earlier updates run, and then refactorises. The logical numbering carries over unchanged.
    bool rebuild(const Model& m) {
        basis.basis_heading.clear();
        for (int v : m.basis) basis.basis_heading.push_back(static_cast<u64>(v));
        basis.update_count = -1;
        return basis.refactorization();
    }
    // x still holds the previous solve's result, so it is zeroed over all rows before the column
    // is scattered into it. That pass over num_row entries falls within the timed part of the
    // solves and updates.
    void loadColumn(const Model& m, int j) {
        for (u64 e : out) x.set(e, 0.0);
        in.clear();
        for (u64 i = 0; i < x.size(); i++) x.set(i, 0.0);
        for (int k = m.start[static_cast<size_t>(j)]; k < m.start[static_cast<size_t>(j) + 1]; k++) {
            x.set(static_cast<u64>(m.index[static_cast<size_t>(k)]), m.value[static_cast<size_t>(k)]);
            in.push_back(static_cast<u64>(m.index[static_cast<size_t>(k)]));
        }
    }
};

void kovaBuild(benchmark::State& state, Model* m) {
    KovaFactor f(*m);
    for (auto _ : state) benchmark::DoNotOptimize(f.rebuild(*m));
}

void kovaSolves(benchmark::State& state, Model* m) {
    KovaFactor f(*m);
    f.rebuild(*m);
    zb::math::vec_t<double> y(static_cast<u64>(m->num_row));
    for (auto _ : state) {
        for (int k = 0; k < kSolves; k++) {
            f.loadColumn(*m, m->entering[static_cast<size_t>(k)]);
            f.basis.ftran_sparse(f.x, f.in, f.out);
            // The BTRAN leaves its result in y, so it must be zero again before the next unit
            // vector is set.
            for (u64 i = 0; i < y.size(); i++) y.set(i, 0.0);
            const u64 r = static_cast<u64>((k * 7919) % m->num_row);
            y.set(r, 1.0);
            // The list still names the rows of the column just solved, while y has its single
            // nonzero in row r.
            f.in.clear();
            f.in.push_back(r);
            f.basis.btran_sparse(y, f.in, f.out);
        }
    }
}

void kovaUpdates(benchmark::State& state, Model* m) {
    KovaFactor f(*m);
    for (auto _ : state) {
        state.PauseTiming();
        f.rebuild(*m);
        state.ResumeTiming();
        for (int k = 0; k < kReplacements; k++) {
            const int q = m->entering[static_cast<size_t>(k)];
            f.loadColumn(*m, q);
            f.basis.ftran_sparse(f.x, f.in, f.out);
            // The size of x is one past the last row and stands for "no row found", as -1 does in
            // linhUpdates.
            u64 row_out = f.x.size();
            double best = 0;
            for (u64 r : f.out) {
                if (std::fabs(f.x.get(r)) > best) {
                    best = std::fabs(f.x.get(r));
                    row_out = r;
                }
            }
            if (row_out == f.x.size()) continue;
            // The update takes the solved column directly from x, so no BTRAN is needed here,
            // unlike in the LINH loop.
            f.basis.update(static_cast<u64>(q), row_out, f.x);
        }
    }
}

// Each name is also the file's stem in the corpus, and main cuts off the seven characters of
// "netlib_" for the benchmark name, so a new entry needs that prefix.
const char* const kModels[] = {"netlib_afiro",    "netlib_adlittle", "netlib_bandm",  "netlib_25fv47",
                               "netlib_degen2",   "netlib_bnl1",     "netlib_czprob", "netlib_d2q06c",
                               "netlib_greenbea", "netlib_80bau3b",  "netlib_dfl001"};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    makeRoot();
    // Registered benchmarks keep raw pointers to the models and run after this loop. Holding each
    // model through a unique_ptr keeps its address fixed while the vector grows.
    static std::vector<std::unique_ptr<Model>> models;
    for (const char* name : kModels) {
        auto m = std::make_unique<Model>();
        // An unreadable model is skipped and the others still run. Models without rows are skipped
        // as well, because the benchmarks take remainders and divide by num_row.
        if (!readModel(name, *m) || m->num_row == 0) {
            std::fprintf(stderr, "skipping %s: not readable\n", name);
            continue;
        }
        makeBasis(*m);
        makeKovaModel(*m);
        Model* p = m.get();
        models.push_back(std::move(m));
        const std::string n = p->name.substr(7);
        benchmark::RegisterBenchmark(("build/linh/" + n).c_str(), linhBuild, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("build/kova/" + n).c_str(), kovaBuild, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("build/ipt/" + n).c_str(), iptBuild, p, &p->basis)->Unit(benchmark::kMicrosecond);
        // With fewer columns than rows, random_basis is shorter than num_row and forms no square
        // matrix: 30 columns and 40 rows would give the kernel dimension 30 but row indices up to
        // 39.
        if (p->num_col >= p->num_row)
            benchmark::RegisterBenchmark(("bump/ipt/" + n).c_str(), iptBuild, p, &p->random_basis)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("solves/linh/" + n).c_str(), linhSolves, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("solves/kova/" + n).c_str(), kovaSolves, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("updates/linh/" + n).c_str(), linhUpdates, p)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("updates/kova/" + n).c_str(), kovaUpdates, p)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
