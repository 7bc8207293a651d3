/*
 * Picks a model file's reader and type from the extension of its name, turns a failed read's code
 * into a message, and derives a model's name from a path. Nothing here opens a file, so a name is
 * judged by its spelling alone; the virtual methods of the returned reader do the reading and
 * writing.
 */
#include "solvers/linh/io/Filereader.h"

#include "solvers/linh/io/FilereaderLp.h"
#include "solvers/linh/io/FilereaderMps.h"
#include "solvers/linh/util/HgStringUtil.h"

namespace linh {

Filereader* Filereader::getFilereader(const HgLogOptions& log_options, std::string filename) {
    std::string extension = getFilenameExt(filename);
    // This only logs: "gz" matches neither extension below, so the call still ends in null.
    if (extension == "gz")
        hgLogUser(log_options, HgLogType::kError, "LINH build without zlib support. Cannot read .gz file.\n");
    tolower(extension);
    if (extension == "mps") return new FilereaderMps();
    if (extension == "lp") return new FilereaderLp();
    return nullptr;
}

void interpretFilereaderRetcode(const HgLogOptions& log_options, const std::string& filename, FilereaderRetcode code) {
    const char* name = filename.c_str();
    switch (code) {
        case FilereaderRetcode::kFileNotFound:
            hgLogUser(log_options, HgLogType::kError, "File %s not found\n", name);
            break;
        case FilereaderRetcode::kParserError:
            hgLogUser(log_options, HgLogType::kError, "Parser error reading %s\n", name);
            break;
        case FilereaderRetcode::kNotImplemented:
            hgLogUser(log_options, HgLogType::kError, "Parser not implemented for %s", name);
            break;
        case FilereaderRetcode::kTimeout: hgLogUser(log_options, HgLogType::kError, "Parser reached timeout\n"); break;
        // kOk and kWarning log nothing, as neither is a failed read.
        default: break;
    }
}

std::string extractModelName(const std::string& filename) {
    std::string name = filename;
    const size_t slash = name.find_last_of("/\\");
    // The directories go first, or a dot in one would count as the extension: "run.1/model" would
    // become "run". "a/model.mps.gz" passes through "model.mps.gz" and "model.mps" to "model".
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.compare(dot + 1, std::string::npos, "gz") == 0) {
        name.erase(dot);
        dot = name.find_last_of('.');
    }
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

HgFileType getFileType(std::string filename) {
    std::string ext = getFilenameExt(filename);
    tolower(ext);
    if (ext == "mps") return HgFileType::kMps;
    if (ext == "lp") return HgFileType::kLp;
    return HgFileType::kNone;
}

}  // namespace linh
