// Dynamic import on the engine's side: import() makes a promise and records a request
// for the host; the host's answer settles it (Modules::complete_import, fail_import).
// The engine itself never resolves or fetches anything.
#include <utility>

#include "js/engine.h"
#include "js/promises.h"

namespace tavnor::js {

Outcome<Value> Engine::dynamic_import(std::string specifier, Text referrer) {
    auto made = promise();
    if (!made) return std::unexpected(std::move(made.error()));
    const std::uint32_t promise_index = *made;
    const bool within = !specifier.empty() && specifier.size() <= max_import_specifier &&
                        imports.next_import < max_import_ids &&
                        imports.pending.size() < max_imports_pending;
    if (!within) {
        settle(promise_index, Settled{true, reason("dynamic import limit")}, false);
        return Value::Promise{promise_index};
    }
    const std::size_t referrer_bytes = referrer ? referrer->size() : 0;
    // Each part is bounded by far less than the largest charge, so the sum cannot wrap.
    if (auto charged = allocate(specifier.size() + referrer_bytes + import_request_bytes); !charged)
        return std::unexpected(std::move(charged.error()));
    const std::uint32_t id = imports.next_import++;
    imports.pending.emplace(id, promise_index);
    imports.requests.push_back(ImportRequest{
        .specifier = std::move(specifier),
        .referrer = referrer ? std::optional<std::string>(*referrer) : std::nullopt,
        .id = id,
    });
    return Value::Promise{promise_index};
}

std::vector<ImportRequest> Engine::take_import_requests() {
    return std::exchange(imports.requests, {});
}

Outcome<void> Engine::fail_import(std::uint32_t id, std::string_view message) {
    auto found = imports.pending.find(id);
    if (found == imports.pending.end()) return std::unexpected(Message("unknown import request"));
    const std::uint32_t promise_index = found->second;
    imports.pending.erase(found);
    settle(promise_index, Settled{true, reason(message)}, false);
    return {};
}

Value Engine::namespace_member(const Value::Namespace& exports, std::string_view name) const {
    if (!exports.entries) return Value{};
    auto found = exports.entries->find(name);
    if (found == exports.entries->end() || found->second.scope >= scopes.size() ||
        !found->second.name)
        return Value{};
    const Value* bound = scopes[found->second.scope].vars.find(*found->second.name);
    // A namespace always names a module's own variable, never an import binding.
    if (bound == nullptr || bound->is<Value::ImportBinding>()) return Value{};
    return *bound;
}

}  // namespace tavnor::js
