#pragma once
// The frame of LINH's model files. A Filereader reads a model file into an
// HgModel or writes one; Filereader::getFilereader picks the LP or MPS
// implementation from the file name's extension. A reader object serves one
// call and is deleted by the caller.
//
//   std::unique_ptr<Filereader> reader(Filereader::getFilereader(log_options, name));
//   if (!reader) ...  // not a supported model file
//   HgModel model;
//   FilereaderRetcode code = reader->readModelFromFile(options, name, model);
//   if (code != FilereaderRetcode::kOk) interpretFilereaderRetcode(log_options, name, code);

#include <string>
#include <vector>

#include "solvers/linh/util/HgFileType.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

class HgModel;

enum class FilereaderRetcode : int {
    kOk = 0,
    kWarning = 1,
    kFileNotFound = 2,
    kParserError = 3,
    kNotImplemented = 4,
    kTimeout = 5,
};

class Filereader {
public:
    Filereader() = default;
    Filereader(const Filereader&) = delete;
    Filereader& operator=(const Filereader&) = delete;
    virtual ~Filereader() = default;

    // Reads the named file into `model`, which is handed over empty.
    virtual FilereaderRetcode readModelFromFile(const HgOptions& options, std::string filename, HgModel& model) = 0;
    virtual HgStatus writeModelToFile(const HgOptions& options, std::string filename, const HgModel& model) = 0;

    // A new LP or MPS reader for the name's extension (any letter case), or
    // null: an unsupported or missing extension, or a compressed file.
    static Filereader* getFilereader(const HgLogOptions& log_options, std::string filename);

    // Notes to the user on the last read: the file was read, but not quite
    // as written (a cell given twice keeps its first value).
    const std::vector<std::string>& getNotes() const { return notes_; }

protected:
    std::vector<std::string> notes_;
};

// Logs the message of a failed read (codes 2 to 5) as an error.
void interpretFilereaderRetcode(const HgLogOptions& log_options, const std::string& filename, FilereaderRetcode code);
// The model name of a path: the base name without its extension (and
// without a ".gz" before that).
std::string extractModelName(const std::string& filename);
// kMps, kLp or kNone from the extension, in any letter case.
HgFileType getFileType(std::string filename);

}  // namespace linh
