// Runs, calls and scope lookup of the script Engine.
#include "js/engine.h"

#include <algorithm>
#include <memory>

#include "base/huge_pages.h"
#include "js/convert.h"
#include "js/parser.h"
#include "js/prepared.h"

namespace tavnor::js {

namespace {

// Bodies larger than this are left to the tree walker, and so is every body once the
// engine holds this many prepared nodes: the prepared form is never charged to the
// page, so its size is held down here.
constexpr std::size_t max_body_nodes = 4096;
constexpr std::size_t max_prepared_nodes = 65'536;
// A program is prepared for one run and dropped after it; a script's 8,192 tokens
// make fewer nodes than this.
constexpr std::size_t max_program_nodes = 16'384;
// The arena is reserved up to the scope limit, or this many entries for engines with
// larger limits (the benchmark harness): beyond it, it grows as a vector does.
constexpr std::size_t max_reserved_scopes = std::size_t{1} << 20;

}  // namespace

Engine::Engine(Budgets limits) : budgets(limits) {}
Engine::~Engine() = default;
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

void Engine::start(dom::Document& document) {
    if (scopes.empty()) {
        Scope global;
        global.vars.set("document", Value::NodeRef{document.root()});
        global.vars.set("Promise", Value::Builtin{.sub_kind = BuiltinKind::PromiseConstructor});
        global.vars.set("fetch", Value::Builtin{.sub_kind = BuiltinKind::Fetch});
        // The arena never holds more than the scope limit (module scopes aside), so it is
        // reserved once: growing it would copy every scope, and a long run of calls
        // would touch all that memory twice. Untouched reserved pages cost nothing.
        scopes.reserve(std::min<std::size_t>(budgets.scopes, max_reserved_scopes));
        base::advise_huge_pages(scopes.data(), scopes.capacity() * sizeof(Scope));
        scopes.push_back(std::move(global));
        scopes_made = 1;
    }
    steps = budgets.steps;
    returned.reset();
}

Outcome<void> Engine::script(dom::Document& document, std::string_view source) {
    if (source.size() > budgets.source || source.size() > budgets.total_source - source_bytes)
        return std::unexpected(Message("source limit"));
    source_bytes += source.size();
    auto program = parse(source);
    if (!program) return std::unexpected(program.error());
    if (scopes.empty()) start(document);
    auto result = run_program(document, *program);
    // A top-level return only ends the script; it leaves nothing pending behind.
    returned.reset();
    if (!result) return std::unexpected(std::move(result.error()));
    return {};
}

Outcome<void> Engine::run_with_referrer(dom::Document& document, std::string_view source,
                                        std::optional<std::string> referrer) {
    start(document);
    Text previous = std::move(scopes[0].referrer);
    scopes[0].referrer =
        referrer ? std::make_shared<const std::string>(std::move(*referrer)) : nullptr;
    auto result = script(document, source);
    scopes[0].referrer = std::move(previous);
    return result;
}

std::size_t Engine::lookup(std::size_t scope, std::string_view name, std::size_t hash) const {
    for (;;) {
        const Scope& s = scopes[scope];
        if (s.vars.find(name, hash) != nullptr || !s.parent) return scope;
        scope = *s.parent;
    }
}

Value* Engine::binding(std::size_t& scope, std::string_view name, std::size_t hash) {
    for (;;) {
        Scope& s = scopes[scope];
        if (Value* value = s.vars.find(name, hash)) return value;
        if (!s.parent) return nullptr;
        scope = *s.parent;
    }
}

Outcome<Value> Engine::call(dom::Document& document, const Value& callee,
                            std::span<const Value> arguments, dom::NodeId this_node,
                            std::size_t depth) {
    if (const Value::Function* function = callee.get_if<Value::Function>()) {
        if (prepare_calls) {
            if (const PreparedBody* body = prepared_body(function->node))
                return call_prepared(document, *body, *function, arguments, this_node, depth);
        }
        // The body is evaluated from this node: kept alive here, as the body may
        // rebind the name the function was called by.
        const ExprPtr function_node = function->node;
        const auto* node =
            function_node ? std::get_if<Expr::Function>(&function_node->data) : nullptr;
        if (node == nullptr) return std::unexpected(Message("callback"));
        if (scopes_made >= budgets.scopes) return std::unexpected(Message("scope limit"));
        if (auto charged = allocate(call_charge(*node)); !charged)
            return std::unexpected(std::move(charged.error()));
        ++scopes_made;

        // The new scope is filled where it stands in the arena. Moving the arena keeps
        // every scope's variables where they are, so `callee` and `arguments` stay valid.
        const std::size_t index = scopes.size();
        Scope& scope = scopes.emplace_back(
            Scope{.parent = function->scope, .vars = {}, .referrer = function->referrer});
        scope.vars.reserve(node->parameters.size() + 1);
        scope.vars.set("this", Value::NodeRef{this_node});
        for (std::size_t i = 0; i < node->parameters.size(); ++i) {
            scope.vars.set(node->parameters[i], i < arguments.size() ? arguments[i] : Value{});
        }
        if (node->is_async) return start_async(document, node->body, index, depth);

        std::optional<Value> outer = std::exchange(returned, std::nullopt);
        auto result = eval(document, node->body, index, depth);
        std::optional<Value> value = std::exchange(returned, std::move(outer));
        if (!result) return std::unexpected(std::move(result.error()));
        return value ? std::move(*value) : Value{};
    }
    if (const Value::Builtin* builtin = callee.get_if<Value::Builtin>()) {
        switch (builtin->sub_kind) {
            case BuiltinKind::PromiseConstructor:
                return std::unexpected(Message("Promise constructor requires new"));
            case BuiltinKind::Fetch:
                return fetch(arguments);
            case BuiltinKind::Resolver:
                // Settles its promise; once settled (or following another), later calls do nothing.
                if (builtin->promise < async_state.states.size())
                    settle(builtin->promise,
                           Settled{builtin->reject, arguments.empty() ? Value{} : arguments[0]},
                           false);
                return Value{};
        }
    }
    return std::unexpected(Message("not callable"));
}

Outcome<void> Engine::run_program(dom::Document& document, const ExprPtr& program) {
    if (prepare_calls) {
        // Prepared for this one run; the program's functions keep prepared bodies of their own.
        auto body = prepare_program(program, budgets.depth, max_program_nodes);
        if (body->root != nullptr) {
            std::uint64_t no_slots = 0;
            Value returned_value;  // a top-level return only ends the script
            prepared::Frame frame{.engine = *this,
                                  .document = document,
                                  .scope = 0,
                                  .names = 0,
                                  .depth = 0,
                                  .slots = nullptr,
                                  .bound = &no_slots,
                                  .failure = {},
                                  .returning = false,
                                  .returned = returned_value};
            Value ignored;
            if (!body->root->run(*body->root, frame, ignored))
                return std::unexpected(std::move(frame.failure));
            return {};
        }
    }
    auto result = eval(document, program, 0, 0);
    if (!result) return std::unexpected(std::move(result.error()));
    return {};
}

const PreparedBody* Engine::prepared_body(const ExprPtr& function) {
    const Expr* key = function.get();
    auto& recent = recent_[(reinterpret_cast<std::uintptr_t>(key) >> 4) % recent_.size()];
    if (recent.first == key) return recent.second;
    auto found = prepared_.find(key);
    if (found == prepared_.end()) {
        // Once the engine holds its share of prepared nodes, new bodies stay unprepared.
        const std::size_t room =
            prepared_nodes_ < max_prepared_nodes ? max_prepared_nodes - prepared_nodes_ : 0;
        auto body = prepare(function, budgets.depth, std::min(room, max_body_nodes));
        prepared_nodes_ += body->nodes.size();
        found = prepared_.emplace(key, std::move(body)).first;
    }
    const PreparedBody* body = found->second->root != nullptr ? found->second.get() : nullptr;
    recent = {key, body};
    return body;
}

Outcome<Value> Engine::call_prepared(dom::Document& document, const PreparedBody& body,
                                     const Value::Function& function,
                                     std::span<const Value> arguments, dom::NodeId this_node,
                                     std::size_t depth) {
    Value value;
    Message failure;
    if (!call_prepared(document, body, function, arguments, this_node, depth, value, failure))
        return std::unexpected(std::move(failure));
    return value;
}

bool Engine::call_prepared(dom::Document& document, const PreparedBody& body,
                           const Value::Function& function, std::span<const Value> arguments,
                           dom::NodeId this_node, std::size_t depth, Value& out, Message& failure) {
    if (scopes_made >= budgets.scopes) {
        failure = "scope limit";
        return false;
    }
    if (auto charged = allocate(body.call_charge); !charged) {
        failure = std::move(charged.error());
        return false;
    }
    ++scopes_made;

    // `this`, then each parameter in order: a later parameter of the same name wins.
    // Every other slot starts unbound.
    const std::size_t index = scopes.size();
    Value* slots = slot_pool_.take(body.layout.names.size());
    std::uint64_t* bound = bound_pool_.take(1);
    slots[0] = Value::NodeRef{this_node};
    std::uint64_t bits = 1;
    for (std::size_t i = 0; i < body.parameter_slots.size(); ++i) {
        const std::uint32_t slot = body.parameter_slots[i];
        if (i < arguments.size()) {
            slots[slot] = arguments[i];
        } else {
            slots[slot] = Value{};
        }
        bits |= std::uint64_t{1} << slot;
    }
    // The depth check of every prepared node is left out, so the deepest one must be
    // within the limit; otherwise the tree walker runs the body and fails where it must.
    const bool prepared_run = depth + body.levels <= budgets.depth;
    // The function's fields are read before the body runs, which may rebind the name
    // `function` was found by. A body that needs no arena entry gets none: nothing
    // looks for its scope by index.
    const bool entry = !(prepared_run && body.needs_no_scope_entry);
    const std::size_t names = function.scope;
    if (entry)
        scopes.emplace_back(function.scope, Vars(&body.layout, slots, bound), function.referrer);
    *bound = bits;

    prepared::Frame frame{.engine = *this,
                          .document = document,
                          .scope = index,
                          .names = names,
                          .depth = depth,
                          .slots = slots,
                          .bound = bound,
                          .failure = {},
                          .returning = false,
                          .returned = out};
    bool done;
    if (prepared_run) {
        Value ignored;  // a body's statements leave no value
        done = body.root->run(*body.root, frame, ignored);
        if (!frame.returning) out = Value{};
    } else {
        // The tree walker keeps a return in `returned`: what the caller had there is put
        // back after.
        std::optional<Value> outer = std::exchange(returned, std::nullopt);
        auto result = eval(document, body.function->get_if<Expr::Function>()->body, index, depth);
        done = result.has_value();
        if (!done) frame.failure = std::move(result.error());
        out = returned ? std::move(*returned) : Value{};
        returned = std::move(outer);
    }
    // With no function made in it, no one can look into the scope again: its slots go
    // back to the pool, and its entry leaves the arena when it is the last one (the
    // next call takes its index; it still counts as made).
    if (body.makes_no_functions) {
        if (entry && index + 1 == scopes.size()) {
            scopes.pop_back();
        } else if (entry) {
            scopes[index].vars = Vars();
        }
        slot_pool_.give_back(slots, body.layout.names.size());
        bound_pool_.give_back(bound, 1);
    }
    if (!done) failure = std::move(frame.failure);
    return done;
}

std::size_t call_charge(const Expr::Function& function) {
    std::size_t bytes = 128;
    for (const std::string& parameter : function.parameters) bytes += parameter.size() + 64;
    return bytes;
}

}  // namespace tavnor::js
