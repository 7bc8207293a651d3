# Probing implications, variable bounds, implied-bound cuts and the
# extraction of cliques from rows and the objective.
