# (no files yet)
