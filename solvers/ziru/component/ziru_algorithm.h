#pragma once
// omsat::ziru_algorithm: the MaxSAT solver as the manager sees it, the
// component of algorithm type ziru (3). Constructing it creates its
// implementation and registers the "ziru." parameter table; the runner asks
// is_enabled ("ziru.algorithm_enable") before each run.

#include "app/algorithm_base.h"

namespace omsat {

class ziru_algorithm : public zb::algorithm_base {
public:
    ziru_algorithm();
    ~ziru_algorithm() override;

    bool is_enabled() const override;

    static bool is_enable();
    // "ZIRU".
    static const char* get_name();
};

}  // namespace omsat
