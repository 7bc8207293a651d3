#include "solvers/pmip/node_worker.h"

namespace zb::kova::pmip {

bool node_worker::init(unsigned int id, pm_scheduler* owner) {
    base_worker::init(id, owner);
    node_id = c_no_node;
    return true;
}

void node_worker::set_node(std::uint64_t id) {
    if (id != c_no_node) node_id = id;
}

void node_worker::run() {}
void node_worker::set_phase2() { phase2.store(true); }
void node_worker::end_running() {
    if (is_busy()) stop.store(true);
    running_end.store(true);
}
void node_worker::object_cut() {}
void node_worker::setup_parameter() {}
void node_worker::setup_callback() {}
void node_worker::deal_result() {}

}  // namespace zb::kova::pmip
