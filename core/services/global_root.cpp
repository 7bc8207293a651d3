#include "core/services/global_root.h"

#include "core/events/dispatcher.h"
#include "core/fs/file_system.h"
#include "core/logs/log_manager.h"
#include "core/net/network_manager.h"
#include "core/services/root_services.h"
#include "core/stat/profiler.h"
#include "core/store/param_manager.h"
#include "core/threads/thread_manager.h"

namespace zb {

class global_root_impl
    : public root_services<events::dispatcher, fs::file_system, logs::log_manager, net::network_manager,
                           store::param_manager, stat::profiler, threads::thread_manager> {
public:
    using root_services::root_services;
};

global_root* global_root::create_instance(i_application* application, bool take_current) {
    return new global_root(application, take_current);
}

global_root::global_root(i_application* application, bool take_current) {
    // Should a service constructor throw, the services made so far are
    // destroyed in reverse order and this root is never published.
    m_impl = new global_root_impl(application);
    m_destroy_impl = [](global_root_impl* impl) { delete impl; };
    m_services = m_impl->table();
    publish(this, take_current);
}

bool global_root::init() { return init_services(m_services); }

void global_root::finish() { finish_services(m_services); }

}  // namespace zb
