#pragma once
// The life cycle of a root's services, apart from which classes implement
// them. root_services holds one instance of each service by value, in the
// order they are constructed (and, reversed, destroyed); the global root's
// implementation is root_services over the real service classes.
//
// Bring-up order: file system, network manager, log manager, parameter
// manager, thread manager, profiler; every one is asked even after a failure.
// Shut-down order: profiler clear, dispatcher stop, log network close, thread
// manager destroy, network manager clear, log manager destroy. The log
// manager outlives every service but the file system and the dispatcher, so
// the others can still log while they go down.
//
// init_services and finish_services take any record of service pointers with
// the member names of zb::service_table; a null pointer is a missing service
// and is skipped.

#include "core/services/global_root.h"

namespace zb {

// Initialises every service present; true only when all of them succeeded.
template <class Services>
bool init_services(const Services& services) {
    bool result = true;
    if (services.file_system != nullptr) result = services.file_system->init() && result;
    if (services.network_manager != nullptr) result = services.network_manager->init() && result;
    if (services.log_manager != nullptr) result = services.log_manager->init() && result;
    if (services.param_manager != nullptr) result = services.param_manager->init() && result;
    if (services.thread_manager != nullptr) result = services.thread_manager->init() && result;
    if (services.profiler != nullptr) result = services.profiler->init() && result;
    return result;
}

// Shuts down every service present.
template <class Services>
void finish_services(const Services& services) {
    if (services.profiler != nullptr) services.profiler->clear();
    if (services.dispatcher != nullptr) services.dispatcher->stop();
    if (services.log_manager != nullptr) services.log_manager->close_network();
    if (services.thread_manager != nullptr) services.thread_manager->destroy();
    if (services.network_manager != nullptr) services.network_manager->clear();
    if (services.log_manager != nullptr) services.log_manager->destroy();
}

template <class Dispatcher, class FileSystem, class LogManager, class NetworkManager, class ParamManager,
          class Profiler, class ThreadManager>
class root_services {
public:
    explicit root_services(i_application* app) : application(app) {}
    // Runs the shut-down steps; the members then go in reverse order.
    ~root_services() { finish_services(members()); }
    root_services(const root_services&) = delete;
    root_services& operator=(const root_services&) = delete;

    // The services seen through their interfaces.
    service_table table() {
        return {application,      &dispatcher,    &file_system, &log_manager,
                &network_manager, &param_manager, &profiler,    &thread_manager};
    }

    i_application* application;
    Dispatcher dispatcher;
    FileSystem file_system;
    LogManager log_manager;
    NetworkManager network_manager;
    ParamManager param_manager;
    Profiler profiler;
    ThreadManager thread_manager;

private:
    struct member_pointers {
        Dispatcher* dispatcher;
        FileSystem* file_system;
        LogManager* log_manager;
        NetworkManager* network_manager;
        ParamManager* param_manager;
        Profiler* profiler;
        ThreadManager* thread_manager;
    };
    member_pointers members() {
        return {&dispatcher, &file_system, &log_manager, &network_manager, &param_manager, &profiler, &thread_manager};
    }
};

}  // namespace zb
