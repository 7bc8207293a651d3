Model_name = m
Model_status = Optimal

# Primal solution values
Feasible
Objective 5
# Columns -1
y 4 1
