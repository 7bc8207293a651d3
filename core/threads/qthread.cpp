#include "core/threads/qthread.h"

namespace zb::threads {

qthread::qthread(qthread&& other) noexcept : name(std::move(other.name)), work(std::move(other.work)) {
    adopt_run_state(other);
}

qthread& qthread::operator=(qthread&& other) noexcept {
    if (this == &other) return *this;
    join();
    name = std::move(other.name);
    work = std::move(other.work);
    adopt_run_state(other);
    return *this;
}

// Takes the thread and its link, pointing the link at this object so a
// running thread updates the new owner's flag from now on.
void qthread::adopt_run_state(qthread& other) {
    std::shared_ptr<run_state> state = std::move(other.link);
    std::unique_lock<std::mutex> guard;
    if (state != nullptr) {
        guard = std::unique_lock<std::mutex>(state->guard);
        state->owner = this;
    }
    thread = std::move(other.thread);
    running = other.running.load();
    other.running = false;
    link = std::move(state);
}

qthread::~qthread() { join(); }

bool qthread::start() {
    std::lock_guard<std::mutex> guard(lock);
    if (!work) return false;
    if (thread.joinable()) return true;
    auto state = std::make_shared<run_state>();
    state->owner = this;
    state->work = work;
    thread = std::thread(&qthread::body, state);
    link = std::move(state);
    return true;
}

void qthread::detach() {
    std::lock_guard<std::mutex> guard(lock);
    if (link != nullptr) {
        std::lock_guard<std::mutex> link_guard(link->guard);
        link->owner = nullptr;
    }
    link.reset();
    if (thread.joinable()) thread.detach();
    running = false;
}

void qthread::join() {
    std::lock_guard<std::mutex> guard(lock);
    if (thread.joinable()) thread.join();
    link.reset();
    running = false;
}

void qthread::set_owner_running(run_state& state, bool value) {
    std::lock_guard<std::mutex> guard(state.guard);
    if (state.owner != nullptr) state.owner->running = value;
}

// noexcept: an exception escaping the work function ends the process here,
// at its source, rather than leaving a half-finished thread behind.
void qthread::body(std::shared_ptr<run_state> state) noexcept {
    set_owner_running(*state, true);
    state->work();
    set_owner_running(*state, false);
}

}  // namespace zb::threads
