# (filled by the area's own files)
