#pragma once
// The file system and the scratch file names of the write-and-read-back
// fuzz targets.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/fs/file_system.h"

namespace zb::fuzzing {

inline fs::file_system& files() {
    static fs::file_system instance;
    return instance;
}

// "$TMPDIR/velmar_<kind>_fuzz_<pid>", in /tmp without TMPDIR.
inline std::string scratch_stem(const char* kind) {
    const char* dir = std::getenv("TMPDIR");
    std::string name = dir != nullptr ? dir : "/tmp";
    name += "/velmar_";
    name += kind;
    name += "_fuzz_";
    name += std::to_string(::getpid());
    return name;
}

// The stem followed by "<tag>.<extension>".
inline std::string scratch_name(const char* kind, const char* tag, const char* extension) {
    return scratch_stem(kind) + tag + "." + extension;
}

}  // namespace zb::fuzzing
