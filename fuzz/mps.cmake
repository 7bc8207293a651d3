# MPS reader and writer, compressed MPS reader; seeds: formats/tests/data/mps/.
velmar_fuzzer(mps SOURCES mps_fuzz.cpp DEPS velmar::formats velmar::testing)
velmar_fuzzer(mpsc SOURCES mpsc_fuzz.cpp DEPS velmar::formats velmar::testing)
