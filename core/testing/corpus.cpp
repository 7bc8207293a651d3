/*
 * Locates the benchmark corpus, explains in text why a test cannot use it, and reads the expected
 * answers from its manifest. Paths are built on corpus_dir(), so the environment variable steers
 * the folder check and the manifest alike.
 */
#include "core/testing/corpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef VELMAR_CORPUS_DIR
#error "VELMAR_CORPUS_DIR must name the configured benchmark corpus folder"
#endif

namespace zb::testing {

std::string corpus_dir() {
    const char* set = std::getenv("VELMAR_CORPUS_DIR");
    // A variable set to the empty text counts as unset. The loop then strips final slashes but
    // keeps a lone one: "/data//" becomes "/data", and "/" stays.
    std::string dir = set != nullptr && *set != '\0' ? set : VELMAR_CORPUS_DIR;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string corpus_path(const std::string& relative) {
    return relative.empty() ? corpus_dir() : corpus_dir() + "/" + relative;
}

corpus_state check_corpus(const std::string& relative) {
    corpus_state state;
    const std::string path = corpus_path(relative);
    std::error_code error;
    // With the error_code overload a failed lookup gives false instead of throwing, so it is
    // reported as a missing corpus too.
    if (!std::filesystem::is_directory(path, error)) {
        state.missing = "no benchmark corpus at " + path +
                        " (set VELMAR_CORPUS_DIR, or configure with -DVELMAR_CORPUS_DIR=<folder>)";
    }
    return state;
}

std::string corpus_label_fault() {
    const char* label = std::getenv("VELMAR_TEST_LABEL");
    if (label == nullptr || std::string(label) != "unit") return "";
    return "this test reads the benchmark corpus but ctest labels it unit: name it in the CORPUS list of "
           "its velmar_test";
}

std::vector<manifest_entry> read_manifest() {
    std::vector<manifest_entry> rows;
    std::ifstream in(corpus_path("MANIFEST.tsv"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        // The answer is the fifth cell, so shorter rows are dropped; the header is known by its
        // first cell.
        if (fields.size() < 5 || fields[0] == "file") continue;
        rows.push_back({fields[0], fields[1], fields[2], fields[4]});
    }
    return rows;
}

std::map<std::string, double> manifest_optima(const std::string& file_class) {
    std::map<std::string, double> optima;
    for (const manifest_entry& row : read_manifest()) {
        if (row.expected.empty() || (!file_class.empty() && row.file_class != file_class)) continue;
        char* end = nullptr;
        // The number must fill the whole cell: "12.5" is kept, while "12.5x" stops at the x and is
        // left out. For a file listed twice the later number wins.
        const double value = std::strtod(row.expected.c_str(), &end);
        // Words (SAT, UNSAT) are not optima.
        if (end != row.expected.c_str() && *end == '\0') optima[row.file] = value;
    }
    return optima;
}

}  // namespace zb::testing
