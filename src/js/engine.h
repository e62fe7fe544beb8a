// The script Engine of one page: the scope arena, the budgets every run is held to,
// the tree-walking evaluator (function bodies and programs run in a prepared form
// that does the same, prepared.h), and the document bindings (property reads and
// writes, methods, element search, click dispatch). The page's Document is passed to
// every operation; the engine never keeps a reference to it. Failures are message strings
// that end the current evaluation; the engine stays usable afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dom/document.h"
#include "dom/error.h"
#include "dom/node_id.h"
#include "js/ast.h"
#include "js/fetch_records.h"
#include "js/modules_imports.h"
#include "js/promises.h"
#include "js/scope.h"
#include "js/value.h"

namespace tavnor::js {

// What a failed evaluation reports ("execution limit", "unknown x", a parse error…).
using Message = std::string;
template <typename T>
using Outcome = std::expected<T, Message>;

// A value's evaluation failed with `message`.
inline Outcome<Value> fail(const char* message) {
    return std::unexpected(Message(message));
}
// The failure of another step passed on as a value's.
template <typename T>
Outcome<Value> pass(std::expected<T, Message>&& failed) {
    return std::unexpected(std::move(failed.error()));
}

// The engine's fixed limits. A page always runs with `page_budgets`; only the
// benchmark and fuzzing harnesses build engines with other figures.
struct Budgets {
    std::uint32_t steps = 250'000;       // evaluation steps per run
    std::size_t depth = 39;              // deepest evaluation; one deeper fails
    std::size_t scopes = 4096;           // scope arena entries, global included
    std::size_t charge = 65'536;         // bytes of one memory charge
    std::size_t memory = 4'194'304;      // bytes charged over the engine's life
    std::size_t source = 131'072;        // bytes of one script
    std::size_t total_source = 524'288;  // bytes of all scripts over the engine's life
};
inline constexpr Budgets page_budgets{};

inline constexpr std::size_t max_listeners = 64;  // click handlers per node

struct PreparedBody;  // prepared.h

// What a call of the function charges: 128 bytes, and its name's length plus 64 for
// each parameter.
std::size_t call_charge(const Expr::Function& function);

class Engine {
  public:
    explicit Engine(Budgets limits = page_budgets);
    ~Engine();
    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;

    // --- runs ---------------------------------------------------------------------
    // Creates the global scope on first use (document, Promise, fetch) and gives the
    // run a fresh step budget.
    void start(dom::Document& document);
    // Parses and evaluates one classic script in the global scope; its value is dropped.
    Outcome<void> script(dom::Document& document, std::string_view source);
    // start, then script with the global scope's referrer replaced for the run.
    Outcome<void> run_with_referrer(dom::Document& document, std::string_view source,
                                    std::optional<std::string> referrer);
    // Drains the promise job queue with a fresh budget of 250,000 steps shared by the
    // jobs and their handlers; the number of jobs run. Fails only with "microtask
    // execution limit", after dropping every queued job.
    Outcome<std::size_t> run_jobs(dom::Document& document);

    // --- the fetch host's side (promises_fetch.cpp) ---------------------------------
    // Takes every FetchRequest recorded since the last call, in the order made.
    std::vector<FetchRequest> take_fetch_requests();
    // Settles the promise of fetch `id` with the host's result: a Response value, or a
    // rejection. Fails only with "unknown fetch request" (not in flight). The host runs
    // run_jobs afterwards.
    Outcome<void> complete_fetch(std::uint32_t id, FetchResult result);

    // --- promises (promises*.cpp) ---------------------------------------------------
    // A new pending promise: "promise limit" at 4,096, 192 bytes charged.
    Outcome<std::uint32_t> promise();
    // Adds the reaction to a pending promise, or queues it with the settled result.
    void subscribe(std::uint32_t promise, Reaction reaction);
    // Makes `adopter` wait for `source`; false (nothing done) when that would close a cycle.
    bool follow(std::uint32_t source, std::uint32_t adopter, Reaction reaction);
    // Settles a pending promise once (a promise result is adopted); one that follows
    // another promise only when forced.
    void settle(std::uint32_t promise, Settled result, bool force);
    // `new constructor(arguments)`: only `new Promise(executor)`.
    Outcome<Value> construct(dom::Document& document, const Value& constructor,
                             std::span<const Value> arguments, std::size_t depth);

    // --- evaluator ----------------------------------------------------------------
    Outcome<Value> eval(dom::Document& document, const ExprPtr& node, std::size_t scope,
                        std::size_t depth);
    Outcome<Value> call(dom::Document& document, const Value& callee,
                        std::span<const Value> arguments, dom::NodeId this_node, std::size_t depth);
    // The first scope on the chain from `scope` that binds `name`, else the last one.
    std::size_t lookup(std::size_t scope, std::string_view name) const {
        return lookup(scope, name, name_hash(name));
    }
    std::size_t lookup(std::size_t scope, std::string_view name, std::size_t hash) const;
    // The binding lookup finds, or null with `scope` set to the last scope of the chain.
    Value* binding(std::size_t& scope, std::string_view name, std::size_t hash);
    // What evaluating the name gives: its binding, with an import resolved; "unknown
    // NAME" or "uninitialized import" otherwise.
    Outcome<Value> ident(std::string_view name, std::size_t hash, std::size_t scope);

    // Every budget is spent through these two.
    Outcome<void> allocate(std::size_t bytes) {
        if (bytes > budgets.charge || bytes > budgets.memory - memory_used)
            return std::unexpected(Message("memory limit"));
        memory_used += bytes;
        return {};
    }
    Outcome<void> charge(std::size_t count) {
        if (steps < count) return std::unexpected(Message("execution limit"));
        steps -= static_cast<std::uint32_t>(count);
        return {};
    }

    // --- document bindings ----------------------------------------------------------
    Outcome<Value> read(dom::Document& document, const Value& object, std::string_view name);
    Outcome<void> write(dom::Document& document, const Value& object, std::string_view name,
                        const Value& value);
    Outcome<Value> method(dom::Document& document, const Value& receiver, std::string_view name,
                          std::span<const Value> arguments, std::size_t depth);
    // The first element below `root` (not root itself) matching ".class", "#id" or a name.
    Outcome<Value> find(dom::Document& document, dom::NodeId root, std::string_view selector);
    // The attribute of a live element, or nothing.
    static std::optional<std::string_view> attr(const dom::Document& document, dom::NodeId node,
                                                std::string_view name);
    static Message err(dom::Error error);
    // Dispatches a click from `target` up through its ancestors: at each node the
    // onclick attribute, then the registered listeners. True when any was found.
    bool click(dom::Document& document, dom::NodeId target);
    bool listens(dom::NodeId node) const { return listeners.contains(node); }

    // --- dynamic import (modules_import.cpp) ---------------------------------------
    // import(specifier) from code whose scope has `referrer`: a new promise, and an
    // ImportRequest for the host; over the limits the promise is rejected with "dynamic
    // import limit". Fails the expression only with "promise limit" or "memory limit".
    Outcome<Value> dynamic_import(std::string specifier, Text referrer);
    // Takes every ImportRequest recorded since the last call, in the order made.
    std::vector<ImportRequest> take_import_requests();
    // Rejects the promise of import `id` with `message` cut to 1024 bytes at a character
    // boundary. Fails only with "unknown import request" (not pending).
    Outcome<void> fail_import(std::uint32_t id, std::string_view message);
    // `ns.name`: the current value of that export's variable, or undefined.
    Value namespace_member(const Value::Namespace& exports, std::string_view name) const;

    // --- state --------------------------------------------------------------------
    std::vector<Scope> scopes;  // index 0 is the global scope
    // Scopes made over the engine's life, the global one included: what the scope limit
    // counts. The arena holds fewer when calls that made no function have returned, as
    // nothing can refer to their scopes: a later call takes such a scope's index.
    std::size_t scopes_made = 0;
    std::optional<Value> returned;  // the pending return value of the running body
    std::unordered_map<dom::NodeId, std::vector<Value>> listeners;
    std::size_t source_bytes = 0;  // script source run so far
    std::size_t memory_used = 0;   // bytes charged so far
    std::uint32_t steps = 0;       // steps left in this run
    AsyncState async_state;        // promises, jobs, fetches
    Imports imports;               // dynamic imports waiting or in progress
    Budgets budgets;
    // Function bodies run prepared (prepared.h) from their first call. Only tests
    // turn this off, to compare both ways of running the same script.
    bool prepare_calls = true;

    // --- prepared bodies (prepared.h); their call nodes call these directly ---------
    // The prepared form of a Function node, built on its first call and kept for the
    // engine's life; null when the body is run by the tree walker only.
    const PreparedBody* prepared_body(const ExprPtr& function);
    // Calls a function whose body is prepared: a scope with slots, then the body.
    Outcome<Value> call_prepared(dom::Document& document, const PreparedBody& body,
                                 const Value::Function& function, std::span<const Value> arguments,
                                 dom::NodeId this_node, std::size_t depth);
    // The same, with the call's value made in `out` (a return evaluates its value
    // there), or false with the message in `failure`.
    bool call_prepared(dom::Document& document, const PreparedBody& body,
                       const Value::Function& function, std::span<const Value> arguments,
                       dom::NodeId this_node, std::size_t depth, Value& out, Message& failure);

  private:
    // Evaluates a script's program in the global scope at depth 0, prepared.
    Outcome<void> run_program(dom::Document& document, const ExprPtr& program);
    std::unordered_map<const Expr*, std::unique_ptr<PreparedBody>> prepared_;
    // The bodies called last, by the address of their node: most calls find theirs here.
    std::array<std::pair<const Expr*, const PreparedBody*>, 64> recent_{};
    std::size_t prepared_nodes_ = 0;  // nodes of every prepared body so far
    ChunkPool<Value> slot_pool_;      // the slots of prepared call scopes
    ChunkPool<std::uint64_t> bound_pool_;

    // The evaluator's pieces (engine_eval.cpp).
    Outcome<Value> eval_infix(dom::Document& document, const Expr::Infix& infix, std::size_t scope,
                              std::size_t depth);
    Outcome<Value> assign(dom::Document& document, const Expr::Infix& infix, std::size_t scope,
                          std::size_t depth);
    Outcome<Value> eval_call(dom::Document& document, const Expr::Call& node, std::size_t scope,
                             std::size_t depth);
    // An async function's body (engine_async.cpp): runs it as a task up to its first
    // suspension and returns the call's promise.
    Outcome<Value> start_async(dom::Document& document, const ExprPtr& body, std::size_t scope,
                               std::size_t depth);
    // Runs the task until it finishes, fails or suspends.
    void proceed(dom::Document& document, const std::shared_ptr<Task>& task, std::size_t depth);
    void suspend(dom::Document& document, const std::shared_ptr<Task>& task, const ExprPtr& awaited,
                 std::vector<Frame> frames, std::size_t depth);
    void resume(dom::Document& document, Reaction::Resume resume, Settled result);

    // The promise side's pieces (promises*.cpp).
    void run_job(dom::Document& document, Job& job);
    void reject(std::uint32_t promise, std::string_view message) {
        settle(promise, {true, reason(message)}, false);
    }
    Outcome<Value> fetch(std::span<const Value> arguments);
    Outcome<Value> all(std::span<const Value> arguments);
    Outcome<Value> promise_method(dom::Document& document, const Value& receiver,
                                  std::string_view name, std::span<const Value> arguments);
    Outcome<Value> response_field(const Value::Response& response, std::string_view name);
    Outcome<Value> response_body(const Value::Response& response, bool as_json);

    // The bindings' pieces (bindings_*.cpp).
    Outcome<Value> subtree_text(dom::Document& document, dom::NodeId node);
    Outcome<void> replace_text(dom::Document& document, dom::NodeId node, std::string text);
    Outcome<Value> attribute_value(const dom::Document& document, dom::NodeId node,
                                   std::string_view name);
    Outcome<void> rewrite_style(dom::Document& document, dom::NodeId node, std::string_view name,
                                std::string_view value);
    Outcome<Value> class_list(dom::Document& document, dom::NodeId node, std::string_view name,
                              std::string_view token, std::span<const Value> arguments);
    Outcome<Value> node_method(dom::Document& document, dom::NodeId node, std::string_view name,
                               std::string_view text, std::span<const Value> arguments,
                               std::size_t depth);
    Outcome<Value> add_listener(dom::Document& document, dom::NodeId node, std::string_view type,
                                std::span<const Value> arguments, std::size_t depth);
    Outcome<Value> string_method(std::string_view text, std::string_view name);
};

}  // namespace tavnor::js
