// The translation unit that owns the precompiled GoogleTest header the
// test executables share.
