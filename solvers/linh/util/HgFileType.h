#pragma once
// The kind of file about to be written: it decides how model names are made
// legal (MPS, LP) and which form an option report takes (full options file,
// Markdown; any other kind reports to the log).

namespace linh {

enum class HgFileType : int {
    kNone = 0,
    kFullText = 1,
    kMps = 2,
    kLp = 3,
    kMarkdown = 4,
};

}  // namespace linh
