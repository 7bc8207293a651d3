# LP text reader and writer; seeds: formats/tests/data/lp/.
velmar_fuzzer(lp_text SOURCES lp_text_fuzz.cpp DEPS velmar::formats)
