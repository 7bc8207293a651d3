#include "core/testing/corpus.h"

#include <cstdlib>
#include <filesystem>
#include <strings.h>

#ifndef VELMAR_CORPUS_DIR
#error "VELMAR_CORPUS_DIR must name the configured benchmark corpus folder"
#endif

namespace zb::testing {

namespace {

bool env_true(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && (::strcasecmp(value, "true") == 0 || std::string(value) == "1");
}

}  // namespace

std::string corpus_dir() {
    const char* set = std::getenv("VELMAR_CORPUS_DIR");
    std::string dir = set != nullptr && *set != '\0' ? set : VELMAR_CORPUS_DIR;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string corpus_path(const std::string& relative) {
    return relative.empty() ? corpus_dir() : corpus_dir() + "/" + relative;
}

corpus_state check_corpus(const std::string& relative) {
    corpus_state state;
    state.required = env_true("CI");
    const std::string path = corpus_path(relative);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        state.missing = "no benchmark corpus at " + path +
                        " (set VELMAR_CORPUS_DIR, or configure with -DVELMAR_CORPUS_DIR=<folder>)";
    }
    return state;
}

}  // namespace zb::testing
