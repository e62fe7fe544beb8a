// Module syntax: the top-level walk over import and export forms, the module rules of
// the script Parser, and the binding checks of Module::parse.
#include "js/module_syntax.h"

#include <set>

#include "js/parser.h"

namespace tavnor::js {
namespace {

// Turns module source into a Module in one forward walk over its tokens, then checks that the
// collected names fit together. parse_module looks at each top-level form and appends to the
// module's imports, exports and body, so each list keeps source order. The Parser methods here
// read the clauses that imports and exports share, and each expects its caller to have consumed
// the opening keyword or brace. Names are checked only after the whole walk, because an export
// list may precede the declaration it names. The first error ends the work and is handed up
// unchanged.
std::unexpected<std::string> fail(std::string_view message) {
    return std::unexpected(std::string(message));
}

// The name a top-level Let declares (declarations and function declarations alike).
const std::string* declared_name(const ExprPtr& statement) {
    // The result points into the node, so it must not outlive it; null means the statement
    // declares no name.
    const auto* let = statement->get_if<Expr::Let>();
    return let ? &let->name : nullptr;
}

// `export default` followed by a named function declaration (possibly async).
bool at_default_function(const Parser& parser) {
    // An unnamed `export default function () {}` has "(" as its next token, so it is refused here
    // and export_form reads it as an expression.
    if (parser.peek() == "function") return starts_identifier(parser.peek(1));
    return parser.peek() == "async" && parser.peek(1) == "function" &&
           starts_identifier(parser.peek(2));
}

// export { a as b } [from "spec"] after the `{`.
Parsed<void> export_list(Parser& parser, Module& module) {
    auto pairs = parser.aliases();
    if (!pairs) return std::unexpected(std::move(pairs.error()));
    if (!parser.eat("from")) {
        // Whether each local exists is not known yet; check_bindings decides that once the body is
        // complete.
        for (auto& [local, exported] : *pairs)
            module.exports.push_back({std::move(local), std::move(exported)});
        return {};
    }
    auto specifier = parser.module_path();
    if (!specifier) return std::unexpected(std::move(specifier.error()));
    // A re-export imports each name under an internal local that no script can spell and
    // exports that local, so the module runtime treats it like any imported binding.
    Import import{std::move(*specifier), {}};
    for (auto& [name, exported] : *pairs) {
        // The export count grows by one per pair, so it gives each local a distinct number: with
        // two exports already recorded, `export { a, b as c } from "m"` creates "#export:2" and
        // "#export:3".
        std::string local =
            std::string(reexport_local_prefix) + std::to_string(module.exports.size());
        // The local is copied here because the binding below takes the string itself.
        module.exports.push_back({local, std::move(exported)});
        import.bindings.push_back({std::move(name), std::move(local)});
    }
    module.imports.push_back(std::move(import));
    return {};
}

Parsed<void> export_form(Parser& parser, Module& module) {
    if (parser.eat("{")) return export_list(parser, module);
    if (parser.eat("default")) {
        if (at_default_function(parser)) {
            auto declaration = parser.stmt(0);
            if (!declaration) return std::unexpected(std::move(declaration.error()));
            // The dereference has no null check: it relies on at_default_function having seen a
            // named function, which must parse to a Let.
            module.exports.push_back({*declared_name(*declaration), "default"});
            module.body.push_back(std::move(*declaration));
            return {};
        }
        auto value = parser.expr(1, 0);
        if (!value) return std::unexpected(std::move(value.error()));
        std::string local(default_export_local);
        // Storing the value in a variable lets a default expression be exported like any
        // declaration. A second one declares "#default" again and so fails as "duplicate module
        // binding".
        module.body.push_back(make_node(Expr::Let{local, std::move(*value)}));
        module.exports.push_back({std::move(local), "default"});
        return {};
    }
    auto declaration = parser.stmt(0);
    if (!declaration) return std::unexpected(std::move(declaration.error()));
    const std::string* name = declared_name(*declaration);
    // The statement is parsed in full first, so a syntax error inside it is reported in preference
    // to this message.
    if (!name) return fail("expected exported declaration");
    module.exports.push_back({*name, *name});
    module.body.push_back(std::move(*declaration));
    return {};
}

// The binding checks, in their fixed order.
Parsed<void> check_bindings(const Module& module) {
    // The three sets hold views into the module's own strings, so the module must stay unchanged
    // while they are in use.
    std::set<std::string_view> imported;
    for (const Import& import : module.imports)
        for (const ImportedName& binding : import.bindings)
            if (!imported.insert(binding.local).second) return fail("duplicate imported binding");
    std::set<std::string_view> declared;
    for (const ExprPtr& statement : module.body) {
        const std::string* name = declared_name(statement);
        if (!name) continue;
        // A top-level declaration may neither reuse an imported local nor repeat an earlier
        // declaration.
        if (imported.contains(*name) || !declared.insert(*name).second)
            return fail("duplicate module binding");
    }
    std::set<std::string_view> exported;
    for (const ExportedName& pair : module.exports) {
        // Re-exports pass because their internal locals are among the imported names. One local
        // may be exported twice under different names: `export { a, a as b }` is accepted, `export
        // { a, b as a }` is not.
        bool known = imported.contains(pair.local) || declared.contains(pair.local);
        if (!known || !exported.insert(pair.exported).second) return fail("invalid module export");
    }
    return {};
}

}  // namespace

Parsed<std::string> Parser::module_path() {
    auto token = take();
    if (!token) return token;
    if (!is_string_token(*token)) return fail("expected module specifier");
    // The leading apostrophe marks a string token and is not counted, so `""` has length 0 and is
    // refused. The limit applies to the decoded bytes, after escapes.
    std::size_t length = token->size() - 1;
    if (length < 1 || length > module_specifier_limit) return fail("invalid module specifier");
    return token->substr(1);
}

// Called with `import` already consumed. A string straight away is a side-effect import and leaves
// the bindings empty.
Parsed<Import> Parser::import() {
    Import result;
    if (!is_string_token(peek())) {
        if (eat("{")) {
            auto pairs = aliases();
            if (!pairs) return std::unexpected(std::move(pairs.error()));
            for (auto& [imported, local] : *pairs)
                result.bindings.push_back({std::move(imported), std::move(local)});
        } else {
            auto local = name();
            if (!local) return std::unexpected(std::move(local.error()));
            // `import a, { b as c } from "m"` gives ("default", "a") and then ("b", "c").
            result.bindings.push_back({"default", std::move(*local)});
            if (eat(",")) {
                if (!eat("{")) return fail("expected {");
                auto pairs = aliases();
                if (!pairs) return std::unexpected(std::move(pairs.error()));
                for (auto& [imported, local] : *pairs)
                    result.bindings.push_back({std::move(imported), std::move(local)});
            }
        }
        if (!eat("from")) return fail("expected from");
    }
    auto specifier = module_path();
    if (!specifier) return std::unexpected(std::move(specifier.error()));
    result.specifier = std::move(*specifier);
    return result;
}

// Reads the pairs after a consumed `{` up to and including the `}`. The first name is the one left
// of `as`: the outside name in an import, the local one in a plain export list.
Parsed<std::vector<std::pair<std::string, std::string>>> Parser::aliases() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (;;) {
        // Testing for `}` before each name admits both an empty list and a trailing comma.
        if (eat("}")) return pairs;
        auto first = name();
        if (!first) return std::unexpected(std::move(first.error()));
        std::string second;
        if (eat("as")) {
            auto renamed = name();
            if (!renamed) return std::unexpected(std::move(renamed.error()));
            second = std::move(*renamed);
        } else {
            // Without `as` both sides share the name; it is copied because the first string is
            // moved from below.
            second = *first;
        }
        pairs.emplace_back(std::move(*first), std::move(second));
        if (eat("}")) return pairs;
        if (!eat(",")) return fail("expected ,");
    }
}

std::expected<Module, std::string> parse_module(std::string_view source) {
    auto tokens = lex(source);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    Parser parser(std::move(*tokens));
    Module module;
    while (!parser.at_end()) {
        // Import clauses and export lists leave their closing semicolon unread, and it is dropped
        // here.
        if (parser.eat(";")) continue;
        // `import(` is a dynamic import, an ordinary expression statement.
        if (parser.peek() == "import" && !parser.peek(1).empty() && parser.peek(1) != "(") {
            parser.eat("import");
            auto import = parser.import();
            if (!import) return std::unexpected(std::move(import.error()));
            module.imports.push_back(std::move(*import));
            continue;
        }
        if (parser.eat("export")) {
            if (auto ok = export_form(parser, module); !ok)
                return std::unexpected(std::move(ok.error()));
            continue;
        }
        // Module statements start at depth 0 (a classic script's at 1): one more level.
        auto statement = parser.stmt(0);
        if (!statement) return std::unexpected(std::move(statement.error()));
        module.body.push_back(std::move(*statement));
    }
    return module;
}

std::expected<Module, std::string> Module::parse(std::string_view source) {
    // Counted in bytes; a source of exactly the limit is still accepted.
    if (source.size() > module_source_limit) return fail("module source limit");
    auto module = parse_module(source);
    if (!module) return module;
    if (auto ok = check_bindings(*module); !ok) return std::unexpected(std::move(ok.error()));
    return module;
}

}  // namespace tavnor::js
