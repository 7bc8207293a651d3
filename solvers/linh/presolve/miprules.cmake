# The presolve rules for models with integer columns that need nothing of
# the MIP solver: integer row reasoning and strengthened inequalities.
list(APPEND LINH_PRESOLVE_SOURCES
  HgPresolveIntegerRows.cpp
  HgPresolveStrengthen.cpp)
