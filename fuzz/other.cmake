# Fuzz targets of the DIMACS reader, the SAT input files (PCS, solution),
# zblp and Matrix Market. Seeds: formats/tests/data/{cnf,zblp,mtx}
# and, for line ends and clauses without their 0, fuzz/seeds/dimacs/.
velmar_fuzzer(dimacs SOURCES dimacs_fuzz.cpp DEPS velmar::formats velmar::testing)
velmar_fuzzer(sat_input SOURCES sat_input_fuzz.cpp DEPS velmar::formats velmar::testing)
velmar_fuzzer(zblp SOURCES zblp_fuzz.cpp DEPS velmar::formats velmar::testing)
velmar_fuzzer(mtx SOURCES mtx_fuzz.cpp DEPS velmar::formats velmar::testing)
# The SAT solvers' own DIMACS readers (GLCS, CDST, KSAT). Seeds: fuzz/seeds/dimacs/.
velmar_fuzzer(sat_own_readers SOURCES sat_own_readers_fuzz.cpp
  DEPS velmar::glcs velmar::cdst_facade velmar::cdst_param velmar::ksat_component velmar::ksat_param velmar::store
       velmar::testing)
# The MaxSAT solver's own WCNF reader. Seeds: examples/*.wcnf.
velmar_fuzzer(ziru_wcnf SOURCES ziru_wcnf_fuzz.cpp DEPS velmar::ziru_formula velmar::testing)
# The MaxSAT solver's OPB reader.
velmar_fuzzer(ziru_opb SOURCES ziru_opb_fuzz.cpp DEPS velmar::ziru_formula velmar::testing)
