#pragma once
// Reading LINH's solution files (the raw and sparse raw styles, and MIPLIB
// solution files) and reading and writing basis files. A read fills scratch
// records and hands them over only when the whole read succeeds; names in a
// file select columns and rows through the LP's name hashes, and a model
// without names is read by position.

#include <cstdio>
#include <istream>
#include <string>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// Style 0 or 4 (the layout is recognised from the file). OK replaces the
// solution (values valid, duals not) and the basis (not valid); warning (a
// primal section "None") and error leave both untouched.
HgStatus readSolutionFile(const std::string& filename, const HgOptions& options, HgLp& lp, HgBasis& basis,
                          HgSolution& solution, int style);

// The index of `name` in `name_hash`; an absent or repeated name is an error
// naming `routine`.
HgStatus getIndexFromName(const HgLogOptions& log_options, const std::string& routine, bool is_column,
                          const std::string& name, const HgNameHash& name_hash, int& index);

// The basis file of the LP's names and the basis's statuses.
void writeBasisFile(FILE*& file, const HgOptions& options, const HgLp& lp, const HgBasis& basis);
// Reads into a basis whose status arrays already have the LP's sizes; OK,
// warning (the deprecated layout) or error.
HgStatus readBasisFile(const HgLogOptions& log_options, HgLp& lp, HgBasis& basis, const std::string& filename);
HgStatus readBasisStream(const HgLogOptions& log_options, HgLp& lp, HgBasis& basis, std::istream& in);

}  // namespace linh
