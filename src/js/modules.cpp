// The module runtime: one scope per evaluated module, whose imported names are live
// bindings (ImportBinding) to the exporting module's variables, and the registry of the
// page's evaluated modules with their namespaces.
#include "js/modules.h"

#include <utility>

#include "js/promises.h"

namespace tavnor::js {

namespace {

// A module's evaluation that fails with `message`.
Outcome<void> refuse(const char* message) {
    return std::unexpected(Message(message));
}

}  // namespace

std::shared_ptr<const NamespaceMap> Modules::find(std::string_view url) const {
    auto found = namespaces_.find(url);
    return found == namespaces_.end() ? nullptr : found->second;
}

Outcome<void> Modules::evaluate_with_referrer(Engine& engine, dom::Document& document,
                                              const std::string& url, const Module& module,
                                              std::span<const std::string> resolved,
                                              std::optional<std::string> referrer) {
    // A module runs at most once per page.
    if (namespaces_.contains(url)) return {};
    if (namespaces_.size() >= max_registered_modules || resolved.size() != module.imports.size())
        return refuse("invalid module graph");

    // Each imported local name is bound to the exporter's variable itself, so the
    // importer sees every later change of it.
    Vars bindings;
    std::size_t count = 0;
    for (std::size_t i = 0; i < module.imports.size(); ++i) {
        std::shared_ptr<const NamespaceMap> exporter = find(resolved[i]);
        if (!exporter) return refuse("module unavailable");
        for (const ImportedName& name : module.imports[i].bindings) {
            auto entry = exporter->find(name.imported);
            if (entry == exporter->end()) return refuse("missing module export");
            bindings.set(name.local, Value::ImportBinding{entry->second.scope, entry->second.name});
            ++count;
        }
    }

    engine.start(document);
    if (count > engine.budgets.charge / module_binding_bytes) return refuse("memory limit");
    if (auto charged = engine.allocate(module_binding_bytes * count + module_binding_bytes);
        !charged)
        return charged;

    const std::size_t scope = engine.scopes.size();
    ++engine.scopes_made;
    engine.scopes.push_back(Scope{
        .parent = 0,
        .vars = std::move(bindings),
        .referrer = referrer ? make_text(std::move(*referrer)) : nullptr,
    });

    // The body is one block in the module scope; a top-level return only ends it.
    const ExprPtr body = make_node(Expr::Block{module.body});
    auto ran = engine.eval(document, body, scope, 0);
    engine.returned.reset();
    if (!ran) return std::unexpected(std::move(ran.error()));

    // A re-export (or an export of an imported name) names the original variable, not
    // this module's binding of it.
    NamespaceMap exports;
    for (const ExportedName& name : module.exports) {
        const Value* value = engine.scopes[scope].vars.find(name.local);
        if (value == nullptr) return refuse("uninitialized export");
        if (const Value::ImportBinding* binding = value->get_if<Value::ImportBinding>()) {
            exports.insert_or_assign(name.exported, NamespaceEntry{binding->scope, binding->name});
        } else {
            exports.insert_or_assign(name.exported, NamespaceEntry{scope, make_text(name.local)});
        }
    }
    namespaces_.emplace(url, std::make_shared<const NamespaceMap>(std::move(exports)));
    return {};
}

Outcome<void> Modules::complete_import(Engine& engine, std::uint32_t id, ImportResult result) {
    if (!result) return engine.fail_import(id, result.error());
    std::shared_ptr<const NamespaceMap> exports = find(*result);
    if (!exports) return engine.fail_import(id, "module unavailable");
    auto found = engine.imports.pending.find(id);
    if (found == engine.imports.pending.end()) return refuse("unknown import request");
    const std::uint32_t promise_index = found->second;
    engine.imports.pending.erase(found);
    engine.settle(promise_index, Settled{false, Value::Namespace{std::move(exports)}}, false);
    return {};
}

}  // namespace tavnor::js
