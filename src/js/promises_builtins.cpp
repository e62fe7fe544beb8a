// The Promise built-ins: `new Promise(executor)` with its resolving functions,
// Promise.resolve / reject / all, and then / catch / finally on promises.
#include <memory>

#include "js/engine.h"

namespace tavnor::js {

namespace {

// Script reaches promises through these entry points, which create table entries and attach
// reactions but leave handlers to the job queue. The executor of a new promise is the exception:
// construct calls it before returning. then, catch and finally make a derived promise and
// subscribe a reaction that will settle it. all registers an aggregate with a count of outstanding
// elements, which the element jobs bring down to zero.
bool callable(const Value& value) {
    return value.is<Value::Function>() || value.is<Value::Builtin>();
}

// A missing or non-callable argument counts as no handler, so then(5) passes the result through.
std::optional<Value> handler(std::span<const Value> arguments, std::size_t position) {
    if (position < arguments.size() && callable(arguments[position])) return arguments[position];
    return std::nullopt;
}

}  // namespace

Outcome<Value> Engine::construct(dom::Document& document, const Value& constructor,
                                 std::span<const Value> arguments, std::size_t depth) {
    const Value::Builtin* builtin = constructor.get_if<Value::Builtin>();
    if (builtin == nullptr || builtin->sub_kind != BuiltinKind::PromiseConstructor ||
        arguments.size() != 1)
        return fail("unsupported constructor");
    if (!callable(arguments[0])) return fail("Promise executor is not callable");
    auto created = promise();
    if (!created) return std::unexpected(std::move(created.error()));
    const std::uint32_t index = *created;
    // Both resolvers carry the same promise index and differ in the reject flag.
    const Value resolvers[2] = {
        Value::Builtin{.sub_kind = BuiltinKind::Resolver, .reject = false, .promise = index},
        Value::Builtin{.sub_kind = BuiltinKind::Resolver, .reject = true, .promise = index},
    };
    auto ran = call(document, arguments[0], resolvers, document.root(), depth);
    if (!ran) reject(index, ran.error());  // does nothing once the executor settled it
    return Value::Promise{index};
}

// Bad arguments give a rejected promise, while running out of promises or memory fails the call
// itself.
Outcome<Value> Engine::all(std::span<const Value> arguments) {
    auto created = promise();
    if (!created) return std::unexpected(std::move(created.error()));
    const std::uint32_t aggregate = *created;
    const Value::Array* array =
        arguments.size() == 1 ? arguments[0].get_if<Value::Array>() : nullptr;
    if (array == nullptr) {
        reject(aggregate, "Promise.all requires an array");
        return Value::Promise{aggregate};
    }
    const std::vector<Value>& elements = *array->elements;
    if (elements.size() > max_all_elements) {
        reject(aggregate, "Promise.all array limit");
        return Value::Promise{aggregate};
    }
    // With no elements, no job would ever bring the count to zero, so the aggregate is fulfilled
    // here.
    if (elements.empty()) {
        settle(aggregate,
               Settled{false, Value::Array{std::make_shared<const std::vector<Value>>()}}, false);
        return Value::Promise{aggregate};
    }
    // At the limit of 256 elements this charges 256 * 96 = 24576 bytes.
    if (auto charged = allocate(all_element_bytes * elements.size()); !charged)
        return std::unexpected(std::move(charged.error()));
    // The element jobs find this entry by the aggregate's index. values is sized up front because
    // they write by position, in whatever order they finish.
    async_state.aggregates[aggregate] =
        AllResults{std::vector<Value>(elements.size()), elements.size()};
    for (std::size_t position = 0; position < elements.size(); ++position) {
        Reaction element{Reaction::AllElement{aggregate, position}};
        if (const Value::Promise* waited = elements[position].get_if<Value::Promise>()) {
            subscribe(waited->index, std::move(element));
        } else {
            // A plain value takes the same path as a settled promise. For [p, 5], the 5 is queued
            // for position 1 while position 0 waits for p, and the array is delivered when both
            // are in.
            async_state.jobs.push_back(Job{std::move(element), Settled{false, elements[position]}});
        }
    }
    return Value::Promise{aggregate};
}

// The receiver decides which methods exist: a Response, a promise, or otherwise the constructor.
Outcome<Value> Engine::promise_method(dom::Document&, const Value& receiver, std::string_view name,
                                      std::span<const Value> arguments) {
    if (const Value::Response* response = receiver.get_if<Value::Response>()) {
        if (name == "json" || name == "text") return response_body(*response, name == "json");
        return fail("unknown method");
    }
    if (const Value::Promise* self = receiver.get_if<Value::Promise>()) {
        // Checked before promise() so that an unknown name uses up no table entry.
        if (name != "then" && name != "catch" && name != "finally") return fail("unknown method");
        auto created = promise();
        if (!created) return std::unexpected(std::move(created.error()));
        const std::uint32_t derived = *created;
        if (name == "then") {
            subscribe(self->index, Reaction{Reaction::Then{handler(arguments, 0),
                                                           handler(arguments, 1), derived}});
        } else if (name == "catch") {
            // The empty first handler lets a fulfilled value pass through to the derived promise.
            subscribe(self->index,
                      Reaction{Reaction::Then{std::nullopt, handler(arguments, 0), derived}});
        } else if (auto callback = handler(arguments, 0)) {
            subscribe(self->index, Reaction{Reaction::Finally{std::move(*callback), derived}});
        } else {
            // Without a callback there is nothing to run, so the result is handed on as it is.
            subscribe(self->index, Reaction{Reaction::Forward{derived}});
        }
        return Value::Promise{derived};
    }
    // The Promise constructor's own methods.
    if (name == "all") return all(arguments);
    if (name != "resolve" && name != "reject") return fail("unknown method");
    const Value value = arguments.empty() ? Value{} : arguments[0];
    // resolve gives back the same promise without a new entry. reject does not unwrap: a promise
    // passed to it becomes the reason itself, since settle adopts on fulfilment alone.
    if (name == "resolve" && value.is<Value::Promise>()) return value;
    auto created = promise();
    if (!created) return std::unexpected(std::move(created.error()));
    settle(*created, Settled{name == "reject", value}, false);
    return Value::Promise{*created};
}

}  // namespace tavnor::js
