#pragma once
// HgSimplexAnalysis: the simplex's timing and analysis record. The kernel
// embeds one; the dual and primal simplex hold a pointer to it. It times the
// simplex and the factorisation with named clocks (one clock set per worker
// of the task executor), carries the values of the current iteration from
// which the progress lines are built, and gathers statistics over a solve.
// Which parts are active follows the bits of the option analysis_level.

#include <array>
#include <limits>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgRegression.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/HgValueAnalysis.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgCallback;
class HgLp;
class HgOptions;
struct HgSimplexInfo;

// Bits of analysis_level read by the record.
enum HgAnalysisBit : int {
    kAnalyseSummaryData = 2,
    kAnalyseReportDetails = 4,
    kAnalyseSimplexTime = 8,
    kAnalyseInvertForm = 16,
    kAnalyseFactorTime = 32,
};

// Edge weight modes of the simplex.
enum HgEdgeWeightMode : int {
    kEdgeWeightModeDantzig = 0,
    kEdgeWeightModeDevex = 1,
    kEdgeWeightModeSteepestEdge = 2,
    kEdgeWeightModeCount = 3,
};

// Simplex clock slots. Slots 12 and 66 carry the same name, as do 16 and 76.
enum SimplexClock : int {
    SimplexTotalClock = 0,
    SimplexIzDseWtClock,
    SimplexDualPhase1Clock,
    SimplexDualPhase2Clock,
    SimplexPrimalPhase1Clock,
    SimplexPrimalPhase2Clock,
    Group1Clock,
    IterateClock,
    RebuildClock,
    PrimalRebuildClock,
    IterateChuzrClock,
    IterateChuzcClock,
    IterateFtranClock,
    IterateVerifyClock,
    IterateDualClock,
    IteratePrimalClock,
    IterateDevexIzClock,
    IteratePivotsClock,
    initialiseSimplexLpBasisAndFactorClock,
    ScaleClock,
    CrashClock,
    BasisConditionClock,
    matrixSetupClock,
    setNonbasicMoveClock,
    allocateSimplexArraysClock,
    initialiseSimplexCostBoundsClock,
    DseIzClock,
    InvertClock,
    PermWtClock,
    ComputeDualClock,
    CorrectDualClock,
    CollectPrIfsClock,
    ComputePrIfsClock,
    ComputeDuIfsClock,
    ComputePrimalClock,
    ComputeDuObjClock,
    ComputePrObjClock,
    ReportRebuildClock,
    ChuzrDualClock,
    Chuzr1Clock,
    Chuzr2Clock,
    ChuzcPrimalClock,
    ChuzcHyperInitialiselClock,
    ChuzcHyperBasicFeasibilityChangeClock,
    ChuzcHyperDualClock,
    ChuzcHyperClock,
    Chuzc0Clock,
    PriceChuzc1Clock,
    Chuzc1Clock,
    Chuzc2Clock,
    Chuzc3Clock,
    Chuzc4Clock,
    Chuzc4a0Clock,
    Chuzc4a1Clock,
    Chuzc4bClock,
    Chuzc4cClock,
    Chuzc4dClock,
    Chuzc4eClock,
    Chuzc5Clock,
    DevexWtClock,
    BtranClock,
    BtranBasicFeasibilityChangeClock,
    BtranFullClock,
    PriceClock,
    PriceBasicFeasibilityChangeClock,
    PriceFullClock,
    FtranClock,
    FtranDseClock,
    BtranPseClock,
    FtranMixParClock,
    FtranMixFinalClock,
    FtranBfrtClock,
    UpdateRowClock,
    UpdateDualClock,
    UpdateDualBasicFeasibilityChangeClock,
    UpdatePrimalClock,
    DevexIzClock,
    UpdateDualDevexWeightClock,
    UpdateDualSteepestEdgeWeightClock,
    UpdatePivotsClock,
    UpdateFactorClock,
    UpdateMatrixClock,
    UpdateRowEpClock,
    SimplexNumClock
};

// Operation types with a record of their own.
enum HgOperationType : int {
    kSimplexNlaBtranFull = 0,
    kSimplexNlaPriceFull,
    kSimplexNlaBtranBasicFeasibilityChange,
    kSimplexNlaPriceBasicFeasibilityChange,
    kSimplexNlaBtranEp,
    kSimplexNlaPriceAp,
    kSimplexNlaFtran,
    kSimplexNlaFtranBfrt,
    kSimplexNlaFtranDse,
    kSimplexNlaBtranPse,
    kNumSimplexNlaOperation
};

// Stages of a triangular solve with a density record of their own.
enum HgTranStage : int {
    kTranStageFtranLower = 0,
    kTranStageFtranUpperFt,
    kTranStageFtranUpper,
    kTranStageBtranUpper,
    kTranStageBtranUpperFt,
    kTranStageBtranLower,
    kNumTranStage
};

// The inner operations of the simplex, in the order of their clock table.
inline const std::vector<int> kSimplexInnerClockSlots = {
    18, 24, 25, 23, 76, 26, 29, 30, 34, 31, 32, 33, 35, 36, 27, 37, 28, 41, 42, 43, 44, 45, 46, 48, 49,
    50, 51, 58, 66, 38, 39, 40, 60, 63, 61, 64, 74, 71, 67, 68, 62, 65, 59, 77, 78, 75, 73, 79, 80, 81};

inline constexpr int kMaxRebuildReasonCounted = 11;
// The iteration speed analysis is printed once the trace interval has
// doubled this far.
inline constexpr int kSpeedAnalysisTraceInterval = 128;
inline constexpr int kIterationTraceSize = 22;
inline constexpr int kIterationTraceCompressAt = 20;
// Points of the density scatter data of each triangular-solve stage.
inline constexpr int kTranStageScatterPoints = 20;
// A stage whose result is at most this dense is best solved hyper-sparse;
// decisions about the form of a stage are judged by it.
inline constexpr double kTranStageHyperResultDensity = 0.1;

struct HgSimplexOperationRecord {
    double hyper_current_limit = 0;
    double hyper_historical_limit = 0;
    int dimension = 0;
    int num_call = 0;
    int num_hyper_operation = 0;
    int num_hyper_result = 0;
    double sum_log10_density = 0;
    std::string name;
    HgValueDistribution density_distribution;
};

struct HgIterationTraceRecord {
    double time = 0;
    double fraction_performed = 0;
    double row_ep_density = 0;
    double row_ap_density = 0;
    double col_aq_density = 0;
    double row_DSE_density = 0;
    double col_PSE_density = 0;
    double costly_DSE_measure = 0;
    int iteration = 0;
    int edge_weight_mode = 0;
};

// Start and end densities of one stage of a triangular solve, with a
// regression that predicts the end density from the start density, and the
// counts of wrong choices between the ordinary ("sparse") and the
// hyper-sparse form: those the solve made and those the prediction makes.
struct TranStageAnalysis {
    std::string name;
    HgScatterData density_scatter;
    int num_decision = 0;
    int num_wrong_original_sparse = 0;
    int num_wrong_original_hyper = 0;
    int num_wrong_new_sparse = 0;
    int num_wrong_new_hyper = 0;
};

struct HgDseWeightErrorStatistics {
    int num_check = 0;
    int num_reject = 0;
    double average_frequency_low_error = 0;
    double average_frequency_high_error = 0;
    double average_log_low_error = 0;
    double average_log_high_error = 0;
    double max_average_frequency_low_error = 0;
    double max_average_frequency_high_error = 0;
    double max_sum_average_frequency_error = 0;
    double max_average_log_low_error = 0;
    double max_average_log_high_error = 0;
    double max_sum_average_log_error = 0;
};

// Clock definitions and their tables (to the log, through the timer's clock
// table); stateless.
class SimplexTimer {
public:
    static void initialiseSimplexClocks(HgTimerClock& simplex_timer_clock);
    static void reportSimplexClockList(const char* grep_name, const std::vector<int>& slots,
                                       const HgTimerClock& simplex_timer_clock, double tolerance = -1);
};

// The factor clocks' definitions and tables; the factor's own FactorTimer
// starts and stops them.
class FactorTimerReport {
public:
    static void initialiseFactorClocks(HgTimerClock& factor_timer_clock);
    static void reportFactorClock(HgTimerClock& factor_timer_clock);
    static void reportFactorLevel0Clock(HgTimerClock& factor_timer_clock);
    static void reportFactorClockList(const char* grep_name, HgTimerClock& factor_timer_clock,
                                      const std::vector<int>& slots);
};

class HgSimplexAnalysis {
public:
    HgSimplexAnalysis();

    // Timing.
    HgTimer* timer = nullptr;
    std::vector<HgTimerClock> thread_simplex_clocks;
    std::vector<HgTimerClock> thread_factor_clocks;
    HgTimerClock* serial_factor_clocks = nullptr;

    // Problem.
    int num_row = 0;
    int num_col = 0;
    int num_tot = 0;
    std::string model_name;
    std::string lp_name;
    HgLogOptions log_options;

    // Switches.
    bool analyse_summary_data = false;
    bool analyse_report_details = false;
    bool analyse_simplex_time = false;
    bool analyse_invert_form = false;
    bool analyse_factor_time = false;

    // Values of the current iteration, written by the simplex.
    int simplex_strategy = 0;
    int edge_weight_mode = kEdgeWeightModeSteepestEdge;
    int solve_phase = 0;
    int iteration_count = 0;
    int devex_iteration_count = 0;
    int leaving_row = 0;
    int leaving_variable = 0;
    int entering_variable = 0;
    int rebuild_reason = 0;
    std::string rebuild_reason_text;
    double reduced_rhs_value = 0;
    double reduced_cost_value = 0;
    double measure = 0;
    double edge_weight_error = 0;
    double primal_delta = 0;
    double primal_step = 0;
    double dual_step = 0;
    double pivot_value_from_column = 0;
    double pivot_value_from_row = 0;
    double factor_pivot_threshold = 0;
    double numerical_trouble = 0;
    double objective_value = 0;
    // What brings objective_value (minimising: a maximisation's is negated) to the user's units for the log;
    // none: it is printed as it is.
    const HgCallback* objective_units = nullptr;
    double objective_sense = 1;
    int num_primal_infeasibility = 0;
    int num_dual_infeasibility = 0;
    double sum_primal_infeasibility = 0;
    double sum_dual_infeasibility = 0;
    int num_devex_framework = 0;
    double col_aq_density = 0;
    double row_ep_density = 0;
    double row_ap_density = 0;
    double row_DSE_density = 0;
    double col_PSE_density = 0;
    double col_basic_feasibility_change_density = 0;
    double row_basic_feasibility_change_density = 0;
    double col_BFRT_density = 0;
    double primal_col_density = 0;
    double dual_col_density = 0;
    int num_costly_DSE_iteration = 0;
    double costly_DSE_measure = 0;
    int num_major_iteration = 0;
    int multi_chosen = 0;
    int multi_finished = 0;
    int min_concurrency = 0;
    int num_concurrency = 0;
    int max_concurrency = 0;
    int num_col_price = 0;
    int num_row_price = 0;
    int num_row_price_with_switch = 0;

    // Statistics.
    HgValueDistribution cleanup_primal_change_distribution;
    HgValueDistribution cleanup_dual_step_distribution;
    int num_primal_cycling_detection = 0;
    int num_dual_cycling_detection = 0;
    int num_quad_chuzc = 0;
    int num_heap_chuzc = 0;
    double sum_quad_chuzc_size = 0;
    double sum_heap_chuzc_size = 0;
    int max_quad_chuzc_size = 0;
    int max_heap_chuzc_size = 0;
    int num_improve_chuzc_row_call = 0;
    int num_pivot_removed_from_pack = 0;
    int num_correct_dual_primal_flip = 0;
    double min_correct_dual_primal_flip_dual_infeasibility = std::numeric_limits<double>::infinity();
    double max_correct_dual_primal_flip = 0;
    int num_correct_dual_cost_shift = 0;
    double max_correct_dual_cost_shift_dual_infeasibility = 0;
    double max_correct_dual_cost_shift = 0;
    int num_single_cost_shift = 0;
    double max_single_cost_shift = 0;
    double sum_single_cost_shift = 0;
    std::vector<TranStageAnalysis> tran_stages;

    // Report state.
    std::unique_ptr<std::stringstream> report_stream;
    HgDseWeightErrorStatistics dse_weight_error_statistics;
    int invert_lines_since_header = -1;
    int iteration_lines_since_header = -1;
    double user_log_time = 0;
    double last_user_log_time = -std::numeric_limits<double>::infinity();
    double user_log_interval = 1.0;
    bool timeless_log = false;

    // Statistics (continued).
    double average_concurrency = 0;
    double average_fraction_performed = 0;
    int sum_multi_chosen = 0;
    int sum_multi_finished = 0;
    int num_invert = 0;
    int num_kernel = 0;
    int num_major_kernel = 0;
    double max_kernel_dim = 0;
    double sum_kernel_dim = 0;
    double running_average_kernel_dim = 0;
    double sum_invert_fill_factor = 0;
    double sum_kernel_fill_factor = 0;
    double sum_major_kernel_fill_factor = 0;
    double running_average_invert_fill_factor = 1.0;
    double running_average_kernel_fill_factor = 1.0;
    double running_average_major_kernel_fill_factor = 1.0;
    int start_iteration = 0;
    int previous_iteration = 0;
    std::array<HgSimplexOperationRecord, kNumSimplexNlaOperation> operation_records;
    int num_trace = 0;
    int trace_interval = 0;
    std::array<HgIterationTraceRecord, kIterationTraceSize> iteration_trace;
    std::array<int, kMaxRebuildReasonCounted + 1> rebuild_reason_count{};
    std::array<int, kEdgeWeightModeCount> iterations_by_edge_weight_mode{};
    HgValueDistribution primal_step_distribution;
    HgValueDistribution dual_step_distribution;
    HgValueDistribution simplex_pivot_distribution;
    HgValueDistribution numerical_trouble_distribution;
    HgValueDistribution factor_pivot_threshold_distribution;
    HgValueDistribution edge_weight_error_distribution;

    // Preparation for a solve.
    void setup(const std::string& lp_name, const HgLp& lp, const HgOptions& options, int iteration_count);
    // The same from the LP's dimensions and model name.
    void setup(const std::string& lp_name, int lp_num_col, int lp_num_row, const std::string& lp_model_name,
               const HgOptions& options, int iteration_count);
    void setupSimplexTime(const HgOptions& options);
    void setupFactorTime(const HgOptions& options);
    void messaging(const HgLogOptions& log_options_);

    // Clocks of a worker; nothing (or -1) while simplex timing is off.
    void simplexTimerStart(int slot, int thread_id = 0);
    void simplexTimerStop(int slot, int thread_id = 0);
    bool simplexTimerRunning(int slot, int thread_id = 0) const;
    int simplexTimerNumCall(int slot, int thread_id = 0) const;
    double simplexTimerRead(int slot, int thread_id = 0) const;
    HgTimerClock* getThreadFactorTimerClockPointer();
    void reportSimplexTimer();
    void reportFactorTimer();

    // Progress reports.
    void iterationReport();
    void invertReport();
    void userInvertReport(bool force);
    void reportAlgorithmPhase(bool header);
    void reportIterationObjective(bool header);
    // The objective as the iteration log prints it: in the user's units and sense (phase 1's as it is).
    double loggedObjective() const;
    void reportThreads(bool header);
    void reportMulti(bool header);
    void reportDensity(bool header);
    void reportIterationData(bool header);
    void reportInfeasibility(bool header);
    void reportInvert(bool header);
    void reportRunTime(bool header, double run_time);
    void reportOneDensity(double density);
    static void printOneDensity(double density);
    static int intLog10(double density);
    bool dualAlgorithm() const;

    // Statistics.
    void iterationRecord();
    void iterationRecordMajor();
    void operationRecordBefore(int operation_type, const HgVectorBase<double>& vector, double historical_density);
    void operationRecordBefore(int operation_type, int current_count, double historical_density);
    void operationRecordAfter(int operation_type, const HgVectorBase<double>& vector);
    void operationRecordAfter(int operation_type, int result_count);
    void dualSteepestEdgeWeightError(double computed_edge_weight, double updated_edge_weight);
    void updateInvertFormData(const HgFactor& factor);
    void reportInvertFormData() const;
    void summaryReport();

    // Density prediction of the triangular-solve stages. A stage for which
    // the regression predicts a positive end density counts as a decision
    // between the ordinary (sparse) and the hyper-sparse form;
    // original_sparse is the form the solve took and new_sparse the one the
    // prediction gives.
    void afterTranStage(int stage, double start_density, double end_density, double historical_density,
                        double predicted_end_density, bool original_sparse, bool new_sparse);
    bool predictEndDensity(int stage, double start_density, double& end_density) const;
    void summaryReportFactor() const;
    // Feeds the stages of one FTRAN (first_stage kTranStageFtranLower) or
    // BTRAN (kTranStageBtranUpper) to the above. Solves of several workers
    // may call it at once.
    void afterTranSolve(int first_stage, const HgTranStageNotes& notes, double historical_density);

private:
    void iterationReport(bool header);
    void invertReport(bool header);
    void userInvertReport(bool header, bool force);
    void newReportLine();
    void addTraceRecord(HgIterationTraceRecord& record);
    void reportIterationSpeed();
    int numWorkers() const;

    std::mutex tran_stage_mutex;
};

// Iterations per phase since the solve started; `initialise` saves the
// counts at the start instead.
void reportSimplexPhaseIterations(const HgLogOptions& log_options, int iteration_count, HgSimplexInfo& info,
                                  bool initialise);

}  // namespace linh
