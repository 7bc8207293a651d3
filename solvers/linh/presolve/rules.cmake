# The reduction rules: rows, columns, dual fixing, stuffing, substitution,
# aggregation, parallel rows and columns, sparsify, dependent equations.
