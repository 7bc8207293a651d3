#pragma once
// LINH's MPS files: read with the free-format reader, or with the fixed-format
// reader when the option asks for it or the free reader finds names with
// blanks; written in fixed columns (free layout for long names).
#include <string>

#include "solvers/linh/io/Filereader.h"

namespace linh {

class FilereaderMps : public Filereader {
public:
    FilereaderRetcode readModelFromFile(const HgOptions& options, std::string filename, HgModel& model) override;
    HgStatus writeModelToFile(const HgOptions& options, std::string filename, const HgModel& model) override;
};

}  // namespace linh
