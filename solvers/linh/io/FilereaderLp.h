#pragma once
// LINH's LP files: the reader turns the LP file reader's model into an
// HgModel (repeated entries of a row merged, missing row names made up), the
// writer writes an HgModel as an LP file that the reader reads back.
#include <cstdio>
#include <string>
#include <vector>

#include "solvers/linh/io/Filereader.h"

namespace linh {

class HgLp;
class HgSparseMatrix;

class FilereaderLp : public Filereader {
public:
    FilereaderRetcode readModelFromFile(const HgOptions& options, std::string filename, HgModel& model) override;
    HgStatus writeModelToFile(const HgOptions& options, std::string filename, const HgModel& model) override;

private:
    // Characters written to the current output line.
    int line_length_ = 0;
    std::FILE* file_ = nullptr;
    std::string buffer_;

    // One piece of text; a line end first when the line would reach 560
    // characters.
    void writeToFile(const std::string& piece);
    void writeToFileLineEnd();
    void writeToFileValue(double value, bool force_sign);
    void writeToFileVar(const std::string& name);
    void writeToFileMatrixRow(int row, const HgSparseMatrix& row_matrix, const std::vector<std::string>& col_names);
    bool flush(bool force);
    // The note to the user when names are written changed (the format
    // cannot hold them): how many, and the first of them.
    void noteChangedNames(const std::string& filename, const std::vector<std::string>& cols,
                          const std::vector<std::string>& written_cols, const std::vector<std::string>& rows,
                          const std::vector<std::string>& written_rows);
    // The constraints (a ranged row as two, a free row with the bound
    // -inf) and the bounds of the columns.
    void writeRows(const HgLp& lp, const HgSparseMatrix& ar, const std::vector<std::string>& col_names,
                   const std::vector<std::string>& row_names);
    void writeBounds(const HgLp& lp, const std::vector<bool>& named, const std::vector<std::string>& col_names);
};

}  // namespace linh
