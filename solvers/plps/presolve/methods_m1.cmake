# (filled by the methods' own files)
