// Module syntax: the text of an ES module as its static imports, its export list and its
// body statements. Module::parse adds the size limit and the checks that keep a module's
// bindings consistent; the module loader and the module runtime consume the result.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "js/ast.h"

namespace tavnor::js {

// Modules longer than this fail with "module source limit" before they are lexed.
inline constexpr std::size_t module_source_limit = 131072;
// A module specifier is 1 to this many bytes ("invalid module specifier").
inline constexpr std::size_t module_specifier_limit = 2048;

// Internal local names; they cannot clash with script identifiers, which never start with '#'.
inline constexpr std::string_view default_export_local = "#default";
inline constexpr std::string_view reexport_local_prefix = "#export:";

// One imported binding: `import { imported as local }`; a default import is ("default", local).
struct ImportedName {
    std::string imported;
    std::string local;
};

// One static import: the specifier exactly as written and its bindings in source order
// (none for a side-effect import).
struct Import {
    std::string specifier;
    std::vector<ImportedName> bindings;
};

// One export: the module-scope variable `local` seen from outside as `exported`.
struct ExportedName {
    std::string local;
    std::string exported;
};

struct Module {
    std::vector<Import> imports;
    std::vector<ExportedName> exports;
    std::vector<ExprPtr> body;

    // The size limit, the grammar, then the binding checks ("duplicate imported binding",
    // "duplicate module binding", "invalid module export").
    static std::expected<Module, std::string> parse(std::string_view source);
};

// The module grammar alone, without the size limit and the binding checks.
std::expected<Module, std::string> parse_module(std::string_view source);

}  // namespace tavnor::js
