#pragma once
// The public benchmark corpus (netlib, MIPLIB, SAT and MaxSAT files) that
// some tests read. Its folder is $VELMAR_CORPUS_DIR when that is set, else
// the folder the build was configured with (the CMake cache path
// VELMAR_CORPUS_DIR, by default tests/data/corpus of the source tree).
//
// A test that reads it starts with ZB_REQUIRE_CORPUS("lp"): where the folder
// is missing the test is skipped, except under CI=true, where it fails with
// the reason, so a run that should read the corpus never passes without it.
// Under ctest the macro also fails a test that the build labels `unit`
// (VELMAR_TEST_LABEL=unit): such a test belongs in the CORPUS list of its
// velmar_test, so that `ctest -L unit` never needs the corpus.
// (The macro is for GoogleTest bodies; this header itself needs no GoogleTest,
// so benchmarks can find the corpus through it too.)

#include <map>
#include <string>
#include <vector>

namespace zb::testing {

// The corpus folder, without a final slash.
std::string corpus_dir();
// The corpus folder joined with a relative name ("lp", "sat/x.cnf").
std::string corpus_path(const std::string& relative);

// Why the corpus folder `relative` cannot be read ("" when it can). The
// corpus lives in the repository, so a missing folder fails the test.
struct corpus_state {
    std::string missing;
};
corpus_state check_corpus(const std::string& relative);

// Why a test that reads the corpus may not run under the ctest label it
// carries ("" when it may): the text for a test labelled `unit`.
std::string corpus_label_fault();

// One row of the corpus's MANIFEST.tsv: the file (relative to the corpus
// folder), its class ("lp", "mip", "sat", ...), its family and the expected
// answer as written (a number, a word such as SAT, or "" when no source
// states one).
struct manifest_entry {
    std::string file;
    std::string file_class;
    std::string family;
    std::string expected;
};
// The rows of MANIFEST.tsv without its comment and header lines; empty when
// the file cannot be read.
std::vector<manifest_entry> read_manifest();
// The stated optima (expected answers that are numbers) by file, of one
// class or, for "", of every class.
std::map<std::string, double> manifest_optima(const std::string& file_class = "");

}  // namespace zb::testing

#define ZB_REQUIRE_CORPUS(relative)                                                                \
    do {                                                                                           \
        const std::string zb_corpus_label_fault = ::zb::testing::corpus_label_fault();             \
        if (!zb_corpus_label_fault.empty()) FAIL() << zb_corpus_label_fault;                       \
        const ::zb::testing::corpus_state zb_corpus_state = ::zb::testing::check_corpus(relative); \
        if (!zb_corpus_state.missing.empty()) FAIL() << zb_corpus_state.missing;                   \
    } while (false)
