# LINH's own file readers: the LP reader, the free and the fixed MPS reader
# (each with the writer on what was read), the options file reader, and the
# solution and basis file readers. Seeds: fuzz/seeds/linh_*/.
velmar_fuzzer(linh_lp SOURCES linh_lp_fuzz.cpp DEPS velmar::linh_io velmar::testing)
velmar_fuzzer(linh_mps_free SOURCES linh_mps_free_fuzz.cpp DEPS velmar::linh_io velmar::testing)
velmar_fuzzer(linh_mps_fixed SOURCES linh_mps_fixed_fuzz.cpp DEPS velmar::linh_io velmar::testing)
velmar_fuzzer(linh_options SOURCES linh_options_fuzz.cpp DEPS velmar::linh_io velmar::testing)
velmar_fuzzer(linh_solution SOURCES linh_solution_fuzz.cpp DEPS velmar::linh_io velmar::testing velmar::testing_linh)
