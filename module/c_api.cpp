/*
 * Forwards plain C calls to the one manager held here and turns its results into integer codes;
 * every call but show_version depends on that pointer.
 */
#include "module/c_api.h"

#include <memory>
#include <new>

#include "core/base/system_info.h"
#include "core/services/log.h"
#include "module/base_factory.h"

namespace {

// Null until factory_create succeeds, and again after factory_destroy.
std::shared_ptr<zb::base_factory> s_factory;

}  // namespace

int factory_create() {
    std::shared_ptr<zb::base_factory> created;
    try {
        created = std::make_shared<zb::base_factory>();
    } catch (const std::bad_alloc&) {
    }
    // Replacing the held manager destroys (and so stops) the previous one;
    // the new manager's root stays the process-wide root.
    s_factory = std::move(created);
    // A failed allocation leaves `created` null, so -1 also means the previous manager is gone.
    return s_factory ? 0 : -1;
}

void factory_destroy() {
    if (!s_factory) return;
    s_factory->stop();
    s_factory.reset();
}

void set_app_name(const char* name) {
    if (s_factory) s_factory->set_app_name(name != nullptr ? name : "");
}

void set_cnf_file_name(const char* name) {
    if (s_factory) s_factory->set_cnf_file(name != nullptr ? name : "");
}

int factory_init(int argc, char** argv) {
    if (!s_factory) return -1;
    return s_factory->init_arg(argc, argv) ? 0 : -1;
}

int run() {
    if (!s_factory) return -5;
    // A failed start skips the solvers and gives the same -5 as a missing manager.
    const int result = s_factory->start() ? s_factory->run_all_solvers() : -5;
    ZB_LOG(zb::logs::level_type::notice, zb::logs::module_type::appt, 0, "Application exit code = %d", result);
    return result;
}

// Unlike factory_destroy, this keeps the manager held.
void factory_stop() {
    if (s_factory) s_factory->stop();
}

int show_version() { return zb::user_and_system_info().show_version(); }
