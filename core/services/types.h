#pragma once
// Small value types that appear in the service interfaces, and forward
// declarations of the records the interfaces pass by reference.

#include <cstdint>

namespace zb {
template <typename T>
class data_block_t;
namespace sat {
class cnf_storage;
}
namespace lp {
class lp_storage;
}
}  // namespace zb

namespace zb::logs {

// Severity of a message and threshold of an output: lower is more severe.
enum class level_type : std::uint8_t {
    unknown = 0,
    alert = 1,
    critical = 2,
    error = 3,
    warning = 4,
    notice = 5,
    info = 6,
    debug = 7,
    trace = 8,
    console_only = 9,
    file_only = 10,
    empty = 11,
};

// The part of the system that writes a message.
enum class module_type : std::uint8_t {
    none = 0,
    core = 1,
    encd = 2,
    kova = 3,
    fctr = 4,
    appt = 5,
    cdst = 6,
    gsat = 7,
    ksat = 8,
    glcs = 9,
    mxpr = 10,
    msat = 11,
    pbct = 12,
    plps = 13,
    linh = 14,
    antl = 15,
    penc = 16,
    pyth = 17,
    scip = 18,
};
constexpr int module_count = 19;

// Set of modules: bit n stands for module n.
using module_mask = std::uint64_t;

}  // namespace zb::logs

namespace zb::store {

// Parameter id: 0 is the placeholder, 1 to 28 the core table, higher blocks
// belong to the solver components.
using param = std::uint32_t;

enum class value_type : std::uint8_t {
    string_type = 0,
    bool_type = 1,
    int_type = 2,
    double_type = 3,
};

class param_desc;
class param_store;

}  // namespace zb::store

namespace zb::fs {

enum class file_mode : int { read = 0, write = 1, append = 2 };
enum class access_mode : int { exists = 0, writable = 2, readable = 4 };

}  // namespace zb::fs

namespace zb::stat {
class statistical_unit;
}
namespace zb::net {
struct socket_info;
}
namespace zb::threads {
class qthread;
}
namespace zb::events {
class timer;
}
