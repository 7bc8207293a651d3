#pragma once
// The fixed-format MPS reader (fields in fixed columns, so names may hold
// blanks) and the MPS writer (fixed columns; names longer than 8 characters
// push the following fields to the right, which only the free reader reads).
#include <string>
#include <vector>

#include "solvers/linh/io/Filereader.h"
#include "solvers/linh/lp/HgHessian.h"

namespace linh {

// Reads a fixed-format MPS file into `model` (handed over empty). A limit
// on rows or columns counts when positive. `keep_n_rows`: what becomes of
// N rows after the first (-1 dropped, 0 free rows without entries, 1 free
// rows with their entries). `warning_issued` tells whether a warning was
// logged; `notes`, when given, gets the notes to the user (a cell given
// twice).
FilereaderRetcode readMps(const HgLogOptions& log_options, const std::string& filename, int mxNumRow, int mxNumCol,
                          HgModel& model, bool& warning_issued, int keep_n_rows,
                          std::vector<std::string>* notes = nullptr);

// Writes the model as MPS; a name longer than 8 characters makes the layout
// free (a warning when `free` is false).
HgStatus writeModelAsMps(const HgOptions& options, const std::string& filename, const HgModel& model, bool free);

// The model with the given column and row names (complete, without blanks).
HgStatus writeMps(const HgLogOptions& log_options, const std::string& filename, const HgModel& model,
                  const std::vector<std::string>& col_names, const std::vector<std::string>& row_names,
                  const std::string& objective_name, bool use_free_format);

}  // namespace linh
