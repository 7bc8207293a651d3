// The kind enumeration and the variable context of the submodule bxpr, with
// the ownership of contexts made from Python.
//
// Literals point to their context without owning it. When the last Python
// owner of a context goes while literals of it are still held, the context
// is parked instead of destroyed and freed by a later sweep once none of
// its literals is held any more; asking a literal for its context revives
// the parked one with a new owner.

#include <pybind11/stl.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "module/python/bxpr_binding.h"

namespace zb::py_api {

namespace {

struct context_registry {
    std::mutex lock;
    // Every live context made from Python, owned or parked.
    std::unordered_map<bxpr::Context*, std::weak_ptr<bxpr::Context>> owners;
    std::unordered_set<bxpr::Context*> parked;
};

context_registry& registry() {
    // Never destroyed: owners may let go of contexts during interpreter exit.
    static auto* r = new context_registry();
    return *r;
}

// Frees the parked contexts none of whose literals is held any more. The
// contexts are destroyed outside the lock (their destruction releases
// literals, which may end other owners).
void sweep_parked() {
    std::vector<bxpr::Context*> dead;
    {
        auto& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        for (auto it = r.parked.begin(); it != r.parked.end();) {
            if (!(*it)->literals_in_use()) {
                dead.push_back(*it);
                r.owners.erase(*it);
                it = r.parked.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (bxpr::Context* c : dead) delete c;
}

void release_context(bxpr::Context* c) {
    bool park = c->literals_in_use();
    {
        auto& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        if (park)
            r.parked.insert(c);
        else
            r.owners.erase(c);
    }
    if (!park) delete c;
    sweep_parked();
}

std::shared_ptr<bxpr::Context> adopt(bxpr::Context* c) {
    std::shared_ptr<bxpr::Context> owner(c, release_context);
    registry().owners[c] = owner;
    return owner;
}

}  // namespace

std::shared_ptr<bxpr::Context> new_context() {
    sweep_parked();
    auto* c = new bxpr::Context();
    std::lock_guard<std::mutex> guard(registry().lock);
    return adopt(c);
}

std::shared_ptr<bxpr::Context> owned_context(bxpr::Context* ctx) {
    if (ctx == nullptr) return {};
    auto& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.owners.find(ctx);
    if (it == r.owners.end()) return {};
    if (auto owner = it->second.lock()) return owner;
    r.parked.erase(ctx);
    return adopt(ctx);
}

py::object context_object(bxpr::Context* ctx) {
    if (ctx == nullptr) return py::none();
    if (auto owner = owned_context(ctx)) return py::cast(owner);
    return py::cast(ctx, py::return_value_policy::reference);
}

void register_bxpr_context(py::module_& m) {
    using bxpr::BaseExpr;
    py::enum_<BaseExpr::Kind>(m, "Kind")
        .value("ZERO", BaseExpr::ZERO)
        .value("ONE", BaseExpr::ONE)
        .value("LOG", BaseExpr::LOG)
        .value("ILL", BaseExpr::ILL)
        .value("COMP", BaseExpr::COMP)
        .value("VAR", BaseExpr::VAR)
        .value("NOR", BaseExpr::NOR)
        .value("OR", BaseExpr::OR)
        .value("NAND", BaseExpr::NAND)
        .value("AND", BaseExpr::AND)
        .value("XNOR", BaseExpr::XNOR)
        .value("XOR", BaseExpr::XOR)
        .value("NEQ", BaseExpr::NEQ)
        .value("EQ", BaseExpr::EQ)
        .value("NIMPL", BaseExpr::NIMPL)
        .value("IMPL", BaseExpr::IMPL)
        .value("NITE", BaseExpr::NITE)
        .value("ITE", BaseExpr::ITE);

    py::class_<bxpr::Context, std::shared_ptr<bxpr::Context>>(m, "Context")
        .def(py::init([]() { return new_context(); }))
        .def("get_var", &bxpr::Context::get_var)
        .def("remove_var", &bxpr::Context::remove_var)
        .def("get_name",
             [](const bxpr::Context& c, std::string text, std::uint32_t id) { return c.get_name(text, id); })
        .def("get_lit", &bxpr::Context::get_lit);
}

}  // namespace zb::py_api
