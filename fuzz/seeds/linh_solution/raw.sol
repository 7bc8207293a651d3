Model_name = m
Model_status = Optimal

# Primal solution values
Feasible
Objective 5
# Columns 2
y 3
x 2
# Rows 3
r0 5
r1 8
r2 3

# Dual solution values
Feasible
# Columns 2
x 0.5
y -1e-3
# Rows 3
r2 7
r0 1
r1 2

# Basis
Solver_basis_file v2
Valid
# Columns 2
x 1
y 0
# Rows 3
r0 1
r1 1
r2 0
