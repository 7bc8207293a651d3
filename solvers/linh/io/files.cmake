# The model file frame, names in model files, solution and basis files and
# the solution report.
