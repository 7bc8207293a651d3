#pragma once
// zb::global_root: the one way every part of the system reaches the runtime
// services. Each application creates a root; the newest live root is the
// process-wide one (s_instance). When a root is destroyed, s_instance falls
// back to the newest root still alive, or null, so it never names a destroyed
// root. Code that may run without any root uses the guarded helpers of
// core/services/log.h and zb::current_root().
//
// An application that works with its own services (a manager that is
// initialised or runs while other managers exist) makes its root the
// process-wide one again with make_current; it then stays the newest.
//
// Threads: the process-wide root is read by every thread of a run. While a
// root is held (hold_scope: a manager's init, run or stop), a root made or
// destroyed on another thread meanwhile does not take its place; a root
// made then is filed as the newest below the held one.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/services/i_application.h"
#include "core/services/i_dispatcher.h"
#include "core/services/i_file_system.h"
#include "core/services/i_log_manager.h"
#include "core/services/i_network_manager.h"
#include "core/services/i_param_manager.h"
#include "core/services/i_profiler.h"
#include "core/services/i_thread_manager.h"

namespace zb {

class global_root_impl;

// The services a root hands out, seen through their interfaces.
struct service_table {
    i_application* application = nullptr;
    events::i_dispatcher* dispatcher = nullptr;
    fs::i_file_system* file_system = nullptr;
    logs::i_log_manager* log_manager = nullptr;
    net::i_network_manager* network_manager = nullptr;
    store::i_param_manager* param_manager = nullptr;
    stat::i_profiler* profiler = nullptr;
    threads::i_thread_manager* thread_manager = nullptr;
};

class global_root {
public:
    static inline std::atomic<global_root*> s_instance{nullptr};

    // Holds a root as the process-wide one for the scope's life (see above);
    // scopes do not nest: the caller serialises them.
    class hold_scope {
    public:
        explicit hold_scope(global_root* root) {
            std::lock_guard<std::mutex> lock(registry_mutex());
            held() = root;
        }
        ~hold_scope() {
            std::lock_guard<std::mutex> lock(registry_mutex());
            held() = nullptr;
        }
        hold_scope(const hold_scope&) = delete;
        hold_scope& operator=(const hold_scope&) = delete;
    };

    // Makes a root owning one instance of every service and publishes it:
    // as the process-wide one, or, with `take_current` false while another
    // root is the process-wide one, as the newest root below that one (an
    // application that is not yet at work takes no other one's log).
    static global_root* create_instance(i_application* application, bool take_current = true);
    explicit global_root(i_application* application, bool take_current = true);
    ~global_root() {
        if (m_impl != nullptr && m_destroy_impl != nullptr) m_destroy_impl(m_impl);
        m_impl = nullptr;
        unpublish(this);
    }
    global_root(const global_root&) = delete;
    global_root& operator=(const global_root&) = delete;

    // Makes this root the process-wide one and the newest of the live roots.
    void make_current() {
        std::lock_guard<std::mutex> lock(registry_mutex());
        make_current_locked(this);
    }
    // make_current for a root that may have been destroyed meanwhile: a root
    // no longer alive is left alone. False then.
    static bool make_current_if_alive(global_root* root) {
        std::lock_guard<std::mutex> lock(registry_mutex());
        auto& roots = live_roots();
        if (root == nullptr || std::find(roots.begin(), roots.end(), root) == roots.end()) return false;
        make_current_locked(root);
        return true;
    }

    // Brings the services up; true only when every service's init succeeded.
    bool init();
    // Shuts the services down (also run by the destructor).
    void finish();

    i_application* application() const { return m_services.application; }
    events::i_dispatcher* dispatcher() const { return m_services.dispatcher; }
    fs::i_file_system* file_system() const { return m_services.file_system; }
    logs::i_log_manager* log_manager() const { return m_services.log_manager; }
    net::i_network_manager* network_manager() const { return m_services.network_manager; }
    store::i_param_manager* param_manager() const { return m_services.param_manager; }
    stat::i_profiler* profiler() const { return m_services.profiler; }
    threads::i_thread_manager* thread_manager() const { return m_services.thread_manager; }

protected:
    // A root over services owned elsewhere (test fixtures); it owns nothing.
    explicit global_root(const service_table& services) : m_services(services) { publish(this); }

private:
    static std::mutex& registry_mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<global_root*>& live_roots() {
        static std::vector<global_root*> roots;
        return roots;
    }
    static global_root*& held() {
        static global_root* root = nullptr;
        return root;
    }
    // Files `root` as the newest live root and makes it the process-wide
    // one, unless another root is held: then it goes just below that one.
    static void make_current_locked(global_root* root) {
        auto& roots = live_roots();
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
        global_root* keeper = held();
        if (keeper != nullptr && keeper != root) {
            roots.insert(std::find(roots.begin(), roots.end(), keeper), root);
            return;
        }
        roots.push_back(root);
        s_instance = root;
    }
    static void publish(global_root* root, bool take_current = true) {
        std::lock_guard<std::mutex> lock(registry_mutex());
        global_root* current = s_instance;
        if (take_current || current == nullptr) {
            make_current_locked(root);
            return;
        }
        auto& roots = live_roots();
        roots.insert(std::find(roots.begin(), roots.end(), current), root);
    }
    static void unpublish(global_root* root) {
        std::lock_guard<std::mutex> lock(registry_mutex());
        auto& roots = live_roots();
        roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
        if (held() == root) held() = nullptr;
        if (s_instance == root) s_instance = roots.empty() ? nullptr : roots.back();
    }

    service_table m_services;
    global_root_impl* m_impl = nullptr;
    void (*m_destroy_impl)(global_root_impl*) = nullptr;
};

// The process-wide root, or null when no application exists.
inline global_root* current_root() { return global_root::s_instance; }

}  // namespace zb
