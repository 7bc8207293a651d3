// linh_solver: passing a model in, model, basis, solution and options files.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/io/Filereader.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/io/HgSolutionFiles.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgOptionsFile.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

// Converts the int counts and indices of the model to container sizes. A negative int would wrap
// to a huge size_t, so callers must rule out or clamp negative values before using the result.
size_t sz(int n) { return static_cast<size_t>(n); }

// The structure of a column-wise Hessian of the LP's column count: starts
// from 0, not decreasing, every index inside the dimension, the arrays as
// long as the starts say. A model with a bad one is refused whole.
bool hessianStructureOk(const HgLogOptions& log_options, const HgHessian& hessian, int num_col) {
    // Dimension 0 stands for "no Hessian" throughout, so it passes without a look at the arrays.
    if (hessian.dim_ == 0) return true;
    const int dim = hessian.dim_;
    // The order of these tests matters: the size test must come before start_[0] is read. It asks
    // for at least dim + 1 starts, which also makes the read of start_[col + 1] in the loop below
    // safe for the last column. With dim 2, starts {0, 2, 1} fail at col 1 because 2 > 1.
    bool ok = dim == num_col && hessian.start_.size() > sz(dim) && hessian.start_[0] == 0;
    for (int col = 0; ok && col < dim; col++) ok = hessian.start_[sz(col)] <= hessian.start_[sz(col + 1)];
    if (ok) {
        // The last start is the entry count. It cannot be negative here, since the starts begin at
        // 0 and do not decrease. The array lengths are tested against it before any index is read.
        const int num_nz = hessian.start_[sz(dim)];
        ok = hessian.index_.size() >= sz(num_nz) && hessian.value_.size() >= sz(num_nz);
        for (int k = 0; ok && k < num_nz; k++) ok = hessian.index_[sz(k)] >= 0 && hessian.index_[sz(k)] < dim;
    }
    if (!ok)
        hgLogUser(log_options, HgLogType::kError, "Hessian of dimension %d is not a valid Hessian for %d columns\n",
                  dim, num_col);
    return ok;
}

// Every array that the counts say holds data is given.
bool arraysGiven(const HgLogOptions& log_options, int count, std::initializer_list<const void*> arrays,
                 std::initializer_list<const char*> names) {
    // A count of zero lets null pointers through, so a caller with no rows or no Hessian need not
    // supply dummy arrays.
    if (count <= 0) return true;
    // Names are matched to arrays by position, so both lists at a call must have the same length
    // and order. The first null array ends the check, and only that one is reported.
    auto name = names.begin();
    for (const void* array : arrays) {
        if (array == nullptr) {
            hgLogUser(log_options, HgLogType::kError, "User-supplied %s is NULL\n", *name);
            return false;
        }
        ++name;
    }
    return true;
}

}  // namespace

// ---- passing a model ----

HgStatus linh_solver::passModel(HgModel model) {
    logHeader();
    const HgLogOptions& log_options = options_.log_options;
    // The analysis has to run before the move below, while the argument still holds the LP as the
    // caller gave it.
    if (options_.analysis_level & 1) analyseLp(log_options, model.lp_);
    // From here on the previous model is given up: the new LP and Hessian are moved in before they
    // are checked, so an error return further down does not bring the old model back.
    clearModel();
    HgLp& lp = model_.lp_;
    HgHessian& hessian = model_.hessian_;
    lp = std::move(model.lp_);
    hessian = std::move(model.hessian_);
    lp.origin_name_ = "original";
    // Without columns or without rows there can be no matrix entries, so whatever came in is
    // replaced by an empty column-wise matrix, and its format is not examined. Three columns and
    // no rows give the starts {0, 0, 0, 0}. The clamp to 0 keeps a negative column count from
    // becoming a huge size; the dimension check comes only later.
    if (lp.num_col_ == 0 || lp.num_row_ == 0) {
        hgLogUser(log_options, HgLogType::kInfo,
                  "Model has either no columns or no rows, so ignoring user constraint matrix data and "
                  "initialising empty matrix\n");
        lp.a_matrix_.format_ = MatrixFormat::kColwise;
        lp.a_matrix_.start_.assign(sz(std::max(lp.num_col_, 0)) + 1, 0);
        lp.a_matrix_.index_.clear();
        lp.a_matrix_.value_.clear();
    } else if (lp.a_matrix_.format_ != MatrixFormat::kColwise && lp.a_matrix_.format_ != MatrixFormat::kRowwise) {
        return HgStatus::kError;
    }
    lp.setMatrixDimensions();
    lp.clearScale();
    if (!lpDimensionsOk("passModel", lp, log_options)) return HgStatus::kError;
    if (hessian.format_ != HgHessianFormat::kTriangular && hessian.format_ != HgHessianFormat::kSquare)
        return HgStatus::kError;
    // Emptied first so that it describes this model alone; assessLp is given it to fill.
    dropped_entry_rows_.clear();
    HgStatus return_status =
        interpretCallStatus(log_options, assessLp(lp, options_, &dropped_entry_rows_), HgStatus::kOk, "assessLp");
    if (return_status == HgStatus::kError) return return_status;
    // A row-wise matrix is accepted up to this point. What follows, and the stored model, work
    // with the column-wise form.
    lp.a_matrix_.ensureColwise();
    // The structure test comes first and short-circuits, so assessHessian runs only on starts and
    // indices known to be in range.
    if (!hessianStructureOk(log_options, hessian, lp.num_col_) || assessHessian(hessian, options_) == HgStatus::kError)
        return HgStatus::kError;
    clearZeroHessian();
    // The dimension is tested again because clearZeroHessian may have changed the Hessian since
    // the checks above.
    if (hessian.dim_ != 0) completeHessian(lp.num_col_, hessian);
    // The status so far is handed in, so that a warning from assessLp is taken into account in the
    // final result.
    return_status = interpretCallStatus(log_options, clearSolver(), return_status, "clearSolver");
    return returnFromHg(return_status);
}

// Builds an HgModel from raw arrays and gives it to the overload above, which does the full
// assessment. The arguments are checked and copied into a local model first, so an error found
// here returns before the solver's current model is touched. The caller keeps ownership of its
// arrays.
HgStatus linh_solver::passModel(int num_col, int num_row, int a_num_nz, int q_num_nz, int a_format, int q_format,
                                int sense, double offset, const double* col_cost, const double* col_lower,
                                const double* col_upper, const double* row_lower, const double* row_upper,
                                const int* a_start, const int* a_index, const double* a_value, const int* q_start,
                                const int* q_index, const double* q_value, const int* integrality) {
    logHeader();
    const HgLogOptions& log_options = options_.log_options;
    if (num_col < 0 || num_row < 0 || a_num_nz < 0 || q_num_nz < 0) {
        hgLogUser(log_options, HgLogType::kError,
                  "Model has negative dimension: %d columns, %d rows, %d matrix and %d Hessian nonzeros\n", num_col,
                  num_row, a_num_nz, q_num_nz);
        return HgStatus::kError;
    }
    if (!aFormatOk(a_num_nz, a_format)) {
        hgLogUser(log_options, HgLogType::kError, "Model has illegal constraint matrix format");
        return HgStatus::kError;
    }
    if (!qFormatOk(q_num_nz, q_format)) {
        hgLogUser(log_options, HgLogType::kError, "Model has illegal Hessian matrix format");
        return HgStatus::kError;
    }
    // Format 2 is the row-wise one; other formats that aFormatOk lets through are taken as
    // column-wise.
    const bool rowwise = a_format == 2;
    // Each group of arrays is tested against its own count, so a model with columns but no rows
    // may pass null row bounds. This must come before the copies below, which read through these
    // pointers.
    if (!arraysGiven(log_options, num_col, {col_cost, col_lower, col_upper},
                     {"column costs", "column lower bounds", "column upper bounds"}) ||
        !arraysGiven(log_options, num_row, {row_lower, row_upper}, {"row lower bounds", "row upper bounds"}) ||
        !arraysGiven(log_options, a_num_nz, {a_start, a_index, a_value},
                     {"matrix starts", "matrix indices", "matrix values"}) ||
        !arraysGiven(log_options, q_num_nz, {q_start, q_index, q_value},
                     {"Hessian starts", "Hessian indices", "Hessian values"}))
        return HgStatus::kError;
    HgModel model;
    HgLp& lp = model.lp_;
    lp.num_col_ = num_col;
    lp.num_row_ = num_row;
    if (num_col > 0) {
        lp.col_cost_.assign(col_cost, col_cost + num_col);
        lp.col_lower_.assign(col_lower, col_lower + num_col);
        lp.col_upper_.assign(col_upper, col_upper + num_col);
    }
    if (num_row > 0) {
        lp.row_lower_.assign(row_lower, row_lower + num_row);
        lp.row_upper_.assign(row_upper, row_upper + num_row);
    }
    HgSparseMatrix& matrix = lp.a_matrix_;
    // The number of starts follows the orientation: one per row if row-wise, one per column
    // otherwise. A matrix without entries is built column-wise whatever a_format says, and the
    // format set below uses the same condition. The two must stay in step.
    const int num_vec = rowwise && a_num_nz > 0 ? num_row : num_col;
    matrix.start_.clear();
    if (a_num_nz > 0) {
        // Only num_vec starts are read from the caller; the closing one is not expected in a_start
        // and is supplied below from a_num_nz. Two columns with a_start {0, 2} and three entries
        // become {0, 2, 3}.
        matrix.start_.assign(a_start, a_start + num_vec);
        matrix.index_.assign(a_index, a_index + a_num_nz);
        matrix.value_.assign(a_value, a_value + a_num_nz);
    }
    matrix.format_ = rowwise && a_num_nz > 0 ? MatrixFormat::kRowwise : MatrixFormat::kColwise;
    // If there are no entries, start_ is still empty here and this fills it with num_vec + 1
    // zeros. Otherwise it adds the one slot for the closing start.
    matrix.start_.resize(sz(num_vec) + 1, 0);
    matrix.start_[sz(num_vec)] = a_num_nz;
    // Just -1 means maximise. Any other value is taken as minimise and is not reported.
    lp.sense_ = sense == -1 ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp.offset_ = offset;
    // A null integrality array is allowed and leaves integrality_ empty, which the counting in
    // reportModelStats handles as no discrete columns.
    if (num_col > 0 && integrality != nullptr) {
        lp.integrality_.resize(sz(num_col));
        for (int col = 0; col < num_col; col++) {
            const int value = integrality[col];
            // The range is tested on the plain int before the cast, so no value outside the
            // enumeration gets into the LP. One bad entry refuses the model.
            if (value < 0 || value > static_cast<int>(HgVarType::kImplicitInteger)) {
                hgLogUser(log_options, HgLogType::kError,
                          "Model has illegal integer value of %d (type %s) for integrality[%d]", value, "unknown", col);
                return HgStatus::kError;
            }
            lp.integrality_[sz(col)] = static_cast<HgVarType>(value);
        }
    }
    if (q_num_nz > 0) {
        HgHessian& hessian = model.hessian_;
        hessian.dim_ = num_col;
        // The entries are labelled triangular whatever q_format was; that argument has only gone
        // through qFormatOk.
        hessian.format_ = HgHessianFormat::kTriangular;
        hessian.start_.assign(q_start, q_start + num_col);
        // As with the matrix, the caller gives one start per column and the closing start comes
        // from q_num_nz.
        hessian.start_.resize(sz(num_col) + 1);
        hessian.start_[sz(num_col)] = q_num_nz;
        hessian.index_.assign(q_index, q_index + q_num_nz);
        hessian.value_.assign(q_value, q_value + q_num_nz);
    }
    return passModel(std::move(model));
}

// The form for models without a Hessian. It passes zero Hessian nonzeros, and that is what makes
// the three null Hessian arrays acceptable to the check in the full overload.
HgStatus linh_solver::passModel(int num_col, int num_row, int a_num_nz, int a_format, int sense, double offset,
                                const double* col_cost, const double* col_lower, const double* col_upper,
                                const double* row_lower, const double* row_upper, const int* a_start,
                                const int* a_index, const double* a_value, const int* integrality) {
    return passModel(num_col, num_row, a_num_nz, 0, a_format, 0, sense, offset, col_cost, col_lower, col_upper,
                     row_lower, row_upper, a_start, a_index, a_value, nullptr, nullptr, nullptr, integrality);
}

// Replaces the Hessian of the model already held, leaving its LP alone. The dimension is checked
// against that LP's column count, so the LP must be passed first. The checks and their order match
// those in passModel.
HgStatus linh_solver::passHessian(HgHessian hessian) {
    logHeader();
    const HgLogOptions& log_options = options_.log_options;
    model_.hessian_ = std::move(hessian);
    if (!hessianStructureOk(log_options, model_.hessian_, model_.lp_.num_col_) ||
        assessHessian(model_.hessian_, options_) == HgStatus::kError)
        return HgStatus::kError;
    clearZeroHessian();
    if (model_.hessian_.dim_ != 0) completeHessian(model_.lp_.num_col_, model_.hessian_);
    return returnFromHg(interpretCallStatus(log_options, clearSolver(), HgStatus::kOk, "clearSolver"));
}

// Builds a triangular Hessian from raw arrays for the overload above. The arrays are copied, and
// nothing in the model changes if an argument is refused here.
HgStatus linh_solver::passHessian(int dim, int num_nz, int format, const int* start, const int* index,
                                  const double* value) {
    logHeader();
    const HgLogOptions& log_options = options_.log_options;
    if (!qFormatOk(num_nz, format)) {
        hgLogUser(log_options, HgLogType::kError, "Model has illegal Hessian matrix format");
        return HgStatus::kError;
    }
    // The dimension has to equal the current column count exactly, so 0 is refused for a model
    // that has columns.
    if (dim != model_.lp_.num_col_ || num_nz < 0) return HgStatus::kError;
    if (!arraysGiven(log_options, num_nz, {start, index, value},
                     {"Hessian starts", "Hessian indices", "Hessian values"}))
        return HgStatus::kError;
    HgHessian hessian;
    hessian.dim_ = dim;
    hessian.format_ = HgHessianFormat::kTriangular;
    if (dim > 0) {
        // With no entries start may be null, and the resize then gives dim + 1 zeros. With
        // entries, dim starts are read and num_nz closes them: {0, 1} with three entries becomes
        // {0, 1, 3}.
        if (num_nz > 0) hessian.start_.assign(start, start + dim);
        hessian.start_.resize(sz(dim) + 1, 0);
        hessian.start_[sz(dim)] = num_nz;
    }
    if (num_nz > 0) {
        hessian.index_.assign(index, index + num_nz);
        hessian.value_.assign(value, value + num_nz);
    }
    return passHessian(std::move(hessian));
}

HgStatus linh_solver::passColName(int col, const std::string& name) { return passName(true, col, name); }

HgStatus linh_solver::passRowName(int row, const std::string& name) { return passName(false, row, name); }

// Shared by passColName and passRowName, with the flag choosing the names, the hash and the count.
// A name already in use is not refused here; repeated names are caught in writeLocalModel.
HgStatus linh_solver::passName(bool column, int index, const std::string& name) {
    HgLp& lp = model_.lp_;
    const int count = column ? lp.num_col_ : lp.num_row_;
    const char* kind = column ? "column" : "row";
    if (index < 0 || index >= count) {
        hgLogUser(options_.log_options, HgLogType::kError,
                  "Index %d for %s name %s is outside the range [0, num_%s = %d)", index, kind, name.c_str(),
                  column ? "col" : "row", count);
        return HgStatus::kError;
    }
    if (name.empty()) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot define empty %s names", kind);
        return HgStatus::kError;
    }
    std::vector<std::string>& names = column ? lp.col_names_ : lp.row_names_;
    // Names may be set one at a time and in any order. The resize gives unnamed columns or rows
    // empty strings, so names[index] exists before it is read.
    names.resize(sz(count));
    (column ? lp.col_hash_ : lp.row_hash_).update(index, names[sz(index)], name);
    // Must follow the hash update, which needs both the old name and the new one. Overwriting
    // first would lose the old name.
    names[sz(index)] = name;
    return HgStatus::kOk;
}

HgStatus linh_solver::passModelName(const std::string& name) {
    if (name.empty()) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot define empty model names");
        return HgStatus::kError;
    }
    // The name is part of the LP, so a later passModel replaces it together with the rest.
    model_.lp_.model_name_ = name;
    return HgStatus::kOk;
}

// ---- model and basis files ----

HgStatus linh_solver::readModel(const std::string& filename) {
    logHeader();
    // Cleared before anything can fail, so that notes from an earlier read are not taken for notes
    // on this file.
    read_notes_.clear();
    const HgLogOptions& log_options = options_.log_options;
    // Ownership of the reader goes to the unique_ptr, and a null result means that no reader takes
    // this file name.
    std::unique_ptr<Filereader> reader(Filereader::getFilereader(log_options, filename));
    if (!reader) {
        hgLogUser(log_options, HgLogType::kError,
                  "Model file <%s> is not read by LINH's readers: they take the extensions .mps and .lp, in any case\n",
                  filename.c_str());
        return HgStatus::kError;
    }
    HgModel model;
    // A read during which an error was reported has dropped or misread part
    // of the file: it fails rather than pass on a model that is not the file's.
    const std::uint64_t errors_before = hgUserErrorCount();
    FilereaderRetcode code = reader->readModelFromFile(options_, filename, model);
    // The notes have to be fetched while the reader still exists; it is destroyed on the next
    // line.
    read_notes_ = reader->getNotes();
    reader.reset();
    if ((code == FilereaderRetcode::kOk || code == FilereaderRetcode::kWarning) && hgUserErrorCount() != errors_before)
        code = FilereaderRetcode::kParserError;
    HgStatus return_status = HgStatus::kOk;
    // A warning is reported and the model is still passed on. Other codes end the read here,
    // before passModel, so the model held by the solver stays as it was.
    if (code != FilereaderRetcode::kOk) {
        interpretFilereaderRetcode(log_options, filename, code);
        return_status = interpretCallStatus(log_options,
                                            code == FilereaderRetcode::kWarning ? HgStatus::kWarning : HgStatus::kError,
                                            return_status, "readModelFromFile");
        if (return_status == HgStatus::kError) return return_status;
    }
    // The name taken from the file name replaces any that the reader has set.
    model.lp_.model_name_ = extractModelName(filename);
    return_status = interpretCallStatus(log_options, passModel(std::move(model)), return_status, "passModel");
    return returnFromHg(return_status);
}

HgStatus linh_solver::readBasis(const std::string& filename) {
    logHeader();
    const HgLogOptions& log_options = options_.log_options;
    // The file is read into a copy. basis_ is assigned only after both the read and the
    // consistency check succeed, so a bad file leaves the current basis untouched.
    HgBasis read_basis = basis_;
    const HgStatus status = interpretCallStatus(
        log_options, readBasisFile(log_options, model_.lp_, read_basis, filename), HgStatus::kOk, "readBasis");
    // Stricter than readModel: even a warning stops here, and the basis is not taken over.
    if (status != HgStatus::kOk) return status;
    if (!isBasisConsistent(model_.lp_, read_basis)) {
        hgLogUser(log_options, HgLogType::kError, "readBasis: invalid basis");
        return HgStatus::kError;
    }
    basis_ = read_basis;
    // The flags are set on the new basis before newHgBasis tells the kernel, so the kernel is
    // notified only once basis_ is complete.
    basis_.valid = true;
    basis_.useful = true;
    newHgBasis();
    return HgStatus::kOk;
}

HgStatus linh_solver::writeModel(const std::string& filename) { return writeLocalModel(model_, filename); }

HgStatus linh_solver::writePresolvedModel(const std::string& filename) {
    return writeLocalModel(presolved_model_, filename);
}

// Works on the model itself and not on a copy: the names are normalised and the matrix is made
// column-wise in place, so writing can change how the stored model is held, which is why the
// parameter is not const.
HgStatus linh_solver::writeLocalModel(HgModel& model, const std::string& filename) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model.lp_;
    lp.setMatrixDimensions();
    // The file type is passed because the names are normalised for the format being written. This
    // has to come before the duplicate tests below, which are to judge the names that will go into
    // the file.
    HgStatus return_status = interpretCallStatus(log_options, normaliseNames(log_options, lp, getFileType(filename)),
                                                 HgStatus::kOk, "normaliseNames");
    lp.a_matrix_.ensureColwise();
    if (!lpDimensionsOk("writeLocalModel", lp, log_options)) return HgStatus::kError;
    // The starts are assessed before the index bounds, and both before a writer is created, so
    // that a model with a bad structure never reaches the file.
    if (!hessianStructureOk(log_options, model.hessian_, lp.num_col_) ||
        lp.a_matrix_.assessStart(log_options) == HgStatus::kError ||
        lp.a_matrix_.assessIndexBounds(log_options) == HgStatus::kError)
        return HgStatus::kError;
    if (lp.col_hash_.hasDuplicate(lp.col_names_)) {
        hgLogUser(log_options, HgLogType::kError, "Model has repeated column names");
        return returnFromHg(HgStatus::kError);
    }
    if (lp.row_hash_.hasDuplicate(lp.row_names_)) {
        hgLogUser(log_options, HgLogType::kError, "Model has repeated row names");
        return returnFromHg(HgStatus::kError);
    }
    // An empty file name asks for a short report in the log. The model has passed the same checks
    // by then as one that is written to a file.
    if (filename.empty()) {
        reportModel(model);
        return returnFromHg(return_status);
    }
    std::unique_ptr<Filereader> writer(Filereader::getFilereader(log_options, filename));
    if (!writer) {
        hgLogUser(log_options, HgLogType::kError, "Model file <%s> not supported", filename.c_str());
        return HgStatus::kError;
    }
    hgLogUser(log_options, HgLogType::kInfo, "Writing LP model to file <%s>", filename.c_str());
    return_status = interpretCallStatus(log_options, writer->writeModelToFile(options_, filename, model), return_status,
                                        "writeModelToFile");
    // Replaced by each write that gets this far. The notes are also logged as warnings, but they
    // do not alter the returned status.
    write_notes_ = writer->getNotes();
    for (const std::string& note : write_notes_) hgLogUser(log_options, HgLogType::kWarning, "%s\n", note.c_str());
    return returnFromHg(return_status);
}

// Common start of writeBasis and writeSolution: opens the file and then normalises the names of
// the current model, using the MPS rules for both kinds of file. The handle comes back through
// file, and the caller has to close it unless it is stdout.
HgStatus linh_solver::openFileWithNames(const std::string& filename, const std::string& method_name, FILE*& file) {
    const HgLogOptions& log_options = options_.log_options;
    HgFileType file_type = HgFileType::kNone;
    const HgStatus return_status = interpretCallStatus(
        log_options, openWriteFile(filename, method_name, file, file_type), HgStatus::kOk, "openWriteFile");
    if (return_status == HgStatus::kError) return return_status;
    return interpretCallStatus(log_options, normaliseNames(log_options, model_.lp_, HgFileType::kMps), return_status,
                               "normaliseNames");
}

HgStatus linh_solver::writeBasis(const std::string& filename) {
    const HgLogOptions& log_options = options_.log_options;
    FILE* file = nullptr;
    HgStatus return_status = openFileWithNames(filename, "writeBasis", file);
    if (return_status == HgStatus::kError) return return_status;
    if (!filename.empty()) {
        // A missing basis is not an error. The file is still written by writeBasisFile, and the
        // status is lowered to a warning so that the caller can tell.
        if (basis_.valid) {
            hgLogUser(log_options, HgLogType::kInfo, "Writing the basis to %s", filename.c_str());
        } else {
            hgLogUser(log_options, HgLogType::kWarning, "No basis to write: generated null basis file %s\n",
                      filename.c_str());
            return_status = worseStatus(return_status, HgStatus::kWarning);
        }
    }
    writeBasisFile(file, options_, model_.lp_, basis_);
    // With stdout as the target the stream belongs to the process and must stay open for later
    // output.
    if (file != stdout) std::fclose(file);
    return return_status;
}

void linh_solver::reportModel(const HgModel& model) {
    const HgLp& lp = model.lp_;
    hgLogUser(options_.log_options, HgLogType::kInfo, "Model %s has %d rows, %d columns and %d nonzeros",
              lp.model_name_.c_str(), lp.num_row_, lp.num_col_, lp.a_matrix_.numNz());
    if (model.hessian_.dim_ != 0)
        hgLogUser(options_.log_options, HgLogType::kInfo, "Hessian of dimension %d has %d nonzeros",
                  model.hessian_.dim_, model.hessian_.numNz());
}

// Logs the size and kind of the model in one of two layouts: a line per figure if log_dev_level is
// set, or else one joined line. Nothing is counted when output is off.
void linh_solver::reportModelStats() const {
    if (!options_.output_flag) return;
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    const HgHessian& hessian = model_.hessian_;
    int num_integer = 0;
    int num_binary = 0;
    int num_semi_continuous = 0;
    int num_semi_integer = 0;
    // The loop runs over integrality_ and not over the columns, since that array is empty for a
    // purely continuous model.
    for (size_t col = 0; col < lp.integrality_.size(); col++) {
        switch (lp.integrality_[col]) {
            case HgVarType::kInteger: {
                num_integer++;
                const double lower = lp.col_lower_[col];
                const double upper = lp.col_upper_[col];
                // An integer column counts as binary if its bounds are exactly [0, 1], or if it is
                // fixed at 0 or at 1. [0, 2] does not count. Binary columns stay included in
                // num_integer.
                if ((lower == 0 && (upper == 0 || upper == 1)) || (lower == 1 && upper == 1)) num_binary++;
                break;
            }
            case HgVarType::kSemiContinuous: num_semi_continuous++; break;
            case HgVarType::kSemiInteger: num_semi_integer++; break;
            // Types not listed are not counted, kImplicitInteger among them, so a model whose only
            // special columns are of that type is reported as LP or QP.
            default: break;
        }
    }
    const bool discrete = num_integer + num_semi_continuous + num_semi_integer > 0;
    // The Hessian decides between the Q and the plain kinds, and discrete columns add the MI:
    // three integer columns and no Hessian give MIP, and with a Hessian MIQP.
    const char* kind = hessian.dim_ != 0 ? (discrete ? "MIQP" : "QP") : (discrete ? "MIP" : "LP");
    const int a_num_nz = lp.a_matrix_.numNz();
    const int q_num_nz = hessian.dim_ > 0 ? hessian.numNz() : 0;
    if (options_.log_dev_level != 0) {
        hgLogUser(log_options, HgLogType::kInfo, "   %6s model = %s\n", (std::string("[") + kind + "]").c_str(),
                  lp.model_name_.c_str());
        hgLogUser(log_options, HgLogType::kInfo, "           Rows = %d\n", lp.num_row_);
        hgLogUser(log_options, HgLogType::kInfo, "        Columns = %d\n", lp.num_col_);
        if (q_num_nz > 0) {
            hgLogDev(log_options, HgLogType::kInfo, "Matrix Non-zero = %d\n", a_num_nz);
            hgLogDev(log_options, HgLogType::kInfo, "Hessian Non-zer = %d\n", q_num_nz);
        } else {
            hgLogUser(log_options, HgLogType::kInfo, "      Non-zeros = %d\n", a_num_nz);
        }
        if (num_integer > 0)
            hgLogDev(log_options, HgLogType::kInfo, "   Integer vars = %d (including %d binary)\n", num_integer,
                     num_binary);
        if (num_semi_continuous > 0)
            hgLogDev(log_options, HgLogType::kInfo, " SemiConts vars = %d\n", num_semi_continuous);
        if (num_semi_integer > 0) hgLogDev(log_options, HgLogType::kInfo, "  Semi-int vars = %d\n", num_semi_integer);
        return;
    }
    std::string text = std::string("Solution method : [") + kind + "]; algorithm param <" + options_.solver + ">";
    // The row and column counts are tied to the name. A model called m with 2 rows, 3 columns and
    // 4 entries gives "Model <m> has 2 rows, 3 cols, 4 nonzeros"; without a name only ", 4
    // nonzeros" follows the solver option.
    if (!lp.model_name_.empty())
        text += " Model <" + lp.model_name_ + "> has " + std::to_string(lp.num_row_) + " rows, " +
                std::to_string(lp.num_col_) + " cols";
    text += ", ";
    if (q_num_nz > 0) {
        text += std::to_string(a_num_nz) + " matrix nonzeros, " + std::to_string(q_num_nz) + " Hessian nonzeros";
    } else {
        text += std::to_string(a_num_nz) + " nonzeros";
    }
    if (num_integer > 0)
        text += ", " + std::to_string(num_integer) + " integer variables (including " + std::to_string(num_binary) +
                " binary)";
    if (num_semi_continuous > 0) text += ", " + std::to_string(num_semi_continuous) + " semi-continuous variables";
    if (num_semi_integer > 0) text += ", " + std::to_string(num_semi_integer) + " semi-integer variables";
    hgLogUser(log_options, HgLogType::kInfo, "%s\n", text.c_str());
}

// Tells the simplex kernel that basis_ was replaced from outside. Call it after basis_ has been
// assigned, as readBasis does.
void linh_solver::newHgBasis() { kernel_->updateStatus(LpAction::kLpActionNewBasis); }

// ---- solution files ----

HgStatus linh_solver::readSolution(const std::string& filename, int style) {
    // The solver's own basis_ and solution_ are handed over directly, without the working copy
    // that readBasis uses.
    return readSolutionFile(filename, options_, model_.lp_, basis_, solution_, style);
}

HgStatus linh_solver::writeSolution(const std::string& filename, int style) {
    const HgLogOptions& log_options = options_.log_options;
    FILE* file = nullptr;
    HgStatus return_status = openFileWithNames(filename, "writeSolution", file);
    if (return_status == HgStatus::kError) return return_status;
    if (!filename.empty()) hgLogUser(log_options, HgLogType::kInfo, "Writing solution to file: <%s>", filename.c_str());
    writeSolutionFile(file, options_, model_, basis_, solution_, info_, model_status_, style);
    // Style 0 has the basis appended under its own heading, in the same form as writeBasis gives
    // it.
    if (style == 0) {
        hgFprintfString(file, log_options, "\n# Basis\n");
        writeBasisFile(file, options_, model_.lp_, basis_);
    }
    // Ranging comes last, after the solution has been written. If it is refused or fails, the call
    // returns an error, but the file keeps the sections before it and is still closed below.
    if (style != 4 && options_.ranging == kHgTrueString) {
        if (model_.lp_.isMip() || model_.hessian_.dim_ != 0) {
            hgLogUser(log_options, HgLogType::kError, "Cannot determine ranging information for MIP or QP\n");
            return_status = HgStatus::kError;
        } else {
            return_status =
                interpretCallStatus(log_options, getRangingInterface(), return_status, "getRangingInterface");
            // The heading is written only once ranging has succeeded, so a failure does not leave
            // an empty section behind.
            if (return_status != HgStatus::kError) {
                hgFprintfString(file, log_options, "\n# Ranging\n");
                writeRangingFile(file, log_options, model_.lp_, info_.objective_function_value, basis_, solution_,
                                 ranging_, style);
            }
        }
    }
    if (file != stdout) std::fclose(file);
    return return_status;
}

// ---- options files ----

HgStatus linh_solver::readOptions(const std::string& filename) {
    if (filename.empty()) {
        hgLogUser(options_.log_options, HgLogType::kWarning, "Empty file name so not reading options");
        return HgStatus::kWarning;
    }
    // A copy is used for reporting because options_, which contains the log options, is itself
    // being changed by the load.
    const HgLogOptions report_log_options = options_.log_options;
    const HgLoadOptionsStatus status = loadOptionsFromFile(report_log_options, options_, filename);
    // Any result but kOk is an error, and optionChangeAction then does not run. It acts on the new
    // values, so it has to come after the load.
    if (status != HgLoadOptionsStatus::kOk) return HgStatus::kError;
    return optionChangeAction();
}

HgStatus linh_solver::writeOptions(const std::string& filename, bool report_only_deviations) {
    logHeader();
    const HgLogOptions& log_options = options_.log_options;
    FILE* file = nullptr;
    HgFileType file_type = HgFileType::kNone;
    HgStatus return_status = interpretCallStatus(log_options, openWriteFile(filename, "writeOptions", file, file_type),
                                                 HgStatus::kOk, "openWriteFile");
    if (return_status == HgStatus::kError) return return_status;
    // With no file name there is no extension to choose a format by, so the type is set to kNone.
    if (filename.empty()) {
        file_type = HgFileType::kNone;
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Writing the option values to %s", filename.c_str());
    }
    // The status from opening the file is passed along, so a warning given there is considered
    // together with the result of the write.
    return_status = interpretCallStatus(
        log_options, writeOptionsToFile(file, log_options, options_.records, report_only_deviations, file_type),
        return_status, "writeOptionsToFile");
    if (file != stdout) std::fclose(file);
    return return_status;
}

}  // namespace linh
