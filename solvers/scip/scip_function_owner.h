#pragma once
// scipa::scip_function_owner: the functions of an outside SCIP library,
// bound by name at run time, each typed by the library's published C
// signature, and the values the adapter reads from the library's records
// (each through the library's own accessor, bound the same way).
//
//   zb::library_loader lib;                      // lib.load_dynamic_library(path)
//   for (const char* name : scipa::c_scip_function_names) lib.add_function_to_map(name);
//   scipa::scip_function_owner f;                // zero-filled
//   f.init_functions(lib);
//   int major = f.SCIPmajorVersion();
//
// The library's handles are opaque here: the adapter never looks inside them.

#include <array>
#include <cstdio>

namespace zb {
class library_loader;
}

namespace scipa {

// Opaque handles of the library.
struct Scip;
struct SCIP_Var;
struct SCIP_Cons;
struct SCIP_Sol;
struct SCIP_Messagehdlr;
struct SCIP_MessagehdlrData;
struct SCIP_Conshdlr;
struct SCIP_Param;
struct SCIP_Hashtable;
struct SCIP_LPi;
struct SCIP_Row;
struct SCIP_Col;

// The library's scalar types and the codes the adapter passes or reads.
using SCIP_Retcode = int;  // 1 is success
using SCIP_Bool = unsigned int;
using SCIP_Real = double;
using SCIP_Longint = long long;

inline constexpr SCIP_Retcode c_scip_okay = 1;
// The library has no plugin for the request (a reader for a file's extension).
inline constexpr SCIP_Retcode c_scip_plugin_not_found = -11;
// Returned by the adapter itself for a parameter the library does not know
// or a value text that does not scan as the parameter's type.
inline constexpr SCIP_Retcode c_scip_parameter_unknown = -12;
inline constexpr SCIP_Retcode c_scip_parameter_wrong_value = -14;

// Variable type codes.
enum class scip_var_type : int { binary = 0, integer = 1, implicit_integer = 2, continuous = 3 };
// Objective senses.
inline constexpr int c_scip_maximize = -1;
inline constexpr int c_scip_minimize = 1;
// Solving stages: from the problem stage up to freeing the transformed
// problem the instance holds an original problem that can be read.
inline constexpr int c_scip_stage_problem = 1;
// Presolved, before the init-solve stage (which takes no interrupt).
inline constexpr int c_scip_stage_presolved = 7;
inline constexpr int c_scip_stage_solving = 9;
inline constexpr int c_scip_stage_freetrans = 12;
// Solved: the last LP and its proofs can be read.
inline constexpr int c_scip_stage_solved = 10;
// Solving statuses of the library, by name. The numbers between the groups
// (5 to 9, 12 to 19) and past the last limit name no status.
inline constexpr int c_scip_status_unknown = 0;
inline constexpr int c_scip_status_optimal = 1;
inline constexpr int c_scip_status_infeasible = 2;
inline constexpr int c_scip_status_unbounded = 3;
inline constexpr int c_scip_status_infeasible_or_unbounded = 4;
// A solve stopped by an interrupt request, or ended by the library itself.
inline constexpr int c_scip_status_user_interrupt = 10;
inline constexpr int c_scip_status_terminated = 11;
// Stops at a limit.
inline constexpr int c_scip_status_node_limit = 20;
inline constexpr int c_scip_status_total_node_limit = 21;
inline constexpr int c_scip_status_stall_node_limit = 22;
inline constexpr int c_scip_status_time_limit = 23;
inline constexpr int c_scip_status_memory_limit = 24;
inline constexpr int c_scip_status_gap_limit = 25;
inline constexpr int c_scip_status_primal_limit = 26;
inline constexpr int c_scip_status_dual_limit = 27;
inline constexpr int c_scip_status_solution_limit = 28;
inline constexpr int c_scip_status_best_solution_limit = 29;
inline constexpr int c_scip_status_restart_limit = 30;
// Parameter types as the library's accessor reports them.
enum class scip_param_type : int { boolean = 0, integer = 1, longint = 2, real = 3, character = 4, text = 5 };

// The library's callbacks of a message handler and of its error printing.
using scip_message_fn = void (*)(SCIP_Messagehdlr*, std::FILE*, const char*);
using scip_message_free_fn = SCIP_Retcode (*)(SCIP_Messagehdlr*);
using scip_error_printing_fn = void (*)(void*, std::FILE*, const char*);

// The 71 functions the adapter binds, in binding order. All of them must be
// present for the library to be used.
inline constexpr std::array<const char*, 71> c_scip_function_names = {
    "SCIPmajorVersion",
    "SCIPminorVersion",
    "SCIPtechVersion",
    "SCIPcreate",
    "SCIPfree",
    "SCIPincludeDefaultPlugins",
    "SCIPsetEmphasis",
    "SCIPcreateProbBasic",
    "SCIPsetObjsense",
    "SCIPfreeTransform",
    "SCIPcreateVarBasic",
    "SCIPchgVarObj",
    "SCIPaddVar",
    "SCIPreleaseVar",
    "SCIPaddOrigObjoffset",
    "SCIPcreateConsBasicLinear",
    "SCIPaddCons",
    "SCIPreleaseCons",
    "SCIPreadProb",
    "SCIPsolve",
    "SCIPgetPrimalbound",
    "SCIPgetDualbound",
    "SCIPgetLPObjval",
    "SCIPgetBestSol",
    "SCIPcheckSolOrig",
    "SCIPgetSolOrigObj",
    "SCIPcreateFiniteSolCopy",
    "SCIPfreeSol",
    "SCIPgetSolVal",
    "SCIPgetGap",
    "SCIPgetNLPIterations",
    "SCIPgetNNodes",
    "SCIPsetParam",
    "SCIPsetBoolParam",
    "SCIPsetIntParam",
    "SCIPsetLongintParam",
    "SCIPsetRealParam",
    "SCIPsetCharParam",
    "SCIPsetStringParam",
    "SCIPgetParam",
    "SCIPgetBoolParam",
    "SCIPgetIntParam",
    "SCIPgetLongintParam",
    "SCIPgetRealParam",
    "SCIPgetCharParam",
    "SCIPgetStringParam",
    "SCIPwriteParams",
    "SCIPhashtableRetrieve",
    "SCIPmessagehdlrCreate",
    "SCIPmessageSetErrorPrinting",
    "SCIPsetMessagehdlr",
    "SCIPresetParams",
    "SCIPsetHeuristics",
    "SCIPsetPresolving",
    "SCIPgetProbName",
    "SCIPgetObjsense",
    "SCIPgetOrigObjoffset",
    "SCIPgetVars",
    "SCIPgetNVars",
    "SCIPgetConss",
    "SCIPgetNConss",
    "SCIPconshdlrGetName",
    "SCIPgetOrigVars",
    "SCIPgetNOrigVars",
    "SCIPgetOrigConss",
    "SCIPgetNOrigConss",
    "SCIPgetNVarsLinear",
    "SCIPgetVarsLinear",
    "SCIPgetValsLinear",
    "SCIPgetLhsLinear",
    "SCIPgetRhsLinear",
};

// Bound beside the 70: the library's accessors for the values the adapter
// reads from its records, its interrupt call, the parameter-type accessor
// that hands a text value to the right typed setter, the calls that release
// the message handler and detach the error hook, the quadratic constraint
// that carries a quadratic objective, and the calls that list the library's
// solutions, the presolve alone, which ends before the solve's stage that
// takes no interrupt, and the proofs of an LP's answer: the transformed
// constraint of a row, its dual value and Farkas multiplier in the last LP,
// and the primal ray of an unbounded one.
inline constexpr std::array<const char*, 26> c_scip_accessor_names = {
    "SCIPinfinity",
    "SCIPgetStatus",
    "SCIPmessagehdlrGetData",
    "SCIPvarGetName",
    "SCIPvarGetObj",
    "SCIPvarGetLbOriginal",
    "SCIPvarGetUbOriginal",
    "SCIPvarGetType",
    "SCIPvarGetProbindex",
    "SCIPconsGetName",
    "SCIPconsGetHdlr",
    "SCIPparamGetType",
    "SCIPinterruptSolve",
    "SCIPinterruptLP",
    "SCIPgetStage",
    "SCIPmessagehdlrRelease",
    "SCIPmessageSetErrorPrintingDefault",
    "SCIPcreateConsBasicQuadraticNonlinear",
    "SCIPgetNSols",
    "SCIPgetSols",
    "SCIPpresolve",
    "SCIPgetTransformedCons",
    "SCIPgetDualsolLinear",
    "SCIPgetDualfarkasLinear",
    "SCIPhasPrimalRay",
    "SCIPgetPrimalRayVal",
};

// Bound beside those, and not needed for the library to be used: the calls
// that solve the library's last LP again from its final basis at another
// tolerance of its LP solver (the LP solver's interface, its rows' and
// columns' places in it). Where one is missing, an LP's answer whose proof
// fails is solved again from the start.
inline constexpr std::array<const char*, 14> c_scip_warm_lp_names = {
    "SCIPgetLPI",       "SCIPlpiGetRealpar", "SCIPlpiSetRealpar",  "SCIPlpiGetNRows",  "SCIPlpiGetNCols",
    "SCIPlpiGetBase",   "SCIPlpiSetBase",    "SCIPlpiSolvePrimal", "SCIPlpiIsOptimal", "SCIPlpiGetSol",
    "SCIPgetRowLinear", "SCIProwGetLPPos",   "SCIPvarGetTransVar", "SCIPvarGetCol",
};
// The variable's status and its column's place, bound with them.
inline constexpr std::array<const char*, 2> c_scip_warm_lp_accessor_names = {"SCIPvarGetStatus", "SCIPcolGetLPPos"};

// The codes of the LP solver's real parameters the adapter sets: its dual
// feasibility tolerance and its time limit in seconds.
inline constexpr int c_scip_lpi_dual_tolerance = 7;
inline constexpr int c_scip_lpi_time_limit = 11;
// A variable's status: one with a column of the LP.
inline constexpr int c_scip_var_status_column = 2;

// Records in `loader` the calls of the warm re-solve the library has, each
// without a message where it lacks one.
void record_warm_lp_functions(zb::library_loader& loader);

struct scip_function_owner {
    int (*SCIPmajorVersion)() = nullptr;
    int (*SCIPminorVersion)() = nullptr;
    int (*SCIPtechVersion)() = nullptr;
    SCIP_Retcode (*SCIPcreate)(Scip**) = nullptr;
    SCIP_Retcode (*SCIPfree)(Scip**) = nullptr;
    SCIP_Retcode (*SCIPincludeDefaultPlugins)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPsetEmphasis)(Scip*, int, SCIP_Bool) = nullptr;
    SCIP_Retcode (*SCIPcreateProbBasic)(Scip*, const char*) = nullptr;
    SCIP_Retcode (*SCIPsetObjsense)(Scip*, int) = nullptr;
    SCIP_Retcode (*SCIPfreeTransform)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPcreateVarBasic)(Scip*, SCIP_Var**, const char*, SCIP_Real, SCIP_Real, SCIP_Real, int) = nullptr;
    SCIP_Retcode (*SCIPchgVarObj)(Scip*, SCIP_Var*, SCIP_Real) = nullptr;
    SCIP_Retcode (*SCIPaddVar)(Scip*, SCIP_Var*) = nullptr;
    SCIP_Retcode (*SCIPreleaseVar)(Scip*, SCIP_Var**) = nullptr;
    SCIP_Retcode (*SCIPaddOrigObjoffset)(Scip*, SCIP_Real) = nullptr;
    SCIP_Retcode (*SCIPcreateConsBasicLinear)(Scip*, SCIP_Cons**, const char*, int, SCIP_Var**, SCIP_Real*, SCIP_Real,
                                              SCIP_Real) = nullptr;
    SCIP_Retcode (*SCIPaddCons)(Scip*, SCIP_Cons*) = nullptr;
    SCIP_Retcode (*SCIPreleaseCons)(Scip*, SCIP_Cons**) = nullptr;
    SCIP_Retcode (*SCIPreadProb)(Scip*, const char*, const char*) = nullptr;
    SCIP_Retcode (*SCIPsolve)(Scip*) = nullptr;
    SCIP_Real (*SCIPgetPrimalbound)(Scip*) = nullptr;
    SCIP_Real (*SCIPgetDualbound)(Scip*) = nullptr;
    SCIP_Real (*SCIPgetLPObjval)(Scip*) = nullptr;
    SCIP_Sol* (*SCIPgetBestSol)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPcheckSolOrig)(Scip*, SCIP_Sol*, SCIP_Bool*, SCIP_Bool, SCIP_Bool) = nullptr;
    SCIP_Real (*SCIPgetSolOrigObj)(Scip*, SCIP_Sol*) = nullptr;
    SCIP_Retcode (*SCIPcreateFiniteSolCopy)(Scip*, SCIP_Sol**, SCIP_Sol*, SCIP_Bool*) = nullptr;
    SCIP_Retcode (*SCIPfreeSol)(Scip*, SCIP_Sol**) = nullptr;
    SCIP_Real (*SCIPgetSolVal)(Scip*, SCIP_Sol*, SCIP_Var*) = nullptr;
    SCIP_Real (*SCIPgetGap)(Scip*) = nullptr;
    SCIP_Longint (*SCIPgetNLPIterations)(Scip*) = nullptr;
    SCIP_Longint (*SCIPgetNNodes)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPsetParam)(Scip*, const char*, void*) = nullptr;
    SCIP_Retcode (*SCIPsetBoolParam)(Scip*, const char*, SCIP_Bool) = nullptr;
    SCIP_Retcode (*SCIPsetIntParam)(Scip*, const char*, int) = nullptr;
    SCIP_Retcode (*SCIPsetLongintParam)(Scip*, const char*, SCIP_Longint) = nullptr;
    SCIP_Retcode (*SCIPsetRealParam)(Scip*, const char*, SCIP_Real) = nullptr;
    SCIP_Retcode (*SCIPsetCharParam)(Scip*, const char*, char) = nullptr;
    SCIP_Retcode (*SCIPsetStringParam)(Scip*, const char*, const char*) = nullptr;
    SCIP_Param* (*SCIPgetParam)(Scip*, const char*) = nullptr;
    SCIP_Retcode (*SCIPgetBoolParam)(Scip*, const char*, SCIP_Bool*) = nullptr;
    SCIP_Retcode (*SCIPgetIntParam)(Scip*, const char*, int*) = nullptr;
    SCIP_Retcode (*SCIPgetLongintParam)(Scip*, const char*, SCIP_Longint*) = nullptr;
    SCIP_Retcode (*SCIPgetRealParam)(Scip*, const char*, SCIP_Real*) = nullptr;
    SCIP_Retcode (*SCIPgetCharParam)(Scip*, const char*, char*) = nullptr;
    SCIP_Retcode (*SCIPgetStringParam)(Scip*, const char*, char**) = nullptr;
    SCIP_Retcode (*SCIPwriteParams)(Scip*, const char*, SCIP_Bool, SCIP_Bool) = nullptr;
    void* (*SCIPhashtableRetrieve)(SCIP_Hashtable*, void*) = nullptr;
    SCIP_Retcode (*SCIPmessagehdlrCreate)(SCIP_Messagehdlr**, SCIP_Bool, const char*, SCIP_Bool, scip_message_fn,
                                          scip_message_fn, scip_message_fn, scip_message_free_fn,
                                          SCIP_MessagehdlrData*) = nullptr;
    void (*SCIPmessageSetErrorPrinting)(scip_error_printing_fn, void*) = nullptr;
    SCIP_Retcode (*SCIPsetMessagehdlr)(Scip*, SCIP_Messagehdlr*) = nullptr;
    SCIP_Retcode (*SCIPresetParams)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPsetHeuristics)(Scip*, int, SCIP_Bool) = nullptr;
    SCIP_Retcode (*SCIPsetPresolving)(Scip*, int, SCIP_Bool) = nullptr;
    const char* (*SCIPgetProbName)(Scip*) = nullptr;
    int (*SCIPgetObjsense)(Scip*) = nullptr;
    SCIP_Real (*SCIPgetOrigObjoffset)(Scip*) = nullptr;
    SCIP_Var** (*SCIPgetVars)(Scip*) = nullptr;
    int (*SCIPgetNVars)(Scip*) = nullptr;
    SCIP_Cons** (*SCIPgetConss)(Scip*) = nullptr;
    int (*SCIPgetNConss)(Scip*) = nullptr;
    SCIP_Var** (*SCIPgetOrigVars)(Scip*) = nullptr;
    int (*SCIPgetNOrigVars)(Scip*) = nullptr;
    SCIP_Cons** (*SCIPgetOrigConss)(Scip*) = nullptr;
    int (*SCIPgetNOrigConss)(Scip*) = nullptr;
    const char* (*SCIPconshdlrGetName)(SCIP_Conshdlr*) = nullptr;
    int (*SCIPgetNVarsLinear)(Scip*, SCIP_Cons*) = nullptr;
    SCIP_Var** (*SCIPgetVarsLinear)(Scip*, SCIP_Cons*) = nullptr;
    SCIP_Real* (*SCIPgetValsLinear)(Scip*, SCIP_Cons*) = nullptr;
    SCIP_Real (*SCIPgetLhsLinear)(Scip*, SCIP_Cons*) = nullptr;
    SCIP_Real (*SCIPgetRhsLinear)(Scip*, SCIP_Cons*) = nullptr;

    // The accessors bound beside the 70.
    SCIP_Real (*SCIPinfinity)(Scip*) = nullptr;
    int (*SCIPgetStatus)(Scip*) = nullptr;
    SCIP_MessagehdlrData* (*SCIPmessagehdlrGetData)(SCIP_Messagehdlr*) = nullptr;
    const char* (*SCIPvarGetName)(SCIP_Var*) = nullptr;
    SCIP_Real (*SCIPvarGetObj)(SCIP_Var*) = nullptr;
    SCIP_Real (*SCIPvarGetLbOriginal)(SCIP_Var*) = nullptr;
    SCIP_Real (*SCIPvarGetUbOriginal)(SCIP_Var*) = nullptr;
    int (*SCIPvarGetType)(SCIP_Var*) = nullptr;
    int (*SCIPvarGetProbindex)(SCIP_Var*) = nullptr;
    const char* (*SCIPconsGetName)(SCIP_Cons*) = nullptr;
    SCIP_Conshdlr* (*SCIPconsGetHdlr)(SCIP_Cons*) = nullptr;
    int (*SCIPparamGetType)(SCIP_Param*) = nullptr;
    SCIP_Retcode (*SCIPinterruptSolve)(Scip*) = nullptr;
    // Asks the LP solve under way (in the solving stage) to stop; the
    // library takes it from another thread.
    SCIP_Retcode (*SCIPinterruptLP)(Scip*, SCIP_Bool) = nullptr;
    int (*SCIPgetStage)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPmessagehdlrRelease)(SCIP_Messagehdlr**) = nullptr;
    void (*SCIPmessageSetErrorPrintingDefault)() = nullptr;
    // lhs <= sum lincoefs[k] linvars[k] + sum quadcoefs[k] quadvars1[k] quadvars2[k] <= rhs
    SCIP_Retcode (*SCIPcreateConsBasicQuadraticNonlinear)(Scip*, SCIP_Cons**, const char*, int, SCIP_Var**, SCIP_Real*,
                                                          int, SCIP_Var**, SCIP_Var**, SCIP_Real*, SCIP_Real,
                                                          SCIP_Real) = nullptr;
    // The solutions the library keeps, best first by its own objective.
    int (*SCIPgetNSols)(Scip*) = nullptr;
    SCIP_Sol** (*SCIPgetSols)(Scip*) = nullptr;
    SCIP_Retcode (*SCIPpresolve)(Scip*) = nullptr;
    // The transformed constraint of an original one (null where the
    // presolve removed it), and a linear constraint's dual value and Farkas
    // multiplier in the last LP, in the transformed problem's sense
    // (minimising).
    SCIP_Retcode (*SCIPgetTransformedCons)(Scip*, SCIP_Cons*, SCIP_Cons**) = nullptr;
    SCIP_Real (*SCIPgetDualsolLinear)(Scip*, SCIP_Cons*) = nullptr;
    SCIP_Real (*SCIPgetDualfarkasLinear)(Scip*, SCIP_Cons*) = nullptr;
    // Whether the library holds a ray of its unbounded LP, and a variable's
    // entry in it.
    SCIP_Bool (*SCIPhasPrimalRay)(Scip*) = nullptr;
    SCIP_Real (*SCIPgetPrimalRayVal)(Scip*, SCIP_Var*) = nullptr;

    // The warm re-solve of the last LP (c_scip_warm_lp_names): the LP
    // solver's interface of the solved problem, its parameters, size, basis
    // (a status per column and per row), primal simplex, optimality and
    // solution (objective, columns' values, rows' duals, rows' activities,
    // reduced costs; a null array is not filled); a linear constraint's row
    // of the LP and the row's place in it (-1: not in the LP); a variable's
    // transformed variable, its status and column, and the column's place.
    SCIP_Retcode (*SCIPgetLPI)(Scip*, SCIP_LPi**) = nullptr;
    SCIP_Retcode (*SCIPlpiGetRealpar)(SCIP_LPi*, int, SCIP_Real*) = nullptr;
    SCIP_Retcode (*SCIPlpiSetRealpar)(SCIP_LPi*, int, SCIP_Real) = nullptr;
    SCIP_Retcode (*SCIPlpiGetNRows)(SCIP_LPi*, int*) = nullptr;
    SCIP_Retcode (*SCIPlpiGetNCols)(SCIP_LPi*, int*) = nullptr;
    SCIP_Retcode (*SCIPlpiGetBase)(SCIP_LPi*, int*, int*) = nullptr;
    SCIP_Retcode (*SCIPlpiSetBase)(SCIP_LPi*, const int*, const int*) = nullptr;
    SCIP_Retcode (*SCIPlpiSolvePrimal)(SCIP_LPi*) = nullptr;
    SCIP_Bool (*SCIPlpiIsOptimal)(SCIP_LPi*) = nullptr;
    SCIP_Retcode (*SCIPlpiGetSol)(SCIP_LPi*, SCIP_Real*, SCIP_Real*, SCIP_Real*, SCIP_Real*, SCIP_Real*) = nullptr;
    SCIP_Row* (*SCIPgetRowLinear)(Scip*, SCIP_Cons*) = nullptr;
    int (*SCIProwGetLPPos)(SCIP_Row*) = nullptr;
    SCIP_Var* (*SCIPvarGetTransVar)(SCIP_Var*) = nullptr;
    SCIP_Col* (*SCIPvarGetCol)(SCIP_Var*) = nullptr;
    int (*SCIPvarGetStatus)(SCIP_Var*) = nullptr;
    int (*SCIPcolGetLPPos)(SCIP_Col*) = nullptr;
    // Whether every call of the warm re-solve is bound.
    bool warm_lp_bound() const;

    // Fills every entry from the loader's map of recorded functions; a name
    // the map lacks leaves its entry empty (the loader warns). Always true.
    bool init_functions(const zb::library_loader& loader);
};

// Values read from the library's records, through its accessors. The
// function table must be bound; each takes one library handle.
double get_infinity_value(const scip_function_owner& f, Scip* scip);
int SCIPgetStatus1(const scip_function_owner& f, Scip* scip);
const char* SCIPvarGetName1(const scip_function_owner& f, SCIP_Var* var);
double SCIPvarGetObj1(const scip_function_owner& f, SCIP_Var* var);
double SCIPvarGetLbOriginal1(const scip_function_owner& f, SCIP_Var* var);
double SCIPvarGetUbOriginal1(const scip_function_owner& f, SCIP_Var* var);
int SCIPvarGetType1(const scip_function_owner& f, SCIP_Var* var);
int SCIPvarGetProbindex1(const scip_function_owner& f, SCIP_Var* var);
const char* SCIPconsGetName1(const scip_function_owner& f, SCIP_Cons* cons);
SCIP_Conshdlr* SCIPconsGetHdlr1(const scip_function_owner& f, SCIP_Cons* cons);

}  // namespace scipa
