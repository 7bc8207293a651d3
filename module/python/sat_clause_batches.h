#pragma once
// Batch methods of the wcnf_storage binding: add_hard_clauses and
// add_soft_clauses take whole clause lists as flat arrays.

#include <pybind11/pybind11.h>

#include <memory>

#include "model/wcnf_storage.h"
#include "module/python/bindings.h"

namespace zb::py_api {

// A soft clause's weight as the WCNF reader takes it: a finite number above
// zero. Throws ValueError naming `what` otherwise.
void check_soft_weight(double weight, const char* what);

// Adds the batch methods to the storage class; `follow_counts` keeps the
// declared counts in step after each batch, as the single-clause methods do.
void register_clause_batches(py::class_<zb::sat::wcnf_storage, zb::sat::cnf_storage, std::shared_ptr<zb::sat::wcnf_storage>>& storage,
                             void (*follow_counts)(zb::sat::cnf_storage&));

}  // namespace zb::py_api
