/*
 * Connects the program to a SCIP library loaded at run time by turning symbol names into typed
 * function pointers. The loader's map is the meeting point: names are recorded there first, then
 * init_functions copies the addresses into the table. Optional warm re-solve names have to be
 * recorded by record_warm_lp_functions before init_functions runs, or warm_lp_bound stays false on
 * a fresh table. The free functions at the end call through a table that is already bound.
 */
#include "solvers/scip/scip_function_owner.h"

#include "core/base/library_loader.h"

namespace scipa {

namespace {

// Casts the recorded address to the entry's own function type.
template <typename Fn>
void bind(const zb::library_loader& loader, const char* name, Fn& entry) {
    // Fn is deduced from the table's member, so the cast follows whatever signature the header
    // declares. The compiler cannot compare that signature with the library's: a wrong parameter
    // type there still builds and fails at the call.
    entry = reinterpret_cast<Fn>(loader.get_function_from_map(name));
}

}  // namespace

// Works on the loader's map alone and touches no table, so tables bound earlier do not gain these
// entries until init_functions runs again.
void record_warm_lp_functions(zb::library_loader& loader) {
    const auto record_if_found = [&](const char* name) {
        // The order of the tests matters: a name already in the map is not added twice, and one
        // without an address in the library never reaches add_function_to_map.
        if (!loader.has_function(name) && loader.get_function_link(name) != nullptr) loader.add_function_to_map(name);
    };
    for (const char* name : c_scip_warm_lp_names) record_if_found(name);
    for (const char* name : c_scip_warm_lp_accessor_names) record_if_found(name);
}

// The one argument serves as both the lookup text and the member to fill, so a member has to be
// spelled exactly like the library's symbol. The macro relies on a variable called loader and on
// the members being in scope, which ties it to init_functions.
#define SCIPA_BIND(name) bind(loader, #name, name)
// A call the library may lack: left empty, without a message, where the
// loader has not recorded it.
#define SCIPA_BIND_IF_RECORDED(name) \
    if (loader.has_function(#name)) bind(loader, #name, name)

// Since the result does not depend on what was found, a caller learns of a missing function from
// the loader or from a null entry, not from the return value.
bool scip_function_owner::init_functions(const zb::library_loader& loader) {
    // Entries are looked up by name, so the order of these lines has no effect on the result.
    SCIPA_BIND(SCIPmajorVersion);
    SCIPA_BIND(SCIPminorVersion);
    SCIPA_BIND(SCIPtechVersion);
    SCIPA_BIND(SCIPcreate);
    SCIPA_BIND(SCIPfree);
    SCIPA_BIND(SCIPincludeDefaultPlugins);
    SCIPA_BIND(SCIPsetEmphasis);
    SCIPA_BIND(SCIPcreateProbBasic);
    SCIPA_BIND(SCIPsetObjsense);
    SCIPA_BIND(SCIPfreeTransform);
    SCIPA_BIND(SCIPcreateVarBasic);
    SCIPA_BIND(SCIPchgVarObj);
    SCIPA_BIND(SCIPaddVar);
    SCIPA_BIND(SCIPreleaseVar);
    SCIPA_BIND(SCIPaddOrigObjoffset);
    SCIPA_BIND(SCIPcreateConsBasicLinear);
    SCIPA_BIND(SCIPaddCons);
    SCIPA_BIND(SCIPreleaseCons);
    SCIPA_BIND(SCIPreadProb);
    SCIPA_BIND(SCIPsolve);
    SCIPA_BIND(SCIPgetPrimalbound);
    SCIPA_BIND(SCIPgetDualbound);
    SCIPA_BIND(SCIPgetLPObjval);
    SCIPA_BIND(SCIPgetBestSol);
    SCIPA_BIND(SCIPcheckSolOrig);
    SCIPA_BIND(SCIPgetSolOrigObj);
    SCIPA_BIND(SCIPcreateFiniteSolCopy);
    SCIPA_BIND(SCIPfreeSol);
    SCIPA_BIND(SCIPgetSolVal);
    SCIPA_BIND(SCIPgetGap);
    SCIPA_BIND(SCIPgetNLPIterations);
    SCIPA_BIND(SCIPgetNNodes);
    SCIPA_BIND(SCIPsetParam);
    SCIPA_BIND(SCIPsetBoolParam);
    SCIPA_BIND(SCIPsetIntParam);
    SCIPA_BIND(SCIPsetLongintParam);
    SCIPA_BIND(SCIPsetRealParam);
    SCIPA_BIND(SCIPsetCharParam);
    SCIPA_BIND(SCIPsetStringParam);
    SCIPA_BIND(SCIPgetParam);
    SCIPA_BIND(SCIPgetBoolParam);
    SCIPA_BIND(SCIPgetIntParam);
    SCIPA_BIND(SCIPgetLongintParam);
    SCIPA_BIND(SCIPgetRealParam);
    SCIPA_BIND(SCIPgetCharParam);
    SCIPA_BIND(SCIPgetStringParam);
    SCIPA_BIND(SCIPwriteParams);
    SCIPA_BIND(SCIPhashtableRetrieve);
    SCIPA_BIND(SCIPmessagehdlrCreate);
    SCIPA_BIND(SCIPmessageSetErrorPrinting);
    SCIPA_BIND(SCIPsetMessagehdlr);
    SCIPA_BIND(SCIPresetParams);
    SCIPA_BIND(SCIPsetHeuristics);
    SCIPA_BIND(SCIPsetPresolving);
    SCIPA_BIND(SCIPgetProbName);
    SCIPA_BIND(SCIPgetObjsense);
    SCIPA_BIND(SCIPgetOrigObjoffset);
    SCIPA_BIND(SCIPgetVars);
    SCIPA_BIND(SCIPgetNVars);
    SCIPA_BIND(SCIPgetConss);
    SCIPA_BIND(SCIPgetNConss);
    SCIPA_BIND(SCIPgetOrigVars);
    SCIPA_BIND(SCIPgetNOrigVars);
    SCIPA_BIND(SCIPgetOrigConss);
    SCIPA_BIND(SCIPgetNOrigConss);
    SCIPA_BIND(SCIPconshdlrGetName);
    SCIPA_BIND(SCIPgetNVarsLinear);
    SCIPA_BIND(SCIPgetVarsLinear);
    SCIPA_BIND(SCIPgetValsLinear);
    SCIPA_BIND(SCIPgetLhsLinear);
    SCIPA_BIND(SCIPgetRhsLinear);

    // These accessors are bound without a guard, like the group above, because the adapter counts
    // on them.
    SCIPA_BIND(SCIPinfinity);
    SCIPA_BIND(SCIPgetStatus);
    SCIPA_BIND(SCIPmessagehdlrGetData);
    SCIPA_BIND(SCIPvarGetName);
    SCIPA_BIND(SCIPvarGetObj);
    SCIPA_BIND(SCIPvarGetLbOriginal);
    SCIPA_BIND(SCIPvarGetUbOriginal);
    SCIPA_BIND(SCIPvarGetType);
    SCIPA_BIND(SCIPvarGetProbindex);
    SCIPA_BIND(SCIPconsGetName);
    SCIPA_BIND(SCIPconsGetHdlr);
    SCIPA_BIND(SCIPparamGetType);
    SCIPA_BIND(SCIPinterruptSolve);
    SCIPA_BIND(SCIPinterruptLP);
    SCIPA_BIND(SCIPgetStage);
    SCIPA_BIND(SCIPmessagehdlrRelease);
    SCIPA_BIND(SCIPmessageSetErrorPrintingDefault);
    SCIPA_BIND(SCIPcreateConsBasicQuadraticNonlinear);
    SCIPA_BIND(SCIPgetNSols);
    SCIPA_BIND(SCIPgetSols);
    SCIPA_BIND(SCIPpresolve);
    SCIPA_BIND(SCIPgetTransformedCons);
    SCIPA_BIND(SCIPgetDualsolLinear);
    SCIPA_BIND(SCIPgetDualfarkasLinear);
    SCIPA_BIND(SCIPhasPrimalRay);
    SCIPA_BIND(SCIPgetPrimalRayVal);
    // From here on a name missing from the map skips the assignment, so the entry keeps its
    // earlier value, which is null in a fresh table.
    SCIPA_BIND_IF_RECORDED(SCIPgetLPI);
    SCIPA_BIND_IF_RECORDED(SCIPlpiGetRealpar);
    SCIPA_BIND_IF_RECORDED(SCIPlpiSetRealpar);
    SCIPA_BIND_IF_RECORDED(SCIPlpiGetNRows);
    SCIPA_BIND_IF_RECORDED(SCIPlpiGetNCols);
    SCIPA_BIND_IF_RECORDED(SCIPlpiGetBase);
    SCIPA_BIND_IF_RECORDED(SCIPlpiSetBase);
    SCIPA_BIND_IF_RECORDED(SCIPlpiSolvePrimal);
    SCIPA_BIND_IF_RECORDED(SCIPlpiIsOptimal);
    SCIPA_BIND_IF_RECORDED(SCIPlpiGetSol);
    SCIPA_BIND_IF_RECORDED(SCIPgetRowLinear);
    SCIPA_BIND_IF_RECORDED(SCIProwGetLPPos);
    SCIPA_BIND_IF_RECORDED(SCIPvarGetTransVar);
    SCIPA_BIND_IF_RECORDED(SCIPvarGetCol);
    SCIPA_BIND_IF_RECORDED(SCIPvarGetStatus);
    SCIPA_BIND_IF_RECORDED(SCIPcolGetLPPos);
    return true;
}

// The test covers the same 16 entries that are bound conditionally: 14 from c_scip_warm_lp_names
// and 2 from the accessor list. With 15 of them bound it returns false. A further call for the
// re-solve needs a name in a list, a member, a guarded bind and a term here.
bool scip_function_owner::warm_lp_bound() const {
    return SCIPgetLPI != nullptr && SCIPlpiGetRealpar != nullptr && SCIPlpiSetRealpar != nullptr &&
           SCIPlpiGetNRows != nullptr && SCIPlpiGetNCols != nullptr && SCIPlpiGetBase != nullptr &&
           SCIPlpiSetBase != nullptr && SCIPlpiSolvePrimal != nullptr && SCIPlpiIsOptimal != nullptr &&
           SCIPlpiGetSol != nullptr && SCIPgetRowLinear != nullptr && SCIProwGetLPPos != nullptr &&
           SCIPvarGetTransVar != nullptr && SCIPvarGetCol != nullptr && SCIPvarGetStatus != nullptr &&
           SCIPcolGetLPPos != nullptr;
}

#undef SCIPA_BIND_IF_RECORDED
#undef SCIPA_BIND

// Infinity is a numerical setting of the SCIP instance, so it is asked of the instance instead of
// being assumed constant.
double get_infinity_value(const scip_function_owner& f, Scip* scip) { return f.SCIPinfinity(scip); }

// Hands back the raw code for comparison with the c_scip_status constants, for example 1 for
// optimal and 23 for a time limit.
int SCIPgetStatus1(const scip_function_owner& f, Scip* scip) { return f.SCIPgetStatus(scip); }

// The text stays owned by the library's variable; copy it if it must outlive that variable.
const char* SCIPvarGetName1(const scip_function_owner& f, SCIP_Var* var) { return f.SCIPvarGetName(var); }

double SCIPvarGetObj1(const scip_function_owner& f, SCIP_Var* var) { return f.SCIPvarGetObj(var); }

// An unbounded side comes back as minus or plus the library's infinity, so compare it with
// get_infinity_value, not with an IEEE infinity.
double SCIPvarGetLbOriginal1(const scip_function_owner& f, SCIP_Var* var) { return f.SCIPvarGetLbOriginal(var); }

double SCIPvarGetUbOriginal1(const scip_function_owner& f, SCIP_Var* var) { return f.SCIPvarGetUbOriginal(var); }

// The code is passed on unchecked; 0 to 3 correspond to scip_var_type.
int SCIPvarGetType1(const scip_function_owner& f, SCIP_Var* var) { return f.SCIPvarGetType(var); }

// The index is -1 for a variable that is not active in the problem, so test it before using it as
// an array position.
int SCIPvarGetProbindex1(const scip_function_owner& f, SCIP_Var* var) { return f.SCIPvarGetProbindex(var); }

const char* SCIPconsGetName1(const scip_function_owner& f, SCIP_Cons* cons) { return f.SCIPconsGetName(cons); }

// The handler's name, read with SCIPconshdlrGetName, tells the kind of constraint; establish that
// it is linear before using the linear accessors.
SCIP_Conshdlr* SCIPconsGetHdlr1(const scip_function_owner& f, SCIP_Cons* cons) { return f.SCIPconsGetHdlr(cons); }

}  // namespace scipa
