// The module runtime: evaluates one parsed module at a time inside the page's script
// Engine, with its own scope whose imported names are live bindings to the exporting
// modules' variables, and keeps the page's registry of evaluated modules (URL ->
// namespace). The script host fetches, resolves and orders modules; this side never
// does any input or output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dom/document.h"
#include "js/engine.h"
#include "js/module_syntax.h"
#include "js/modules_imports.h"
#include "js/value.h"

namespace tavnor::js {

inline constexpr std::size_t module_binding_bytes = 96;  // charged per import binding, plus once

class Modules {
  public:
    // Evaluates `module` as the module at `url`. `resolved` holds one module URL per
    // entry of module.imports, in order; each must already be registered. `referrer`
    // becomes the module scope's referrer (what import() inside it resolves against).
    // A URL already registered succeeds at once without running anything. Failures:
    // "invalid module graph", "module unavailable", "missing module export", "memory
    // limit", "uninitialized export", or the body's own error (then nothing is
    // registered, and what the body changed stays changed).
    Outcome<void> evaluate_with_referrer(Engine& engine, dom::Document& document,
                                         const std::string& url, const Module& module,
                                         std::span<const std::string> resolved,
                                         std::optional<std::string> referrer);

    // The host's report for the ImportRequest `id`: fulfils its promise with the
    // namespace of the module at the URL given ("module unavailable" when that is not
    // registered), or rejects it with the error text. Fails only with "unknown import
    // request" (not pending). The host runs Engine::run_jobs afterwards.
    Outcome<void> complete_import(Engine& engine, std::uint32_t id, ImportResult result);

    // The namespace registered under `url`, or null.
    std::shared_ptr<const NamespaceMap> find(std::string_view url) const;
    std::size_t size() const { return namespaces_.size(); }

  private:
    std::map<std::string, std::shared_ptr<const NamespaceMap>, std::less<>> namespaces_;
};

}  // namespace tavnor::js
