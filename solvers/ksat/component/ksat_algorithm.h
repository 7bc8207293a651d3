#pragma once
// kis::ksat_algorithm: the KSAT solver as the manager sees it, the component
// of algorithm type ksat (2). Constructing it creates its implementation and
// registers the "ksat." parameter table with the process-wide root's
// parameter manager. The runner asks is_enabled ("ksat.algorithm_enable").

#include "app/algorithm_base.h"

namespace kis {

class ksat_algorithm_impl;

class ksat_algorithm : public zb::algorithm_base {
public:
    ksat_algorithm();
    ~ksat_algorithm() override;

    bool is_enabled() const override;

    static bool is_enable();
    // "KSAT".
    static const char* get_name();
    // The portfolio behind the facade.
    ksat_algorithm_impl& implementation() const;
};

}  // namespace kis
