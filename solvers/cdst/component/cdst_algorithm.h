#pragma once
// cdst::cdst_algorithm: the CDST solver as the manager sees it, the
// component of algorithm type cdst (0). Constructing it creates its
// implementation and registers the "cdst." parameter table with the
// process-wide root's parameter manager. The runner asks is_enabled (the
// parameter "cdst.algorithm_enable") before each run.

#include "app/algorithm_base.h"

namespace cdst {

class cdst_algorithm : public zb::algorithm_base {
public:
    cdst_algorithm();
    ~cdst_algorithm() override;

    bool is_enabled() const override;

    static bool is_enable();
    // "CDST".
    static const char* get_name();
};

}  // namespace cdst
