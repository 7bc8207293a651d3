/*
 * Declares lookup and export of records by name: in zb::stat::profiler, stat appends a record for
 * a new name, while get_stat returns a shared invalid one and adds nothing.
 */
#pragma once
// Profiler: named statistics records and the statistics file.

#include <string>

#include "core/services/types.h"

namespace zb::stat {

class i_profiler {
public:
    virtual bool init() = 0;
    virtual void clear() = 0;
    virtual const statistical_unit& get_stat(const std::string& name) const = 0;
    virtual statistical_unit& stat(const std::string& name) = 0;
    virtual bool save_to_file(const std::string& directory, const std::string& prefix,
                              const std::string& tag) const = 0;
    virtual ~i_profiler() = default;
};

}  // namespace zb::stat
