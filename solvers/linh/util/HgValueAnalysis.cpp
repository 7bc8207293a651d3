#include "solvers/linh/util/HgValueAnalysis.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <limits>
#include <utility>

namespace linh {

namespace {

constexpr int kMaxBin = 20;
constexpr int kMaxListValues = 10;
constexpr double kLn10 = 2.302585092994046;
constexpr HgLogType kInfo = HgLogType::kInfo;

// A list of at most ten distinct values with their counts; a new value past ten only sets the overflow flag.
template <typename T>
struct ValueList {
    std::vector<std::pair<T, int>> values;
    bool overflow = false;

    void add(T value) {
        for (auto& [v, count] : values) {
            if (v == value) {
                count++;
                return;
            }
        }
        if (static_cast<int>(values.size()) < kMaxListValues) {
            values.emplace_back(value, 1);
        } else {
            overflow = true;
        }
    }
};

int roundedPercentage(int of, int in) { return static_cast<int>(100.0 * of / in + 0.5); }

}  // namespace

void analyseVectorValues(const HgLogOptions* log_options, const std::string& message, int vec_dim,
                         const std::vector<double>& vec, bool analyse_value_list, const std::string& model_name) {
    if (vec_dim == 0) return;
    int num_nonzero = 0;
    int num_neg_inf = 0;
    int num_pos_inf = 0;
    double min_abs = std::numeric_limits<double>::infinity();
    double max_abs = 0;
    int pos_bin[kMaxBin + 1] = {};
    int neg_bin[kMaxBin + 1] = {};
    const double* values = vec.data();
    ValueList<double> list;
    list.values = {{1.0, 0}, {-1.0, 0}};
    for (int i = 0; i < vec_dim; i++) {
        const double v = values[i];
        const double a = std::fabs(v);
        if (v != 0) {
            max_abs = std::max(max_abs, a);
            min_abs = std::min(min_abs, a);
        }
        if (v != 0 && !std::isnan(v)) {
            num_nonzero++;
            if (v == -std::numeric_limits<double>::infinity()) {
                num_neg_inf++;
            } else if (v == std::numeric_limits<double>::infinity()) {
                num_pos_inf++;
            } else if (a == 1) {
                pos_bin[0]++;
            } else if (a == 10) {
                pos_bin[1]++;
            } else if (a == 100) {
                pos_bin[2]++;
            } else if (a == 1000) {
                pos_bin[3]++;
            } else {
                const int e = static_cast<int>(std::log(a) / kLn10);
                if (e < 0) {
                    neg_bin[std::min(-e, kMaxBin)]++;
                } else {
                    pos_bin[std::min(e, kMaxBin)]++;
                }
            }
        }
        if (analyse_value_list) list.add(v);
    }
    auto report = [&](const std::string& text) { hgReportDevInfo(log_options, text); };
    report(hgFormatToString("%s of dimension %d with %d nonzeros (%d%%) in [%11.4g, %11.4g]\n", message.c_str(),
                            vec_dim, num_nonzero, static_cast<int>(100.0 * num_nonzero / vec_dim),
                            num_nonzero > 0 ? min_abs : 0.0, max_abs));
    if (num_neg_inf > 0) report(hgFormatToString("%12d values are -Inf\n", num_neg_inf));
    if (num_pos_inf > 0) report(hgFormatToString("%12d values are +Inf\n", num_pos_inf));
    if (pos_bin[kMaxBin] > 0)
        report(hgFormatToString("%12d values satisfy 10^(%3d) <= v < Inf\n", pos_bin[kMaxBin], kMaxBin));
    for (int i = kMaxBin - 1; i >= 0; i--) {
        if (pos_bin[i] > 0)
            report(hgFormatToString("%12d values satisfy 10^(%3d) <= v < 10^(%3d)\n", pos_bin[i], i - 1, i));
    }
    for (int i = 1; i <= kMaxBin; i++) {
        if (neg_bin[i] > 0)
            report(hgFormatToString("%12d values satisfy 10^(%3d) <= v < 10^(%3d)\n", neg_bin[i], -i - 1, -i));
    }
    if (vec_dim - num_nonzero > 0) report(hgFormatToString("%12d values are zero\n", vec_dim - num_nonzero));
    if (!analyse_value_list) return;
    const int list_size = static_cast<int>(list.values.size());
    report("           Value distribution:");
    if (list.overflow) report(hgFormatToString(" More than %d different values", list_size));
    report("\n            Value        Count\n");
    for (const auto& [value, count] : list.values) {
        if (count > 0)
            report(hgFormatToString("     %12g %12d (%d%%)\n", value, count, roundedPercentage(count, vec_dim)));
    }
    std::string line = hgFormatToString("grep_value_distrib,%s,%d", model_name.c_str(), list_size);
    line += ",";
    if (list.overflow) line += "!";
    for (const auto& entry : list.values) line += hgFormatToString(",%g", entry.first);
    line += "\n";
    report(line);
}

void analyseVectorValues(const HgLogOptions* log_options, const std::string& message, int vec_dim,
                         const std::vector<int>& vec, const std::string& /*model_name*/) {
    if (vec_dim == 0) return;
    int num_nonzero = 0;
    int max_value = 0;
    int min_value = std::numeric_limits<int>::max();
    ValueList<int> list;
    const int* values = vec.data();
    for (int i = 0; i < vec_dim; i++) {
        const int v = values[i];
        if (v != 0) num_nonzero++;
        max_value = std::max(max_value, v);
        min_value = std::min(min_value, v);
        list.add(v);
    }
    std::sort(list.values.begin(), list.values.end());
    auto report = [&](const std::string& text) { hgReportDevInfo(log_options, text); };
    report(hgFormatToString("%s of dimension %d with %d nonzeros (%d%%) in [%d, %d]\n", message.c_str(), vec_dim,
                            num_nonzero, 100 * num_nonzero / vec_dim, min_value, max_value));
    report("           Value distribution:");
    if (list.overflow) report(hgFormatToString(" More than %d different values", static_cast<int>(list.values.size())));
    report("\n            Value        Count\n");
    for (const auto& [value, count] : list.values) {
        if (count > 0)
            report(hgFormatToString("     %12d %12d (%d%%)\n", value, count, roundedPercentage(count, vec_dim)));
    }
}

void analyseMatrixSparsity(const HgLogOptions& log_options, const char* message, int num_col, int num_row,
                           const std::vector<int>& a_start, const std::vector<int>& a_index) {
    if (num_col == 0) return;
    std::vector<int> col_count(static_cast<size_t>(num_col));
    std::vector<int> row_count(static_cast<size_t>(std::max(num_row, 0)), 0);
    const int* start = a_start.data();
    const int* index = a_index.data();
    int* col_counts = col_count.data();
    int* row_counts = row_count.data();
    for (int j = 0; j < num_col; j++) {
        col_counts[j] = start[j + 1] - start[j];
        for (int k = start[j]; k < start[j + 1]; k++) row_counts[index[k]]++;
    }
    analyseVectorValues(&log_options, "Column counts", num_col, col_count);
    analyseVectorValues(&log_options, "Row counts", num_row, row_count);

    constexpr size_t kNumBin = 11;
    constexpr int kBound[kNumBin] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
    using Bins = std::array<int, kNumBin>;
    auto bin_counts = [&](const std::vector<int>& counts, int& max_count) {
        Bins bins{};
        max_count = 0;
        for (const int count : counts) {
            max_count = std::max(max_count, count);
            size_t bin = kNumBin - 1;
            while (count < kBound[bin]) bin--;
            bins[bin]++;
        }
        return bins;
    };
    auto report_bins = [&](const Bins& bins, int max_count, int dim, int other_dim, const char* what) {
        size_t end = 0;  // one past the last non-empty bin
        for (size_t i = 0; i < kNumBin; i++)
            if (bins[i] > 0) end = i + 1;
        for (size_t i = 0; i < end; i++) {
            const int pct = roundedPercentage(bins[i], dim);
            if (i < kNumBin - 1) {
                hgLogDev(log_options, kInfo, "%12d (%d%%) %s of count in [%3d, %3d]\n", bins[i], pct, what, kBound[i],
                         kBound[i + 1] - 1);
            } else {
                hgLogDev(log_options, kInfo, "%12d (%d%%) %s of count in [%3d, inf]\n", bins[i], pct, what, kBound[i]);
            }
        }
        hgLogDev(log_options, kInfo, "Max count is %d / %d\n", max_count, other_dim);
    };
    int max_col_count = 0;
    int max_row_count = 0;
    const Bins col_bins = bin_counts(col_count, max_col_count);
    const Bins row_bins = bin_counts(row_count, max_row_count);
    hgLogDev(log_options, kInfo, "%s\n", message);
    report_bins(col_bins, max_col_count, num_col, num_row, "columns");
    report_bins(row_bins, max_row_count, num_row, num_col, "   rows");
}

bool initialiseValueDistribution(const std::string& distribution_name, const std::string& value_name,
                                 double min_value_limit, double max_value_limit, double base_value_limit,
                                 HgValueDistribution& value_distribution) {
    value_distribution.distribution_name_ = distribution_name;
    value_distribution.value_name_ = value_name;
    if (min_value_limit <= 0) return false;
    if (min_value_limit > max_value_limit) return false;
    int num_limits = 1;
    if (min_value_limit != max_value_limit) {
        // A base of 1 or less would ask for no or endless limits.
        if (!(base_value_limit > 1)) return false;
        const double count = std::log(max_value_limit / min_value_limit) / std::log(base_value_limit) + 1;
        if (!(count < 1e6)) return false;
        num_limits = static_cast<int>(count);
    }
    value_distribution.num_limits_ = num_limits;
    value_distribution.bin_count_.assign(static_cast<size_t>(num_limits) + 1, 0);
    value_distribution.limits_.assign(static_cast<size_t>(num_limits), 0);
    double* limits = value_distribution.limits_.data();
    limits[0] = min_value_limit;
    for (int k = 1; k < num_limits; k++) limits[k] = limits[k - 1] * base_value_limit;
    value_distribution.num_zero_ = 0;
    value_distribution.num_one_ = 0;
    value_distribution.min_value_ = std::numeric_limits<double>::infinity();
    value_distribution.max_value_ = 0;
    value_distribution.num_values_ = 0;
    return true;
}

bool updateValueDistribution(double value, HgValueDistribution& value_distribution) {
    if (value_distribution.num_limits_ < 0) return false;
    value_distribution.num_values_++;
    const double a = std::fabs(value);
    value_distribution.min_value_ = std::min(value_distribution.min_value_, a);
    value_distribution.max_value_ = std::max(value_distribution.max_value_, a);
    if (value == 0) {
        value_distribution.num_zero_++;
        return true;
    }
    if (a == 1) {
        value_distribution.num_one_++;
        return true;
    }
    const double* limits = value_distribution.limits_.data();
    int bin = 0;
    while (bin < value_distribution.num_limits_ && !(a < limits[bin])) bin++;
    value_distribution.bin_count_.data()[bin]++;
    return true;
}

bool logValueDistribution(const HgLogOptions& log_options, const HgValueDistribution& value_distribution,
                          int reference_count) {
    const HgValueDistribution& d = value_distribution;
    const double* limits = d.limits_.data();
    const int* bin_count = d.bin_count_.data();
    if (d.num_values_ <= 0 || d.num_limits_ < 0) return false;
    if (!d.distribution_name_.empty()) hgLogDev(log_options, kInfo, "%s\n", d.distribution_name_.c_str());
    int sum_count = d.num_zero_ + d.num_one_;
    for (const int count : d.bin_count_) sum_count += count;
    if (sum_count == 0) return false;
    const int r = reference_count;
    const char* name = d.value_name_.c_str();
    auto pct = [&](int count) { return static_cast<int>(100.0 * count / sum_count); };
    hgLogDev(log_options, kInfo, "Min value = %g\n", d.min_value_);
    hgLogDev(log_options, kInfo, "     Minimum %svalue is %10.4g", name, d.min_value_);
    if (r > 0) hgLogDev(log_options, kInfo, "  corresponding to  %10d / %10d\n", static_cast<int>(d.min_value_ * r), r);
    hgLogDev(log_options, kInfo, "     Maximum %svalue is %10.4g", name, d.max_value_);
    if (r > 0) hgLogDev(log_options, kInfo, "  corresponding to  %10d / %10d\n", static_cast<int>(d.max_value_ * r), r);
    int sum_report_count = 0;
    if (d.num_zero_ > 0) {
        sum_report_count += d.num_zero_;
        hgLogDev(log_options, kInfo, "%12d %svalues (%d%%) are %10.4g\n", d.num_zero_, name, pct(d.num_zero_), 0.0);
    }
    const int last = d.num_limits_;
    if (bin_count[0] > 0) {
        sum_report_count += bin_count[0];
        hgLogDev(log_options, kInfo, "%12d %svalues (%d%%) in (%10.4g, %10.4g)", bin_count[0], name, pct(bin_count[0]),
                 0.0, limits[0]);
        if (r >= 1)
            hgLogDev(log_options, kInfo, " corresponding to (%10d, %10d)\n", 0, static_cast<int>(limits[0] * r));
    }
    bool ones_placed = false;
    // The ones go in once, where the limits pass 1; inside the bins the reference text has one blank less.
    auto place_ones = [&](bool inside) {
        ones_placed = true;
        if (d.num_one_ <= 0) return;
        sum_report_count += d.num_one_;
        hgLogDev(log_options, kInfo, "%12d %svalues (%d%%) are             %10.4g", d.num_one_, name, pct(d.num_one_),
                 1.0);
        if (r >= 1) {
            if (inside) {
                hgLogDev(log_options, kInfo, " corresponding to %10d\n", r);
            } else {
                hgLogDev(log_options, kInfo, "  corresponding to  %10d\n", r);
            }
        }
    };
    for (int k = 1; k < last; k++) {
        if (!ones_placed && limits[k - 1] >= 1) place_ones(true);
        const int count = bin_count[k];
        if (count <= 0) continue;
        sum_report_count += count;
        hgLogDev(log_options, kInfo, "%12d %svalues (%d%%) in [%10.4g, %10.4g)", count, name, pct(count), limits[k - 1],
                 limits[k]);
        if (r > 0)
            hgLogDev(log_options, kInfo, " corresponding to [%10d, %10d)\n", static_cast<int>(limits[k - 1] * r),
                     static_cast<int>(limits[k] * r));
    }
    if (!ones_placed && limits[last - 1] >= 1) place_ones(false);
    if (bin_count[last] > 0) {
        const int count = bin_count[last];
        sum_report_count += count;
        hgLogDev(log_options, kInfo, "%12d %svalues (%d%%) in [%10.4g,        inf)", count, name, pct(count),
                 limits[last - 1]);
        if (r > 0)
            hgLogDev(log_options, kInfo, " corresponding to [%10d,        inf)\n",
                     static_cast<int>(limits[last - 1] * r));
    }
    if (!ones_placed) place_ones(false);
    hgLogDev(log_options, kInfo, "%12d %svalues\n", sum_count, name);
    if (sum_report_count != sum_count)
        hgLogDev(log_options, kInfo, "ERROR: %d = sum_report_count != sum_count = %d\n", sum_report_count, sum_count);
    return true;
}

double doublePercentage(int of, int in) { return 100.0 * of / in; }

int integerPercentage(int of, int in) { return static_cast<int>(100.0 * of / in + 0.4999); }

}  // namespace linh
