#include "solvers/linh/mip/HgCliqueTable.h"

namespace linh {}  // namespace linh
