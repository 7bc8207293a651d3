/*
 * Keeps solver results as plain struct fields and, beside them, a list of records that give each
 * registered field a name, a description, a type and a pointer to its value. Lookups by name, the
 * writers and debugNoInfo go through the records, while the invalidate methods and equal touch the
 * fields directly. Because the records point into their own object, each HgInfo needs its own set,
 * and copying transfers field values only. The position of a record serves as its index, so the
 * order set in initRecords matters to callers and to debugNoInfo.
 */
#include "solvers/linh/lp/HgInfo.h"

#include <cmath>
#include <limits>

#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {
// Marks a measure as unknown. It exceeds any finite tolerance, so an invalidated error cannot pass
// for a small one.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Words for the type messages of the value getters. The switch has no default, and the empty text
// after it only covers a value outside the enumerators.
const char* typeWord(HgInfoType type) {
    switch (type) {
        case HgInfoType::kInt: return "int";
        case HgInfoType::kInt64: return "int64";
        case HgInfoType::kDouble: return "double";
    }
    return "";
}

// The value pointer sits in the derived records, so the type tag must match the real class for the
// cast to hold. The untyped result serves only for comparing addresses in checkInfo.
const void* valuePointer(const InfoRecord* record) {
    switch (record->type) {
        case HgInfoType::kInt: return static_cast<const InfoRecordInt*>(record)->value;
        case HgInfoType::kInt64: return static_cast<const InfoRecordInt64*>(record)->value;
        case HgInfoType::kDouble: return static_cast<const InfoRecordDouble*>(record)->value;
    }
    return nullptr;
}

// Index of the first record of that name, or -1.
int findInfo(const std::string& name, const std::vector<InfoRecord*>& records) {
    // A linear scan with exact, case-sensitive comparison. If two records shared a name, the later
    // one could not be reached, which is one reason for checkInfo to reject duplicates.
    for (std::size_t k = 0; k < records.size(); k++)
        if (records[k]->name == name) return static_cast<int>(k);
    return -1;
}

// Shared by getInfoIndex and by the value and type getters, so the text names getInfoIndex
// whichever of them failed to find the name.
void logUnknown(const HgLogOptions& log_options, const std::string& name) {
    hgLogUser(log_options, HgLogType::kError, "getInfoIndex: Info <%s> is unknown\n", name.c_str());
}
}  // namespace

// The records are built first, pointing at the fields of the new object, and the values are copied
// last so that they stand whatever the setup of the records wrote. Copying other.records instead
// would leave pointers into other and make both destructors delete the same records.
HgInfo::HgInfo(const HgInfo& other) : HgInfoStruct() {
    initRecords();
    static_cast<HgInfoStruct&>(*this) = static_cast<const HgInfoStruct&>(other);
}

// Only the struct part is assigned. The records of this object already point at its own fields and
// show the new values at once, without being rebuilt.
HgInfo& HgInfo::operator=(const HgInfo& other) {
    if (this != &other) static_cast<HgInfoStruct&>(*this) = static_cast<const HgInfoStruct&>(other);
    return *this;
}

HgInfo::~HgInfo() { deleteRecords(); }

// The object owns its records through raw pointers. Emptying the list after the deletes keeps a
// later call from deleting them twice.
void HgInfo::deleteRecords() {
    for (InfoRecord* record : records) delete record;
    records.clear();
}

// Registers the fields in a fixed order, which is also the order of the written output. It appends
// without clearing, so a second call on a filled list would give duplicate names and pointers. The
// flag valid has no record and must be handled separately wherever records are walked.
void HgInfo::initRecords() {
    const bool advanced = false;
    // Takes an initial value because the integers differ: counts of work start at 0, while counts
    // of infeasibilities, errors and violations start at -1, which tells "not computed" from "none
    // found".
    auto add_int = [&](const char* name, const char* description, int* value, int initial) {
        records.push_back(new InfoRecordInt(name, description, advanced, value, initial));
    };
    auto add_double = [&](const char* name, const char* description, double* value) {
        records.push_back(new InfoRecordDouble(name, description, advanced, value, 0.0));
    };
    add_int("simplex_iteration_count", "Iteration count for simplex solver", &simplex_iteration_count, 0);
    add_int("ipm_iteration_count", "Iteration count for IPM solver", &ipm_iteration_count, 0);
    add_int("crossover_iteration_count", "Iteration count for crossover", &crossover_iteration_count, 0);
    add_int("pdlp_iteration_count", "Iteration count for PDLP solver", &pdlp_iteration_count, 0);
    add_int("qp_iteration_count", "Iteration count for QP solver", &qp_iteration_count, 0);
    add_int("primal_solution_status",
            "Model primal solution status: 0 => No solution; 1 => Infeasible point; 2 => Feasible point",
            &primal_solution_status, 0);
    add_int("dual_solution_status",
            "Model dual solution status: 0 => No solution; 1 => Infeasible point; 2 => Feasible point",
            &dual_solution_status, 0);
    add_int("basis_validity", "Model basis validity: 0 => Invalid; 1 => Valid", &basis_validity, 0);
    add_double("objective_function_value", "Objective function value", &objective_function_value);
    // The node count is the one 64-bit field, so its record is created directly instead of through
    // a helper. Reading it by name needs the int64_t overload of getLocalInfoValue.
    records.push_back(new InfoRecordInt64("mip_node_count", "MIP solver node count", advanced, &mip_node_count, 0));
    add_double("mip_dual_bound", "MIP solver dual bound", &mip_dual_bound);
    add_double("mip_gap", "MIP solver gap (%)", &mip_gap);
    add_double("max_integrality_violation", "Max integrality violation", &max_integrality_violation);
    add_int("num_primal_infeasibilities", "Number of primal infeasibilities", &num_primal_infeasibilities, -1);
    add_double("max_primal_infeasibility", "Maximum primal infeasibility", &max_primal_infeasibility);
    add_double("sum_primal_infeasibilities", "Sum of primal infeasibilities", &sum_primal_infeasibilities);
    add_int("num_dual_infeasibilities", "Number of dual infeasibilities", &num_dual_infeasibilities, -1);
    add_double("max_dual_infeasibility", "Maximum dual infeasibility", &max_dual_infeasibility);
    add_double("sum_dual_infeasibilities", "Sum of dual infeasibilities", &sum_dual_infeasibilities);
    add_int("num_relative_primal_infeasibilities", "Number of relative primal infeasibilities",
            &num_relative_primal_infeasibilities, -1);
    add_double("max_relative_primal_infeasibility", "Maximum relative primal infeasibility",
               &max_relative_primal_infeasibility);
    add_int("num_relative_dual_infeasibilities", "Number of relative dual infeasibilities",
            &num_relative_dual_infeasibilities, -1);
    add_double("max_relative_dual_infeasibility", "Maximum relative dual infeasibility",
               &max_relative_dual_infeasibility);
    add_int("num_primal_residual_errors", "Number of primal residual errors", &num_primal_residual_errors, -1);
    add_double("max_primal_residual_error", "Maximum primal residual error", &max_primal_residual_error);
    add_int("num_dual_residual_errors", "Number of dual residual errors", &num_dual_residual_errors, -1);
    add_double("max_dual_residual_error", "Maximum dual residual error", &max_dual_residual_error);
    add_int("num_relative_primal_residual_errors", "Number of relative primal residual errors",
            &num_relative_primal_residual_errors, -1);
    add_double("max_relative_primal_residual_error", "Maximum relative primal residual error",
               &max_relative_primal_residual_error);
    add_int("num_relative_dual_residual_errors", "Number of relative dual residual errors",
            &num_relative_dual_residual_errors, -1);
    add_double("max_relative_dual_residual_error", "Maximum relative dual residual error",
               &max_relative_dual_residual_error);
    add_int("num_complementarity_violations", "Number of complementarity violations", &num_complementarity_violations,
            -1);
    add_double("max_complementarity_violation", "Max complementarity violation", &max_complementarity_violation);
    add_double("primal_dual_objective_error", "Primal-dual objective deviation", &primal_dual_objective_error);
    add_double("primal_dual_integral", "Primal-dual integral", &primal_dual_integral);
}

// Makes the primal measures unknown: counts become -1 and sizes infinite, so nothing looks like a
// perfect 0. The iteration counts and the objective value are kept.
void HgInfo::invalidatePrimalKkt() {
    primal_solution_status = kSolutionStatusNone;
    num_primal_infeasibilities = -1;
    max_primal_infeasibility = kInf;
    sum_primal_infeasibilities = kInf;
    num_relative_primal_infeasibilities = -1;
    max_relative_primal_infeasibility = kInf;
    num_primal_residual_errors = -1;
    max_primal_residual_error = kInf;
    num_relative_primal_residual_errors = -1;
    max_relative_primal_residual_error = kInf;
    // Complementarity and the objective gap need both a primal and a dual solution, so losing
    // either one makes them unknown. That is why invalidateDualKkt resets the same three fields.
    num_complementarity_violations = -1;
    max_complementarity_violation = kInf;
    primal_dual_objective_error = kInf;
}

// Counterpart for the dual side; the primal status and the purely primal measures stay as they
// are.
void HgInfo::invalidateDualKkt() {
    dual_solution_status = kSolutionStatusNone;
    num_dual_infeasibilities = -1;
    max_dual_infeasibility = kInf;
    sum_dual_infeasibilities = kInf;
    num_relative_dual_infeasibilities = -1;
    max_relative_dual_infeasibility = kInf;
    num_dual_residual_errors = -1;
    max_dual_residual_error = kInf;
    num_relative_dual_residual_errors = -1;
    max_relative_dual_residual_error = kInf;
    num_complementarity_violations = -1;
    max_complementarity_violation = kInf;
    primal_dual_objective_error = kInf;
}

// The fields shared by both calls are set twice to the same values, so the order of the calls
// makes no difference.
void HgInfo::invalidateKkt() {
    invalidatePrimalKkt();
    invalidateDualKkt();
}

// Puts the registered fields and valid into the state that debugNoInfo later takes as its
// reference. A new field has to be reset here too, or a stale value would remain after
// invalidation.
void HgInfo::invalidate() {
    valid = false;
    simplex_iteration_count = -1;
    ipm_iteration_count = -1;
    crossover_iteration_count = -1;
    pdlp_iteration_count = -1;
    qp_iteration_count = -1;
    basis_validity = kBasisValidityInvalid;
    objective_function_value = kInf;
    mip_node_count = -1;
    // Not all fields use -1 or infinity: this bound goes to 0, and the primal-dual integral below
    // goes to minus infinity. A test for "unknown" therefore has to know the field.
    mip_dual_bound = 0;
    mip_gap = kInf;
    max_integrality_violation = kInf;
    invalidateKkt();
    primal_dual_integral = -kInf;
}

// Compares values only; the copies are of the plain struct, so records and their addresses do not
// count. primal_dual_integral is left out, and two infos that differ only there are equal. Doubles
// are compared exactly: two infinities match, but a NaN makes the result false, even against the
// same object. The field list is kept by hand, so a new field goes unnoticed until it is added.
bool HgInfo::equal(const HgInfo& other) const {
    HgInfoStruct a = *this;
    HgInfoStruct b = other;
    a.primal_dual_integral = 0;
    b.primal_dual_integral = 0;
    return a.valid == b.valid && a.mip_node_count == b.mip_node_count &&
           a.simplex_iteration_count == b.simplex_iteration_count && a.ipm_iteration_count == b.ipm_iteration_count &&
           a.crossover_iteration_count == b.crossover_iteration_count &&
           a.pdlp_iteration_count == b.pdlp_iteration_count && a.qp_iteration_count == b.qp_iteration_count &&
           a.primal_solution_status == b.primal_solution_status && a.dual_solution_status == b.dual_solution_status &&
           a.basis_validity == b.basis_validity && a.objective_function_value == b.objective_function_value &&
           a.mip_dual_bound == b.mip_dual_bound && a.mip_gap == b.mip_gap &&
           a.max_integrality_violation == b.max_integrality_violation &&
           a.num_primal_infeasibilities == b.num_primal_infeasibilities &&
           a.max_primal_infeasibility == b.max_primal_infeasibility &&
           a.sum_primal_infeasibilities == b.sum_primal_infeasibilities &&
           a.num_dual_infeasibilities == b.num_dual_infeasibilities &&
           a.max_dual_infeasibility == b.max_dual_infeasibility &&
           a.sum_dual_infeasibilities == b.sum_dual_infeasibilities &&
           a.num_relative_primal_infeasibilities == b.num_relative_primal_infeasibilities &&
           a.max_relative_primal_infeasibility == b.max_relative_primal_infeasibility &&
           a.num_relative_dual_infeasibilities == b.num_relative_dual_infeasibilities &&
           a.max_relative_dual_infeasibility == b.max_relative_dual_infeasibility &&
           a.num_primal_residual_errors == b.num_primal_residual_errors &&
           a.max_primal_residual_error == b.max_primal_residual_error &&
           a.num_dual_residual_errors == b.num_dual_residual_errors &&
           a.max_dual_residual_error == b.max_dual_residual_error &&
           a.num_relative_primal_residual_errors == b.num_relative_primal_residual_errors &&
           a.max_relative_primal_residual_error == b.max_relative_primal_residual_error &&
           a.num_relative_dual_residual_errors == b.num_relative_dual_residual_errors &&
           a.max_relative_dual_residual_error == b.max_relative_dual_residual_error &&
           a.num_complementarity_violations == b.num_complementarity_violations &&
           a.max_complementarity_violation == b.max_complementarity_violation &&
           a.primal_dual_objective_error == b.primal_dual_objective_error;
}

// On an unknown name index becomes the number of records, one past the last valid position, and
// not the -1 of findInfo. Callers should go by the returned status before using it as a subscript.
InfoStatus getInfoIndex(const HgLogOptions& log_options, const std::string& name,
                        const std::vector<InfoRecord*>& records, int& index) {
    index = findInfo(name, records);
    if (index >= 0) return InfoStatus::kOk;
    index = static_cast<int>(records.size());
    logUnknown(log_options, name);
    return InfoStatus::kUnknownName;
}

// Tests the list for two mistakes in registration: a repeated name, which would hide a record from
// lookups, and two records of one type that share a field. It goes on after an error, so one run
// logs all clashes. The comparisons grow with the square of the list length.
InfoStatus checkInfo(const HgLogOptions& log_options, const std::vector<InfoRecord*>& records) {
    bool error_found = false;
    const int num_records = static_cast<int>(records.size());
    for (int i = 0; i < num_records; i++) {
        const InfoRecord* record_i = records[static_cast<std::size_t>(i)];
        // Runs over all ordered pairs, so a clash is logged from both sides: records 3 and 9 with
        // one name give a message for 3 against 9 and another for 9 against 3.
        for (int j = 0; j < num_records; j++) {
            if (j == i) continue;
            const InfoRecord* record_j = records[static_cast<std::size_t>(j)];
            if (record_i->name == record_j->name) {
                hgLogUser(log_options, HgLogType::kError,
                          "checkInfo: Info %d (\"%s\") has the same name as info %d <%s>\n", i, record_i->name.c_str(),
                          j, record_j->name.c_str());
                error_found = true;
            }
        }
        for (int j = 0; j < num_records; j++) {
            if (j == i) continue;
            const InfoRecord* record_j = records[static_cast<std::size_t>(j)];
            // Only records of equal type are compared by address. Null pointers are not a clash,
            // since two records without a field share nothing.
            if (record_j->type != record_i->type) continue;
            if (valuePointer(record_i) != nullptr && valuePointer(record_i) == valuePointer(record_j)) {
                hgLogUser(log_options, HgLogType::kError,
                          "checkInfo: Info %d (\"%s\") has the same value pointer as info %d (\"%s\")\n", i,
                          record_i->name.c_str(), j, record_j->name.c_str());
                error_found = true;
            }
        }
    }
    if (error_found) return InfoStatus::kIllegal;
    hgLogUser(log_options, HgLogType::kInfo, "checkInfo: Info are OK\n");
    return InfoStatus::kOk;
}

namespace {
// Common body of the three getters. Record must be the record class that belongs to wanted,
// because the tag test is what justifies the cast. value is written only when kOk is returned; in
// the other cases it keeps what the caller had in it.
template <typename Record, typename T>
InfoStatus getInfoValueOfType(const HgLogOptions& log_options, const std::string& name, bool valid,
                              const std::vector<InfoRecord*>& records, T& value, HgInfoType wanted) {
    const int index = findInfo(name, records);
    if (index < 0) {
        logUnknown(log_options, name);
        return InfoStatus::kUnknownName;
    }
    // The order of the tests shows in the result: an unknown name is reported even for invalid
    // info, whereas a wrong type on invalid info gives kNotValid without a message.
    if (!valid) return InfoStatus::kNotValid;
    const InfoRecord* record = records[static_cast<std::size_t>(index)];
    // Types must match exactly and nothing is converted: asking for simplex_iteration_count with a
    // double gives kIllegal, although the number would fit.
    if (record->type == wanted) {
        value = *static_cast<const Record*>(record)->value;
        return InfoStatus::kOk;
    }
    // Selects the message by the type the caller asked for, while typeWord names the type the
    // record has.
    switch (wanted) {
        case HgInfoType::kInt64:
            hgLogUser(log_options, HgLogType::kError,
                      "getInfoValue: Info \"%s\" requires value of type %s, not int64_t\n", name.c_str(),
                      typeWord(record->type));
            break;
        case HgInfoType::kInt:
            hgLogUser(log_options, HgLogType::kError, "getInfoValue: Info <%s> requires value of type %s, not %s\n",
                      name.c_str(), typeWord(record->type), "int");
            break;
        case HgInfoType::kDouble:
            hgLogUser(log_options, HgLogType::kError, "getInfoValue: Info <%s> requires value of type %s, not double\n",
                      name.c_str(), typeWord(record->type));
            break;
    }
    return InfoStatus::kIllegal;
}
}  // namespace

// The type of the value argument picks the overload and with it the accepted record type. A caller
// must therefore declare the variable with the exact type, which getLocalInfoType can tell
// beforehand.
InfoStatus getLocalInfoValue(const HgLogOptions& log_options, const std::string& name, bool valid,
                             const std::vector<InfoRecord*>& records, int64_t& value) {
    return getInfoValueOfType<InfoRecordInt64>(log_options, name, valid, records, value, HgInfoType::kInt64);
}

InfoStatus getLocalInfoValue(const HgLogOptions& log_options, const std::string& name, bool valid,
                             const std::vector<InfoRecord*>& records, int& value) {
    return getInfoValueOfType<InfoRecordInt>(log_options, name, valid, records, value, HgInfoType::kInt);
}

InfoStatus getLocalInfoValue(const HgLogOptions& log_options, const std::string& name, bool valid,
                             const std::vector<InfoRecord*>& records, double& value) {
    return getInfoValueOfType<InfoRecordDouble>(log_options, name, valid, records, value, HgInfoType::kDouble);
}

// Needs no valid flag, because the type of a record does not depend on whether its value is
// current. type is left unchanged for an unknown name.
InfoStatus getLocalInfoType(const HgLogOptions& log_options, const std::string& name,
                            const std::vector<InfoRecord*>& records, HgInfoType& type) {
    const int index = findInfo(name, records);
    if (index < 0) {
        logUnknown(log_options, name);
        return InfoStatus::kUnknownName;
    }
    type = records[static_cast<std::size_t>(index)]->type;
    return InfoStatus::kOk;
}

// Unpacks the record list and forwards. Validity comes from the valid argument here, not from
// info.valid.
HgStatus writeInfoToFile(FILE* file, bool valid, const HgInfo& info, HgFileType file_type) {
    return writeInfoToFile(file, valid, info.records, file_type);
}

HgStatus writeInfoToFile(FILE* file, bool valid, const std::vector<InfoRecord*>& records, HgFileType file_type) {
    // Markdown output lists names, descriptions and types without values, so it can be written for
    // invalid info. The other formats print values and would show stale ones; they give a warning
    // and leave the file untouched.
    if (file_type != HgFileType::kMarkdown && !valid) return HgStatus::kWarning;
    reportInfo(file, records, file_type);
    return HgStatus::kOk;
}

// Writes the records in list order. The type tag selects the cast and thereby the overload; what
// is neither int nor int64 is treated as a double, so a new type needs its own case here.
void reportInfo(FILE* file, const std::vector<InfoRecord*>& records, HgFileType file_type) {
    for (const InfoRecord* record : records) {
        switch (record->type) {
            case HgInfoType::kInt: reportInfo(file, *static_cast<const InfoRecordInt*>(record), file_type); break;
            case HgInfoType::kInt64: reportInfo(file, *static_cast<const InfoRecordInt64*>(record), file_type); break;
            default: reportInfo(file, *static_cast<const InfoRecordDouble*>(record), file_type); break;
        }
    }
}

// The full text puts description and type into lines starting with # above the assignment.
// Markdown escapes name and description, since an underscore, as in mip_node_count, can act as
// markup. Other formats print one line with the name padded to 30 characters; a longer name such
// as num_relative_primal_infeasibilities is not cut and moves its equals sign to the right.
void reportInfo(FILE* file, const InfoRecordInt64& record, HgFileType file_type) {
    if (file_type == HgFileType::kFullText)
        std::fprintf(file, "\n# %s\n# [type: int64_t]\n%s = %lld\n", record.description.c_str(), record.name.c_str(),
                     static_cast<long long>(*record.value));
    else if (file_type == HgFileType::kMarkdown)
        std::fprintf(file, "## %s\n- %s\n- Type: long integer\n", hgInsertMdEscapes(record.name).c_str(),
                     hgInsertMdEscapes(record.description).c_str());
    else
        std::fprintf(file, "%-30s = %lld\n", record.name.c_str(), static_cast<long long>(*record.value));
}

// Same three layouts as the 64-bit overload, with %d matching the int behind the pointer.
void reportInfo(FILE* file, const InfoRecordInt& record, HgFileType file_type) {
    if (file_type == HgFileType::kFullText)
        std::fprintf(file, "\n# %s\n# [type: HgInt]\n%s = %d\n", record.description.c_str(), record.name.c_str(),
                     *record.value);
    else if (file_type == HgFileType::kMarkdown)
        std::fprintf(file, "## %s\n- %s\n- Type: integer\n", hgInsertMdEscapes(record.name).c_str(),
                     hgInsertMdEscapes(record.description).c_str());
    else
        std::fprintf(file, "%-30s = %d\n", record.name.c_str(), *record.value);
}

// %g keeps six significant digits, so 1234567.8 appears as 1.23457e+06 and the text does not give
// back the exact value. An unknown measure is printed as inf.
void reportInfo(FILE* file, const InfoRecordDouble& record, HgFileType file_type) {
    if (file_type == HgFileType::kFullText)
        std::fprintf(file, "\n# %s\n# [type: double]\n%s = %g\n", record.description.c_str(), record.name.c_str(),
                     *record.value);
    else if (file_type == HgFileType::kMarkdown)
        std::fprintf(file, "## %s\n- %s\n- Type: double\n", hgInsertMdEscapes(record.name).c_str(),
                     hgInsertMdEscapes(record.description).c_str());
    else
        std::fprintf(file, "%-30s = %g\n", record.name.c_str(), *record.value);
}

namespace {
// One side (primal or dual) of the solution-status consistency check.
HgDebugStatus checkSolutionSide(const HgLogOptions& log_options, bool have, int num_infeasibilities, int status,
                                const char* side) {
    // With a solution present, its infeasibilities must have been counted and the status must
    // agree with the count: 0 requires feasible, 3 requires infeasible, and -1 is an error
    // whatever the status is.
    if (have) {
        if (num_infeasibilities < 0) {
            hgLogDev(log_options, HgLogType::kError, "Have %s solution but num_%s_infeasibilities = %d\n", side, side,
                     num_infeasibilities);
            return HgDebugStatus::kLogicalError;
        }
        if (num_infeasibilities == 0 && status != kSolutionStatusFeasible) {
            hgLogDev(log_options, HgLogType::kError, "Have %s solution and no infeasibilities but %s status = %d\n",
                     side, side, status);
            return HgDebugStatus::kLogicalError;
        }
        if (num_infeasibilities > 0 && status != kSolutionStatusInfeasible) {
            hgLogDev(log_options, HgLogType::kError, "Have %s solution and infeasibilities but %s status = %d\n", side,
                     side, status);
            return HgDebugStatus::kLogicalError;
        }
        return HgDebugStatus::kOk;
    }
    // Without a solution the status has to be none. The count is not looked at in this case.
    if (status != kSolutionStatusNone) {
        // The primal line of this check has no final newline.
        if (side[0] == 'p')
            hgLogDev(log_options, HgLogType::kError, "Have no primal solution but primal status = %d", status);
        else
            hgLogDev(log_options, HgLogType::kError, "Have no dual solution but dual status = %d\n", status);
        return HgDebugStatus::kLogicalError;
    }
    return HgDebugStatus::kOk;
}
}  // namespace

// Decides from the model status what the info ought to look like, then checks it against the
// solution. The result is kNotChecked when debugging is off, so that a skipped check is not
// mistaken for a passed one.
HgDebugStatus debugInfo(const HgOptions& options, const HgLp& /*lp*/, const HgBasis& /*basis*/,
                        const HgSolution& solution, const HgInfo& info, HgModelStatus model_status) {
    if (options.debug_level <= 0) return HgDebugStatus::kNotChecked;
    const int status = static_cast<int>(model_status);
    if (status > static_cast<int>(HgModelStatus::kMax)) return HgDebugStatus::kOk;
    // These statuses come with no solution data, so the info has to be in its invalidated state.
    // The test relies on the numeric order of the enumerators up to kModelEmpty; kMemoryLimit is
    // named separately because it is not covered by that range test.
    if (status <= static_cast<int>(HgModelStatus::kModelEmpty) || model_status == HgModelStatus::kMemoryLimit)
        return debugNoInfo(options.log_options, info);
    const HgDebugStatus primal =
        checkSolutionSide(options.log_options, solution.value_valid, info.num_primal_infeasibilities,
                          info.primal_solution_status, "primal");
    // A primal error ends the check, so a dual one is not logged in the same call.
    if (primal != HgDebugStatus::kOk) return primal;
    return checkSolutionSide(options.log_options, solution.dual_valid, info.num_dual_infeasibilities,
                             info.dual_solution_status, "dual");
}

// Compares info with a fresh object that has just been invalidated, so the expected values are
// defined in one place, HgInfo::invalidate. It goes through all pairs before giving its verdict,
// and the log then shows all the fields that differ.
HgDebugStatus debugNoInfo(const HgLogOptions& log_options, const HgInfo& info) {
    HgInfo invalid_info;
    invalid_info.invalidate();
    bool error_found = false;
    // Records are paired by position, which works because both lists come from the same
    // registration order. The smaller size keeps the subscripts within both lists. The type is
    // read from one record and used to cast both.
    const std::size_t num_records = std::min(info.records.size(), invalid_info.records.size());
    for (std::size_t index = 0; index < num_records; index++) {
        const InfoRecord* record = info.records[index];
        const InfoRecord* invalid_record = invalid_info.records[index];
        const int i = static_cast<int>(index);
        switch (record->type) {
            case HgInfoType::kDouble: {
                const double value = *static_cast<const InfoRecordDouble*>(record)->value;
                const double invalid_value = *static_cast<const InfoRecordDouble*>(invalid_record)->value;
                // Written as a negated equality: a NaN counts as a difference, while infinity
                // against infinity counts as equal, as it must for the many fields that are
                // invalidated to infinity.
                if (!(value == invalid_value)) {
                    hgLogDev(log_options, HgLogType::kDetailed, "debugNoInfo: Index %d has %g != %g ", i, value,
                             invalid_value);
                    error_found = true;
                }
                break;
            }
            case HgInfoType::kInt: {
                const int value = *static_cast<const InfoRecordInt*>(record)->value;
                const int invalid_value = *static_cast<const InfoRecordInt*>(invalid_record)->value;
                if (value != invalid_value) {
                    hgLogDev(log_options, HgLogType::kDetailed, "debugNoInfo: Index %d has %d != %d ", i, value,
                             invalid_value);
                    error_found = true;
                }
                break;
            }
            case HgInfoType::kInt64: {
                const int64_t value = *static_cast<const InfoRecordInt64*>(record)->value;
                const int64_t invalid_value = *static_cast<const InfoRecordInt64*>(invalid_record)->value;
                if (value != invalid_value) {
                    hgLogDev(log_options, HgLogType::kDetailed, "debugNoInfo: Index %d has %d != %d ", i,
                             static_cast<int>(value), static_cast<int>(invalid_value));
                    error_found = true;
                }
                break;
            }
        }
    }
    // valid has no record, so the loop cannot see it and it is compared here. An info with all
    // fields reset but still marked valid is therefore an error.
    if (error_found || info.valid != invalid_info.valid) return HgDebugStatus::kLogicalError;
    return HgDebugStatus::kOk;
}

}  // namespace linh
