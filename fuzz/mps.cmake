# Fuzz targets of this area: velmar_fuzzer(<name> SOURCES <file> DEPS velmar::formats).
