// The model file frame: file kinds and reader choice by extension, model
// names from paths, and the messages of failed reads.
#include <gtest/gtest.h>

#include <string>

#include <memory>

#include "solvers/linh/io/Filereader.h"
#include "solvers/linh/io/FilereaderLp.h"
#include "solvers/linh/io/FilereaderMps.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

// Pins down how a path decides the model's name, its file type and its reader, and which message a
// failed read leaves in the log. The tests walk tables of cases and print the path or code on a
// mismatch. Name extraction strips folders, trailing .gz extensions in either case and then one
// more extension, so a.b.c keeps a.b. The tests that look at messages build a new log root for
// each case, so one case's errors cannot satisfy or spoil the next.
TEST(linh_frame, model_name_of_a_path) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {{"/data/m1.mps", "m1"}, {"C:\\models\\x.lp", "x"}, {"dir/x.mps.gz", "x"}, {"x.gz", "x"},
                 {"a.b.c", "a.b"},       {"x.tar.GZ", "x.tar"},     {"dir/", ""},          {"noext", "noext"},
                 {"gz", "gz"},           {"a/b\\c.d.gz", "c"},      {"x.gz.gz", "x"},      {"dir.old/model", "model"}};
    for (const auto& c : cases) EXPECT_EQ(extractModelName(c.path), c.name) << c.path;
}

// Only the last extension counts, so x.mps.gz has no known type although its model name is found.
// In dir.old/model the dot belongs to the folder.
TEST(linh_frame, file_type_from_extension_in_any_case) {
    const struct {
        const char* path;
        HgFileType type;
    } cases[] = {{"x.LP", HgFileType::kLp},          {"MODEL.MPS", HgFileType::kMps},
                 {"m.Lp", HgFileType::kLp},          {"x.mps.gz", HgFileType::kNone},
                 {"noextension", HgFileType::kNone}, {"dir.old/model", HgFileType::kNone},
                 {"x.", HgFileType::kNone}};
    for (const auto& c : cases) EXPECT_EQ(getFileType(c.path), c.type) << c.path;
}

// Both compressed spellings yield no reader, but only the lower-case model.mps.gz logs the zlib
// error; model.GZ is turned down silently, like a path without an extension.
TEST(linh_frame, reader_by_extension_in_any_case_and_never_for_compressed_files) {
    const struct {
        const char* path;
        const char* kind;  // "mps", "lp" or null
        bool zlib_error;
    } cases[] = {{"MODEL.MPS", "mps", false},     {"m.Lp", "lp", false},           {"model.GZ", nullptr, false},
                 {"model.mps.gz", nullptr, true}, {"noextension", nullptr, false}, {"dir.old/model", nullptr, false}};
    for (const auto& c : cases) {
        testing::linh_log_root root;
        // The caller owns the reader that getFilereader returns, so it is held in a unique_ptr and
        // freed at the end of each pass.
        std::unique_ptr<Filereader> reader(Filereader::getFilereader(root.options, c.path));
        if (c.kind == nullptr) {
            EXPECT_EQ(reader, nullptr) << c.path;
        } else if (std::string(c.kind) == "mps") {
            EXPECT_NE(dynamic_cast<FilereaderMps*>(reader.get()), nullptr) << c.path;
        } else {
            EXPECT_NE(dynamic_cast<FilereaderLp*>(reader.get()), nullptr) << c.path;
        }
        const std::vector<std::string> errors = root.log().get_recent_errors();
        if (c.zlib_error) {
            EXPECT_EQ(errors, std::vector<std::string>{"LINH build without zlib support. Cannot read .gz file."});
        } else {
            EXPECT_TRUE(errors.empty()) << c.path;
        }
    }
}

// The code made by a cast checks that a value outside the failures listed below is ignored rather
// than reported.
TEST(linh_frame, failed_read_codes_log_their_error_and_others_nothing) {
    const struct {
        FilereaderRetcode code;
        const char* text;
    } cases[] = {{FilereaderRetcode::kOk, nullptr},
                 {FilereaderRetcode::kWarning, nullptr},
                 {static_cast<FilereaderRetcode>(6), nullptr},
                 {FilereaderRetcode::kFileNotFound, "File m.lp not found"},
                 {FilereaderRetcode::kParserError, "Parser error reading m.lp"},
                 {FilereaderRetcode::kNotImplemented, "Parser not implemented for m.lp"},
                 {FilereaderRetcode::kTimeout, "Parser reached timeout"}};
    for (const auto& c : cases) {
        testing::linh_log_root root;
        interpretFilereaderRetcode(root.options, "m.lp", c.code);
        if (c.text == nullptr) {
            // The whole log is checked here, not just its errors, so a warning or a note would
            // fail the case too.
            EXPECT_TRUE(root.log().entries().empty()) << static_cast<int>(c.code);
        } else {
            EXPECT_EQ(root.log().get_recent_errors(), std::vector<std::string>{c.text});
        }
    }
}

}  // namespace
}  // namespace linh
