#pragma once
// scipa: the room the SCIP converter's forms of a quadratic objective's
// blocks take, estimated from the model's and the block's sizes before any
// of it is built, and the room the library may take. A form that would not
// fit is not built: the block goes in another form, or the model is
// refused with the sizes and the limit in the log.
//
//   const double memory = scipa::memory_limit(library);
//   const scipa::block_sizes sizes = scipa::sizes_of_block(model, n, entries, rank);
//   if (scipa::room_for_form(sizes, scipa::block_form::split, memory) != scipa::form_room::fits) ...

#include <cstddef>
#include <vector>

#include "solvers/scip/scip_problem.h"

namespace zb::lp {
class lp_model;
}

namespace scipa {

// The sizes an estimate reads: the model's rows, columns and linear
// entries, and of one block of the objective's matrix its columns, the
// entries of its upper triangle (the diagonal's included) and the most
// squares of dense linear forms its form may have.
struct block_sizes {
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::size_t entries = 0;
    std::size_t block_columns = 0;
    std::size_t block_entries = 0;
    std::size_t rank = 0;
};

block_sizes sizes_of_block(const zb::lp::lp_model& model, std::size_t block_columns, std::size_t block_entries,
                           std::size_t rank);

// The forms a dense block may go in: its factor by diagonal pivoting, its
// split into a diagonal and a matrix of low rank, or whole, as one
// quadratic row of the library.
enum class block_form { dense_factor, split, whole };

// The bytes a form of the block takes at the least: the library's copy of
// the model, the block's matrix, the dense copies the form works on, and
// the library's rows of its squares; whole, the library's curvature check
// of its row alone (as fits_memory counts it).
double form_bytes(const block_sizes& sizes, block_form form);

// Whether `form` of the block fits `memory`; where it does not, but the
// block's whole row would, the refusal of the model is logged (the block
// has no form that fits and may not go whole: whole, a dense block the
// factor did not take would reach the library as a nonconvex row).
enum class form_room { fits, too_large, refused };
form_room room_for_form(const block_sizes& sizes, block_form form, double memory);

// The room the library may take: its "limits/memory" (MB), and no more
// than the machine's memory.
double memory_limit(const scip_library& library);

// Whether the library's check of a row's curvature, a few dense copies of
// the row's matrix (one row at a time), fits `memory` for the largest of
// the rows' columns; else the refusal is logged.
bool fits_memory(const std::vector<std::size_t>& row_columns, double memory);

}  // namespace scipa
