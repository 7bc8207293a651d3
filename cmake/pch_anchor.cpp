// The translation unit that owns a precompiled header: the GoogleTest one the
// test executables share, or the standard-library one the libraries share.
