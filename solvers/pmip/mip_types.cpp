/*
 * Turns node states and results into text and gives the tree's two ordered sets their orders, both
 * resting on one size comparison that ends in the id, so distinct nodes never tie.
 */
#include "solvers/pmip/mip_types.h"

#include <cstddef>
#include <iterator>

#include "core/base/ssb.h"
#include "model/lp_types.h"

namespace zb::kova::pmip {

const char* node_status_name(node_status s) {
    auto index = static_cast<std::size_t>(s);
    return index < std::size(c_node_status_name) ? c_node_status_name[index] : "unknown";
}

namespace {
// Larger cells, columns, rows first, then the smaller id; -1 when a goes
// first, 1 when b does, 0 for the same id.
int compare_sizes(const set_key& a, const set_key& b) {
    // Equal ids match whatever the sizes, but a set search is steered by the other fields, so look
    // a key up with the values it was inserted with.
    if (a.id == b.id) return 0;
    if (a.cells != b.cells) return a.cells > b.cells ? -1 : 1;
    if (a.columns != b.columns) return a.columns > b.columns ? -1 : 1;
    if (a.rows != b.rows) return a.rows > b.rows ? -1 : 1;
    return a.id < b.id ? -1 : 1;
}
}  // namespace

bool mip_node_select_waiting::operator()(const set_key& a, const set_key& b) const { return compare_sizes(a, b) < 0; }

bool mip_node_select_running::operator()(const set_key& a, const set_key& b) const {
    if (a.id == b.id) return false;
    // Rate 200 with 10 cells precedes rate 100 with 1000 cells; sizes decide only between equal
    // rates.
    if (a.rate != b.rate) return a.rate > b.rate;
    return compare_sizes(a, b) < 0;
}

std::string node_result_info::to_string() const {
    // The signed cast shows c_no_node as -1.
    return zb::ssb("worker_%zd^node[id=%zd]: obj_value = %s; { %s }", static_cast<std::ptrdiff_t>(worker_id),
                   static_cast<std::ptrdiff_t>(node_id), zb::lp::number_text(obj_value, "%.9f").c_str(),
                   info.to_string())
        .c_str();
}

}  // namespace zb::kova::pmip
