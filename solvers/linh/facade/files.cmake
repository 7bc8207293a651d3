# The facade's model, solution, basis and options files.
