// Repairs of column and row names before a file is written, and the name
// predicates of the MPS and LP writers.
#include <algorithm>
#include <unordered_set>

#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/HgStringUtil.h"

namespace linh {

namespace {

// Membership is tested byte by byte, so the two curly quotes, three UTF-8 bytes each, admit each
// of their bytes singly. A space is not in the set.
const std::string kLegalNameChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!\"#$%&(),.;?@_\xE2\x80\x98\xE2\x80\x99{}~";

// A 256-entry membership table of a byte set.
struct ByteSet {
    bool member[256] = {};
    explicit ByteSet(const std::string& bytes) {
        // Plain char may be signed, so a byte of 0x80 or above could become a negative index
        // without the cast.
        for (const char c : bytes) member[static_cast<unsigned char>(c)] = true;
    }
    bool has(char c) const { return member[static_cast<unsigned char>(c)]; }
};

const char* plural(int count) { return count == 1 ? "" : "s"; }

}  // namespace

// These copies must stay below kLegalNameChars: namespace-scope strings of one file are
// initialised from top to bottom.
const std::string kLegalLpFileColRowNameChar = kLegalNameChars;
const std::string kLegalLpFileColRowNameFirstChar = kLegalNameChars;

// Blank names pass as legal, and the skip also keeps front() from being called on an empty string.
// The two tables are built once, on the first call.
bool hasIllegalNameForLpFile(const std::vector<std::string>& names) {
    static const ByteSet legal(kLegalLpFileColRowNameChar);
    static const ByteSet legal_first(kLegalLpFileColRowNameFirstChar);
    for (const std::string& name : names) {
        if (name.empty()) continue;
        if (!legal_first.has(name.front())) return true;
        for (const char c : name)
            if (!legal.has(c)) return true;
    }
    return false;
}

bool replaceSpacesByUnderscores(std::string& name) {
    bool replaced = false;
    for (char& c : name) {
        if (c == ' ') {
            c = '_';
            replaced = true;
        }
    }
    return replaced;
}

HgStatus normaliseNames(const HgLogOptions& log_options, bool column, int num_name_required, std::string& name_prefix,
                        int& name_suffix, std::vector<std::string>& names, HgNameHash& name_hash,
                        HgFileType file_type) {
    const char* kind = column ? "column" : "row";
    // Tested before the resize, which may append blank entries. An empty vector counts as absent
    // too, while {"x"} with three names required is not absent and gets two blanks to fill.
    const bool absent = std::all_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); });
    names.resize(static_cast<size_t>(std::max(num_name_required, 0)));
    // Names the LP format cannot hold are changed by the LP writer, each on
    // its own; only absent names are all made anew.
    bool rebuild = absent;
    if (!rebuild) {
        const int first_suffix = name_suffix;
        int num_blank = 0;
        int num_spaced = 0;
        // The suffix lives with the caller and keeps running, so with a suffix of 4 two blank
        // names take 4 and 5, and the next call goes on from 6.
        for (std::string& name : names) {
            if (name.empty()) {
                name_prefix = column ? kHgUniqueColNamePrefix : kHgUniquerowNamePrefix;
                name = name_prefix + std::to_string(name_suffix++);
                num_blank++;
            } else if (file_type == HgFileType::kMps && replaceSpacesByUnderscores(name)) {
                num_spaced++;
            }
        }
        // The repairs above can create repeats themselves: for MPS, "a b" becomes "a_b" and may
        // meet an existing "a_b". The check therefore follows the loop, and one repeat discards
        // all names, good ones included.
        rebuild = name_hash.hasDuplicate(names);
        name_hash.clear();
        if (!rebuild) {
            // OK means that no name was blank, spaced or repeated; otherwise the caller's vector
            // has changed and the result is a warning.
            if (num_blank == 0 && num_spaced == 0) return HgStatus::kOk;
            if (num_blank > 0)
                hgLogUser(log_options, HgLogType::kWarning,
                          "Replaced %d blank %-6s name%s by one%s with prefix <%s>, beginning with suffix %d\n",
                          num_blank, kind, plural(num_blank), plural(num_blank), name_prefix.c_str(), first_suffix);
            if (num_spaced > 0)
                hgLogUser(log_options, HgLogType::kWarning, "Replaced spaces in %d %-6s name%s by underscores\n",
                          num_spaced, kind, plural(num_spaced));
            return HgStatus::kWarning;
        }
    }
    name_hash.clear();
    name_prefix = column ? kHgMinimalColNamePrefix : kHgMinimalrowNamePrefix;
    // Numbering restarts at 0, which is distinct because every name is replaced. Three names take
    // suffixes 0 to 2 and leave the counter at 3.
    name_suffix = 0;
    hgLogUser(log_options, HgLogType::kWarning,
              "%s names are not present, or contain duplicates: using names with prefix <%s>, beginning with "
              "suffix %d\n",
              column ? "Column" : "Row   ", name_prefix.c_str(), 0);
    for (std::string& name : names) name = name_prefix + std::to_string(name_suffix++);
    return HgStatus::kWarning;
}

// Both calls finish before their results are combined, so a warning for the columns does not keep
// the rows from being repaired.
HgStatus normaliseNames(const HgLogOptions& log_options, HgLp& lp, HgFileType file_type) {
    const HgStatus col_status = normaliseNames(log_options, true, lp.num_col_, lp.col_name_prefix_, lp.col_name_suffix_,
                                               lp.col_names_, lp.col_hash_, file_type);
    const HgStatus row_status = normaliseNames(log_options, false, lp.num_row_, lp.row_name_prefix_,
                                               lp.row_name_suffix_, lp.row_names_, lp.row_hash_, file_type);
    return col_status == HgStatus::kWarning || row_status == HgStatus::kWarning ? HgStatus::kWarning : HgStatus::kOk;
}

bool hasNamesWithSpaces(const HgLogOptions& log_options, bool column, const std::vector<std::string>& names) {
    const auto count = std::count_if(names.begin(), names.end(),
                                     [](const std::string& n) { return n.find(' ') != std::string::npos; });
    if (count == 0) return false;
    hgLogDev(log_options, HgLogType::kInfo, "There are %d %s names with spaces\n", static_cast<int>(count),
             column ? "column" : "row");
    return true;
}

// Rows are not searched once a column name has a space, so at most one of the two counts is
// logged.
bool hasNamesWithSpaces(const HgLogOptions& log_options, const HgLp& lp) {
    if (hasNamesWithSpaces(log_options, true, lp.col_names_)) return true;
    return hasNamesWithSpaces(log_options, false, lp.row_names_);
}

// The length is in bytes, so a UTF-8 character may count more than once; no names give 0.
int maxNameLength(const std::vector<std::string>& names) {
    size_t length = 0;
    for (const std::string& name : names) length = std::max(length, name.size());
    return static_cast<int>(length);
}

int maxNameLength(const HgLp& lp) { return std::max(maxNameLength(lp.col_names_), maxNameLength(lp.row_names_)); }

std::string findModelObjectiveName(const HgLp* lp, const HgHessian* hessian) {
    // A name set in the LP is returned as it stands, before the row names are looked at.
    if (!lp->objective_name_.empty()) return lp->objective_name_;
    const bool has_cost = std::any_of(lp->col_cost_.begin(), lp->col_cost_.end(), [](double c) { return c != 0; });
    const bool has_objective = has_cost || (hessian != nullptr && hessian->dim_ != 0);
    const std::string stem = has_objective ? "Obj" : "NoObj";
    if (lp->row_names_.empty() || lp->num_row_ < 1) return stem;
    // One set of the trimmed row names serves every pass.
    std::unordered_set<std::string> trimmed;
    // Taking the smaller count keeps the loop inside the vector when it is shorter than the row
    // count, and ignores surplus names when it is longer.
    const size_t num_row = std::min(lp->row_names_.size(), static_cast<size_t>(lp->num_row_));
    trimmed.reserve(num_row);
    for (size_t row = 0; row < num_row; row++) {
        // Trimming works on a copy, so the LP's own row names keep their blanks.
        std::string name = lp->row_names_[row];
        trimmed.insert(std::move(trim(name)));
    }
    // The set is finite and every pass tries a new candidate, so the loop ends. With rows "Obj"
    // and "Obj1" and a nonzero cost, passes 0 and 1 clash and pass 2 returns "Obj2".
    for (int pass = 0;; pass++) {
        std::string candidate = pass == 0 ? stem : stem + std::to_string(pass);
        if (trimmed.count(candidate) == 0) return candidate;
    }
}

}  // namespace linh
