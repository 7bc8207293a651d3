# The primal heuristics (rounding, shifting, RENS, RINS, feasibility pump)
# and the MIP timing analysis.
