#pragma once

namespace linh {

// Placeholder: the class is declared here when its code lands.
class HgPrimalHeuristics {};

}  // namespace linh
