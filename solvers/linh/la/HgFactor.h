#pragma once
// HgFactor: the sparse LU factorisation of a simplex basis matrix B, made of
// num_basic columns picked from a column-wise matrix A (structural columns)
// or unit columns (logicals of the rows).
//
// Use: setup (matrix, basic variables, thresholds), build, then FTRAN/BTRAN
// solves and updates after basis changes, then build again. The build takes
// the pivots that need no search first (logicals, unit columns, row and
// column singletons), runs a Markowitz search on count lists for the
// remaining kernel and repairs a singular basis with logicals. Solves pick a
// hyper-sparse form (depth-first reach) for sparse results. Updates are
// Forrest-Tomlin by default (U edited in place, spare slots in its row copy),
// or one of three product forms chosen at setup. A build records its pivot
// sequence, which a later build can replay without search (rebuild), and the
// whole factor can be saved and restored (getInvert / setInvert).
//
// Basis positions equal pivot rows after a build: basic_index is permuted so
// that position r holds the variable pivoted in row r.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgSparseMatrix;

// How a build took a pivot; replayed by HgFactor::rebuild.
enum class FactorPivotType : int8_t {
    kLogical = 0,
    kUnit = 1,
    kRowSingleton = 2,
    kColumnSingleton = 3,
    kKernel = 4,
};

// The update method fixed at setup.
enum FactorUpdateMethod : int {
    kUpdateMethodFt = 1,
    kUpdateMethodPf = 2,
    kUpdateMethodMpf = 3,
    kUpdateMethodApf = 4,
};

// Factor clock ids: the phases of build and solves timed on an HgTimerClock.
enum FactorClock : int {
    FactorInvert = 0,
    FactorInvertSimple,
    FactorInvertKernel,
    FactorInvertDeficient,
    FactorInvertFinish,
    FactorFtran,
    FactorFtranLower,
    FactorFtranLowerAPF,
    FactorFtranLowerDse,
    FactorFtranLowerSps,
    FactorFtranLowerHyper,
    FactorFtranUpper,
    FactorFtranUpperFT,
    FactorFtranUpperMPF,
    FactorFtranUpperDse,
    FactorFtranUpperSps0,
    FactorFtranUpperSps1,
    FactorFtranUpperSps2,
    FactorFtranUpperHyper0,
    FactorFtranUpperHyper1,
    FactorFtranUpperHyper2,
    FactorFtranUpperHyper3,
    FactorFtranUpperHyper4,
    FactorFtranUpperHyper5,
    FactorFtranUpperPF,
    FactorBtran,
    FactorBtranLower,
    FactorBtranLowerDse,
    FactorBtranLowerSps,
    FactorBtranLowerHyper,
    FactorBtranLowerAPF,
    FactorBtranUpper,
    FactorBtranUpperPF,
    FactorBtranUpperDse,
    FactorBtranUpperSps,
    FactorBtranUpperHyper,
    FactorBtranUpperFT,
    FactorBtranUpperMPS,
    FactorReinvert,
    FactorNumClock
};

// Names under which the factor clocks are created, by id.
const char* factorClockName(int id);

// Starts and stops factor clocks; a null clock record means no timing.
struct FactorTimer {
    static void start(int id, HgTimerClock* clock) {
        if (clock) clock->timer_pointer_->start(clock->clock_.data()[id]);
    }
    static void stop(int id, HgTimerClock* clock) {
        if (clock) clock->timer_pointer_->stop(clock->clock_.data()[id]);
    }
};

// One stage of a triangular solve as seen by a caller that studies the
// choice between the ordinary and the hyper-sparse form: the density of the
// vector before and after the stage, and whether the ordinary form ran. A
// start density of -1 means the vector came without a valid index list.
struct HgTranStageNote {
    bool noted = false;
    bool ordinary = true;
    double start_density = -1;
    double end_density = -1;
};

// The stages of one solve in the order they run: for FTRAN the L solve, the
// Forrest-Tomlin records and the U solve; for BTRAN the U solve, the
// Forrest-Tomlin records and the L solve. The records' stage is noted only
// for Forrest-Tomlin updates and always runs in the ordinary form.
inline constexpr int kNumTranSolveStage = 3;
using HgTranStageNotes = std::array<HgTranStageNote, kNumTranSolveStage>;

// The pivot sequence of the last complete build.
struct RefactorInfo {
    bool use = false;
    std::vector<int> pivot_row;
    std::vector<int> pivot_var;
    std::vector<int8_t> pivot_type;
    double build_synthetic_tick = 0;
    void clear();
};

// A saved copy of everything a factor's solves read.
struct InvertibleRepresentation {
    std::vector<int> l_pivot_index;
    std::vector<int> l_pivot_lookup;
    std::vector<int> l_start;
    std::vector<int> l_index;
    std::vector<double> l_value;
    std::vector<int> lr_start;
    std::vector<int> lr_index;
    std::vector<double> lr_value;
    std::vector<int> u_pivot_lookup;
    std::vector<int> u_pivot_index;
    std::vector<double> u_pivot_value;
    std::vector<int> u_start;
    std::vector<int> u_last_p;
    std::vector<int> u_index;
    std::vector<double> u_value;
    std::vector<int> ur_start;
    std::vector<int> ur_lastp;
    std::vector<int> ur_space;
    std::vector<int> ur_index;
    std::vector<double> ur_value;
    std::vector<int> pf_start;
    std::vector<int> pf_index;
    std::vector<double> pf_value;
    std::vector<int> pf_pivot_index;
    std::vector<double> pf_pivot_value;
    void clear();
};

// Pivot threshold range of the kernel search.
inline constexpr double kMinPivotThreshold = 8e-4;
inline constexpr double kMaxPivotThreshold = 0.5;
// U pivots beyond num_row that the hyper-sparse marks of a work vector can
// address (its charWork holds size + this many bytes).
inline constexpr int kFactorMaxUpdatePivots = kHgCharWorkExtra;

class HgFactor {
public:
    double build_synthetic_tick = 0;
    int rank_deficiency = 0;
    std::vector<int> row_with_no_pivot;
    std::vector<int> col_with_no_pivot;
    std::vector<int> var_with_no_pivot;
    RefactorInfo refactor_info;
    int basis_matrix_num_el = 0;
    int invert_num_el = 0;
    int kernel_dim = 0;
    int kernel_num_el = 0;
    int num_row = 0;
    int num_col = 0;
    int num_basic = 0;

    // Setup from a column-wise matrix; nothing happens for an empty list.
    void setup(const HgSparseMatrix& a_matrix, std::vector<int>& basic_index, double pivot_threshold = 0.1,
               double pivot_tolerance = 1e-10, int debug_level = 0, const HgLogOptions* log_options = nullptr);
    void setupGeneral(const HgSparseMatrix* a_matrix, int num_basic, int* basic_index, double pivot_threshold,
                      double pivot_tolerance, int debug_level, const HgLogOptions* log_options);
    void setup(int num_col, int num_row, const int* a_start, const int* a_index, const double* a_value,
               int* basic_index, double pivot_threshold = 0.1, double pivot_tolerance = 1e-10, int debug_level = 0,
               const HgLogOptions* log_options = nullptr, bool keep_flag = true, int update_method = kUpdateMethodFt);
    void setupGeneral(int num_col, int num_row, int num_basic, const int* a_start, const int* a_index,
                      const double* a_value, int* basic_index, double pivot_threshold, double pivot_tolerance,
                      int debug_level, const HgLogOptions* log_options, bool keep_flag, int update_method);
    void setupMatrix(const int* a_start, const int* a_index, const double* a_value);
    void setupMatrix(const HgSparseMatrix* a_matrix);

    bool setPivotThreshold(double new_pivot_threshold);
    // The seconds a build may take (negative: no limit). Projected, a build
    // is also abandoned once its pivots so far project past the limit;
    // otherwise only once the limit has passed.
    void setTimeLimit(double new_time_limit, bool projected = true);
    double pivotThreshold() const { return pivot_threshold; }
    double pivotTolerance() const { return pivot_tolerance; }
    double timeLimit() const { return time_limit; }
    int updateMethod() const { return update_method; }
    // The basic index array the factor reads and permutes; the simplex NLA
    // layer re-points it when the kernel's basis record moves.
    void setBasicIndex(int* new_basic_index) { basic_index = new_basic_index; }
    const int* aStart() const { return a_start; }
    const int* aIndex() const { return a_index; }
    const double* aValue() const { return a_value; }
    bool aMatrixValid() const { return a_matrix_valid; }
    int basisMatrixLimitSize() const { return basis_matrix_limit_size; }
    int uTotal() const { return u_total; }
    int uTotalLimit() const { return u_total_limit; }
    // Number of U pivot positions, replaced ones included.
    int numUPivots() const { return static_cast<int>(u_pivot_index.size()); }
    const std::vector<int>& uPivotIndex() const { return u_pivot_index; }
    const std::vector<int>& lStart() const { return l_start; }
    const std::vector<int>& pfStart() const { return pf_start; }
    // Slots of U's column and row storage, dead ones included.
    int uStorage() const { return static_cast<int>(u_index.size()); }
    int urStorage() const { return static_cast<int>(ur_index.size()); }

    // Factorises; returns the rank deficiency, or -1 when the time limit
    // stopped the kernel search.
    int build(HgTimerClock* clock = nullptr);

    void ftranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock = nullptr) const;
    void btranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock = nullptr) const;
    // The same solves, noting each stage; the plain calls above note nothing
    // and pay nothing for it.
    void ftranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                   HgTranStageNotes& notes) const;
    void btranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                   HgTranStageNotes& notes) const;
    // Dense overloads: solve in place on num_row values; they share one work
    // vector and must not run concurrently on one factor.
    void ftranCall(std::vector<double>& rhs, HgTimerClock* clock = nullptr) const;
    void btranCall(std::vector<double>& rhs, HgTimerClock* clock = nullptr) const;
    void ftranL(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const;
    void btranL(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const;
    void ftranU(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const;
    void btranU(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const;

    // Brings the factor up to date after the basic variable of row *row_out
    // is replaced; column and row_ep are the packed FTRAN column and BTRAN row.
    // *hint becomes 1 when the factor should be rebuilt before further use.
    void update(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* row_out, int* hint);

    void addCols(int num_new_col);
    void deleteNonbasicCols(int num_deleted_col);
    // Extends the factor by row-wise new rows whose logicals are basic.
    void addRows(const HgSparseMatrix* new_rows);
    void addRows(int num_new_row, const int* ar_start, const int* ar_index, const double* ar_value);
    InvertibleRepresentation getInvert() const;
    void setInvert(const InvertibleRepresentation& invert);

    void invalidAMatrixAction();
    void luClear();

    // Reports of the factor's arrays to the developer log.
    void reportLu(int l_u_or_both = 3, bool full = true) const;
    void reportIntVector(const std::string& name, const std::vector<int>& entry) const;
    void reportDoubleVector(const std::string& name, const std::vector<double>& entry) const;
    void reportAsm() const;

    const HgLogOptions& logOptions() const { return log_options; }

private:
    struct LogSwitches {
        bool output_flag = false;
        bool log_to_console = true;
        int log_dev_level = 0;
    };

    int buildSimple();
    int buildKernel();
    void kernelSearch(int search_limit, int& jColPivot, int& iRowPivot, double& search_count);
    void kernelUpdateColumn(int c, int iRowPivot, int num_l, double& fill_count);
    void buildTriangularPasses();
    void buildKernelSetup();
    void buildHandleRankDeficiency();
    void buildMarkSingC();
    void buildFinish();
    void zeroCol(int iCol);
    int rebuild(HgTimerClock* clock);
    void recordPivot(int row, int var, FactorPivotType type);
    void appendUnitPivot(int row);

    void colUnlink(int x);
    void colLink(int x, int count);
    void rowUnlink(int x);
    void rowLink(int x, int count);
    void removeFromRowList(int row, int position);

    void updateFT(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int row_out);
    void updatePF(HgVectorBase<double>* column, int row_out, int* hint);
    void updateMPF(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int row_out, int* hint);
    void updateAPF(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int row_out);
    void updateCFT(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* row_out);
    void appendPacked(const HgVectorBase<double>& vector);
    void removeUPivotRow(int p, int r);
    void removeUPivotColumn(int p, int r);
    void enterURow(int q, int id, double value);
    void relocateURow(int q);
    void appendNewURow(int p);
    void resizeWorkArrays();
    void compactU();
    void compactURows();
    void countLiveU();
    template <typename From, typename To>
    static void copyInvert(const From& from, To& to);
    // The solves and their halves; with kNote each stage is noted in *notes.
    template <bool kNote>
    void ftranSolve(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                    HgTranStageNotes* notes) const;
    template <bool kNote>
    void btranSolve(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                    HgTranStageNotes* notes) const;
    template <bool kNote>
    void ftranLower(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                    HgTranStageNotes* notes) const;
    template <bool kNote>
    void ftranUpper(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                    HgTranStageNotes* notes) const;
    template <bool kNote>
    void btranUpper(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                    HgTranStageNotes* notes) const;
    template <bool kNote>
    void btranLower(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                    HgTranStageNotes* notes) const;

public:
    void ftranFT(HgVectorBase<double>& rhs) const;
    void btranFT(HgVectorBase<double>& rhs) const;
    void ftranPF(HgVectorBase<double>& rhs) const;
    void btranPF(HgVectorBase<double>& rhs) const;
    void ftranMPF(HgVectorBase<double>& rhs) const;
    void btranMPF(HgVectorBase<double>& rhs) const;
    void ftranAPF(HgVectorBase<double>& rhs) const;
    void btranAPF(HgVectorBase<double>& rhs) const;

private:
    double inv_num_row = 0;
    bool a_matrix_valid = false;
    const int* a_start = nullptr;
    const int* a_index = nullptr;
    const double* a_value = nullptr;
    int* basic_index = nullptr;
    double pivot_threshold = 0.1;
    double pivot_tolerance = 1e-10;
    int debug_level = 0;
    double time_limit = std::numeric_limits<double>::infinity();
    bool time_limit_projected = true;
    std::unique_ptr<LogSwitches> log_switches;
    HgLogOptions log_options;
    bool keep_flag = true;
    int basis_matrix_limit_size = 0;
    int update_method = kUpdateMethodFt;
    HgTimer* build_timer = nullptr;
    int nwork = 0;
    std::vector<int> iwork;
    std::vector<double> dwork;

    std::vector<int> b_var;
    std::vector<int> b_start;
    std::vector<int> b_index;
    std::vector<double> b_value;
    std::vector<int> permute;

    std::vector<int> kc_start;
    std::vector<int> kc_count_active;
    std::vector<int> kc_count_inactive;
    std::vector<int> kc_space;
    std::vector<int> kc_index;
    std::vector<double> kc_value;
    std::vector<double> kc_min_pivot;

    std::vector<int> kr_start;
    std::vector<int> kr_count;
    std::vector<int> kr_space;
    std::vector<int> kr_count_before;
    std::vector<int> kr_index;

    std::vector<int> elim_index;
    std::vector<char> elim_mark;
    std::vector<double> elim_array;

    std::vector<int> col_list_head;
    std::vector<int> col_list_next;
    std::vector<int> col_list_prev;
    std::vector<int> row_list_head;
    std::vector<int> row_list_next;
    std::vector<int> row_list_prev;

    std::vector<int> l_pivot_lookup;
    std::vector<int> l_pivot_index;
    std::vector<int> l_start;
    std::vector<int> l_index;
    std::vector<double> l_value;
    std::vector<int> lr_start;
    std::vector<int> lr_index;
    std::vector<double> lr_value;

    std::vector<int> u_pivot_lookup;
    std::vector<int> u_pivot_index;
    std::vector<double> u_pivot_value;
    int u_total_limit = 0;
    int u_total = 0;
    std::vector<int> u_start;
    std::vector<int> u_last_p;
    std::vector<int> u_index;
    std::vector<double> u_value;
    std::vector<int> ur_start;
    std::vector<int> ur_lastp;
    std::vector<int> ur_space;
    std::vector<int> ur_index;
    std::vector<double> ur_value;
    // Slots held by live U columns and by live rows of the row copy (entries
    // plus spare); storage beyond them is dead until compacted.
    int u_live = 0;
    int ur_live = 0;

    std::vector<double> pf_pivot_value;
    std::vector<int> pf_pivot_index;
    std::vector<int> pf_start;
    std::vector<int> pf_index;
    std::vector<double> pf_value;

    mutable HgVectorBase<double> rhs_work;
};

// The hyper-sparse triangular solve: visits only the pivots reachable from
// the right-hand side's nonzeros (depth-first, post-order), then eliminates
// in topological order. Pivot values null means a unit diagonal.
void solveHyper(int h_size, const int* h_lookup, const int* h_pivot_index, const double* h_pivot_value,
                const int* h_start, const int* h_end, const int* h_index, const double* h_value,
                HgVectorBase<double>* rhs);

// Debug reports of the build, through the developer log.
void debugReportRankDeficiency(int call_id, int debug_level, const HgLogOptions& log_options, int num_row,
                               const std::vector<int>& permute, const std::vector<int>& iwork, const int* basic_index,
                               int rank_deficiency, const std::vector<int>& row_with_no_pivot,
                               const std::vector<int>& col_with_no_pivot);
void debugReportRankDeficientASM(int debug_level, const HgLogOptions& log_options, int num_row,
                                 const std::vector<int>& kc_start, const std::vector<int>& kc_count_active,
                                 const std::vector<int>& kc_index, const std::vector<double>& kc_value,
                                 const std::vector<int>& iwork, int rank_deficiency,
                                 const std::vector<int>& col_with_no_pivot, const std::vector<int>& row_with_no_pivot);
void debugReportMarkSingC(int call_id, int debug_level, const HgLogOptions& log_options, int num_row,
                          const std::vector<int>& iwork, const int* basic_index);
void debugLogRankDeficiency(int debug_level, const HgLogOptions& log_options, int rank_deficiency,
                            int basis_matrix_num_el, int invert_num_el, const int& kernel_dim, int kernel_num_el,
                            int nwork);
void debugPivotValueAnalysis(int debug_level, const HgLogOptions& log_options, int num_pivots,
                             const std::vector<double>& pivot_value);

}  // namespace linh
