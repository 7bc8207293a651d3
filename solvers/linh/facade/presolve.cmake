# The facade's presolve control and the postsolve of a caller's solution.
