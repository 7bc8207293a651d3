# The presolve rules for models with integer columns that need nothing of
# the MIP solver: integer row reasoning and strengthened inequalities.
