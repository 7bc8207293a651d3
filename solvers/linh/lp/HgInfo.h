/*
 * Exposes the results of a solve both as plain fields, which code sets directly, and as records
 * that each hold a pointer to one value. Because a record points at its value instead of holding a
 * copy, a change to the field is seen at once through the table, with no step to synchronise them.
 * The free functions work on such a table: they find a record by name, then read or report it
 * according to its type tag. Validity is not part of the table, so the functions that depend on it
 * take it as a separate argument.
 */
#pragma once
// HgInfo: the result record of one LINH solve (iteration counts, solution statuses, objective, MIP measures and
// KKT measures), with a table of named, typed records through which everything reads the values by name.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgFileType.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

struct HgLogOptions;
class HgOptions;
class HgLp;
struct HgBasis;
struct HgSolution;

// No enumerator is 0, so a zero-initialised tag matches no record type.
enum class HgInfoType : int32_t {
    kInt64 = -1,
    kInt = 1,
    kDouble = 2,
};

enum class InfoStatus : int32_t {
    kOk = 0,
    kUnknownName = 1,
    kIllegal = 2,
    kNotValid = 3,
};

// Common base that lets records of different value types share one vector. The tag is the only
// clue to the concrete type, so code must check it before casting down to reach the value.
class InfoRecord {
public:
    InfoRecord(HgInfoType type_, std::string name_, std::string description_, bool advanced_)
        : type(type_), name(std::move(name_)), description(std::move(description_)), advanced(advanced_) {}
    // Virtual so that deleting a record through a base pointer also runs the derived destructor.
    virtual ~InfoRecord() = default;

    HgInfoType type;
    std::string name;
    std::string description;
    bool advanced;
};

template <typename T, HgInfoType kType>
class InfoRecordOf : public InfoRecord {
public:
    // Writes the default through the pointer straight away, so building a record overwrites
    // whatever the field held. The pointer must therefore be non-null here, and the field must
    // outlive the record.
    InfoRecordOf(std::string name_, std::string description_, bool advanced_, T* value_pointer, T default_value_)
        : InfoRecord(kType, std::move(name_), std::move(description_), advanced_),
          value(value_pointer),
          default_value(default_value_) {
        *value = default_value;
    }
    T* value;
    T default_value;
};

using InfoRecordInt = InfoRecordOf<int, HgInfoType::kInt>;
using InfoRecordInt64 = InfoRecordOf<int64_t, HgInfoType::kInt64>;
using InfoRecordDouble = InfoRecordOf<double, HgInfoType::kDouble>;

struct HgInfoStruct {
    bool valid = false;
    // The one 64-bit count. Its address fits only an InfoRecordInt64, since the typed pointer of
    // the other records would not compile.
    int64_t mip_node_count = 0;
    int simplex_iteration_count = 0;
    int ipm_iteration_count = 0;
    int crossover_iteration_count = 0;
    int pdlp_iteration_count = 0;
    int qp_iteration_count = 0;
    int primal_solution_status = 0;
    int dual_solution_status = 0;
    int basis_validity = 0;
    double objective_function_value = 0;
    double mip_dual_bound = 0;
    double mip_gap = 0;
    double max_integrality_violation = 0;
    // Starts at -1, which no real count can be, so "not computed" stays distinct from a genuine 0.
    // The other infeasibility, residual and complementarity counts follow the same rule.
    int num_primal_infeasibilities = -1;
    double max_primal_infeasibility = 0;
    double sum_primal_infeasibilities = 0;
    int num_dual_infeasibilities = -1;
    double max_dual_infeasibility = 0;
    double sum_dual_infeasibilities = 0;
    int num_relative_primal_infeasibilities = -1;
    double max_relative_primal_infeasibility = 0;
    int num_relative_dual_infeasibilities = -1;
    double max_relative_dual_infeasibility = 0;
    int num_primal_residual_errors = -1;
    double max_primal_residual_error = 0;
    int num_dual_residual_errors = -1;
    double max_dual_residual_error = 0;
    int num_relative_primal_residual_errors = -1;
    double max_relative_primal_residual_error = 0;
    int num_relative_dual_residual_errors = -1;
    double max_relative_dual_residual_error = 0;
    int num_complementarity_violations = -1;
    double max_complementarity_violation = 0;
    double primal_dual_objective_error = 0;
    double primal_dual_integral = 0;
};

// Keeping the values in a base struct lets them be assigned as a whole without touching the
// records.
class HgInfo : public HgInfoStruct {
public:
    HgInfo() { initRecords(); }
    HgInfo(const HgInfo& other);
    HgInfo& operator=(const HgInfo& other);
    virtual ~HgInfo();

    // Records address fields by raw pointer, so entries copied from another object would still
    // read and write that object's fields. Copying therefore needs its own code instead of the
    // memberwise default.
    std::vector<InfoRecord*> records;

    void initRecords();
    void invalidate();
    void invalidateKkt();
    void invalidatePrimalKkt();
    void invalidateDualKkt();
    // Every field but primal_dual_integral identical (NaN never equal).
    bool equal(const HgInfo& other) const;

private:
    void deleteRecords();
};

InfoStatus getInfoIndex(const HgLogOptions& log_options, const std::string& name,
                        const std::vector<InfoRecord*>& records, int& index);
InfoStatus checkInfo(const HgLogOptions& log_options, const std::vector<InfoRecord*>& records);
// The type of the output variable selects the overload. A non-const reference does not convert, so
// the caller's variable must be exactly int64_t, int or double.
InfoStatus getLocalInfoValue(const HgLogOptions& log_options, const std::string& name, bool valid,
                             const std::vector<InfoRecord*>& records, int64_t& value);
InfoStatus getLocalInfoValue(const HgLogOptions& log_options, const std::string& name, bool valid,
                             const std::vector<InfoRecord*>& records, int& value);
InfoStatus getLocalInfoValue(const HgLogOptions& log_options, const std::string& name, bool valid,
                             const std::vector<InfoRecord*>& records, double& value);
InfoStatus getLocalInfoType(const HgLogOptions& log_options, const std::string& name,
                            const std::vector<InfoRecord*>& records, HgInfoType& type);
HgStatus writeInfoToFile(FILE* file, bool valid, const HgInfo& info, HgFileType file_type);
HgStatus writeInfoToFile(FILE* file, bool valid, const std::vector<InfoRecord*>& records, HgFileType file_type);
void reportInfo(FILE* file, const std::vector<InfoRecord*>& records, HgFileType file_type);
// The typed overloads are chosen by static type, so a caller holding an InfoRecord pointer has to
// cast by its tag first.
void reportInfo(FILE* file, const InfoRecordInt64& record, HgFileType file_type);
void reportInfo(FILE* file, const InfoRecordInt& record, HgFileType file_type);
void reportInfo(FILE* file, const InfoRecordDouble& record, HgFileType file_type);
HgDebugStatus debugInfo(const HgOptions& options, const HgLp& lp, const HgBasis& basis, const HgSolution& solution,
                        const HgInfo& info, HgModelStatus model_status);
HgDebugStatus debugNoInfo(const HgLogOptions& log_options, const HgInfo& info);

}  // namespace linh
