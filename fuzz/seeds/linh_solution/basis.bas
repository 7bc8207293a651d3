Solver_basis_file v2
Valid
# Columns 2
x 1
y 2
# Rows 3
r0 1
r1 3
r2 1
