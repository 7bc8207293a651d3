#include "solvers/scip/sc_conversion_memory.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/platform/host.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "solvers/scip/scip_function_owner.h"

namespace scipa {

namespace {

constexpr double c_megabyte = 1048576.0;
// The library's limit of its memory, in MB.
constexpr char c_library_memory_limit[] = "limits/memory";
// The library's check of a quadratic row's curvature holds this many dense
// copies of the row's matrix.
constexpr std::size_t c_curvature_copies = 3;
// A split of a dense block into a diagonal and a matrix of low rank holds
// this many dense copies of its matrix at once; the factor by diagonal
// pivoting one.
constexpr std::size_t c_split_copies = 4;
constexpr std::size_t c_factor_copies = 1;
// The least a stored entry takes (its value and its index), and a row or a
// column (its two limits and its cost).
constexpr double c_entry_bytes = sizeof(double) + sizeof(int);
constexpr double c_line_bytes = 3 * sizeof(double);

double square_bytes(std::size_t n, std::size_t copies) {
    const double k = static_cast<double>(n);
    return static_cast<double>(copies) * k * k * sizeof(double);
}

const char* form_name(block_form form) {
    switch (form) {
        case block_form::dense_factor: return "its factor by diagonal pivoting";
        case block_form::split:
            return "its split into a diagonal and a matrix of low rank (its factor found it not semidefinite as its "
                   "cells are written, or of too many squares)";
        case block_form::whole: return "one row";
    }
    return "one row";
}

}  // namespace

block_sizes sizes_of_block(const zb::lp::lp_model& model, std::size_t block_columns, std::size_t block_entries,
                           std::size_t rank) {
    return {model.get_rows(), model.get_cols(), model.get_cells(), block_columns, block_entries, rank};
}

double form_bytes(const block_sizes& sizes, block_form form) {
    // Whole, as the row's own check (fits_memory) counts it.
    if (form == block_form::whole) return square_bytes(sizes.block_columns, c_curvature_copies);
    const double n = static_cast<double>(sizes.block_columns);
    const double rank = static_cast<double>(sizes.rank);
    const double model = static_cast<double>(sizes.rows + sizes.columns) * c_line_bytes +
                         static_cast<double>(sizes.entries) * c_entry_bytes +
                         static_cast<double>(sizes.block_entries) * c_entry_bytes;
    const std::size_t copies = form == block_form::split ? c_split_copies : c_factor_copies;
    // The factor's columns (n per square), and the library's rows of the
    // squares: each square's column and its form over the block.
    const double squares = rank * n * sizeof(double) + rank * (n + 1.0) * c_entry_bytes;
    return model + square_bytes(sizes.block_columns, copies) + squares;
}

form_room room_for_form(const block_sizes& sizes, block_form form, double memory) {
    const double bytes = form_bytes(sizes, form);
    if (bytes <= memory) return form_room::fits;
    // Whole, the row is refused by its own check (fits_memory) where it
    // does not fit either.
    if (form == block_form::whole || form_bytes(sizes, block_form::whole) > memory) return form_room::too_large;
    ZB_LOG_AS(scip, error, "add_quadratic_objective",
              "A block of %zd columns (%zd entries) of the quadratic objective, in a model of %zd rows and %zd "
              "columns, goes to SCIP as %s of rank at most %zd, which takes about %.3g MB, more than the %.3g MB "
              "SCIP may take (\"scip_%s\" and the machine's memory); as one row SCIP could take it for nonconvex: "
              "the model is refused.",
              sizes.block_columns, sizes.block_entries, sizes.rows, sizes.columns, form_name(form), sizes.rank,
              bytes / c_megabyte, memory / c_megabyte, c_library_memory_limit);
    return form_room::refused;
}

double memory_limit(const scip_library& library) {
    double megabytes = std::numeric_limits<double>::infinity();
    if (library.functions->SCIPgetRealParam(library.instance, c_library_memory_limit, &megabytes) != c_scip_okay)
        megabytes = std::numeric_limits<double>::infinity();
    double limit = megabytes * c_megabyte;
    if (const std::uint64_t machine = zb::platform::physical_memory_bytes(); machine > 0)
        limit = std::min(limit, static_cast<double>(machine));
    return limit;
}

bool fits_memory(const std::vector<std::size_t>& row_columns, double memory) {
    const std::size_t largest = row_columns.empty() ? 0 : *std::max_element(row_columns.begin(), row_columns.end());
    const double bytes = square_bytes(largest, c_curvature_copies);
    if (bytes <= memory) return true;
    ZB_LOG_AS(scip, error, "add_quadratic_objective",
              "The quadratic objective goes to SCIP in rows whose curvature check takes dense copies of their "
              "matrices (the largest of %zd columns): about %.0f MB, more than the %.0f MB SCIP may take (\"scip_%s\" "
              "and the machine's memory): the model is refused.",
              largest, bytes / c_megabyte, memory / c_megabyte, c_library_memory_limit);
    return false;
}

}  // namespace scipa
