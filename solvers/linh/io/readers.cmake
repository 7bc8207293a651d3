# The LP file reader and writer and the free and fixed MPS readers and the
# MPS writer.
