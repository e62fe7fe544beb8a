// Test support for the asynchronous side: a script run followed by the job queue,
// and values described in full ("Array[Number 1, String a]", "Object{a: Bool true}").
#pragma once

#include <string>

#include "js/json.h"
#include "run_script.h"

namespace tavnor::js::testing {

// The value with its kind; arrays and objects with their contents.
inline std::string describe(const Value& value) {
    if (value.is<Value::Undefined>()) return "Undefined";
    std::string text(kind_name(value.kind()));
    if (value.kind() <= Value::Kind::String) return text + " " + string(value);
    if (const auto* array = value.get_if<Value::Array>()) {
        text += '[';
        for (std::size_t i = 0; i < array->elements->size(); ++i) {
            if (i > 0) text += ", ";
            text += describe((*array->elements)[i]);
        }
        return text + ']';
    }
    if (const auto* object = value.get_if<Value::Object>()) {
        text += '{';
        bool first = true;
        for (const auto& [key, item] : *object->entries) {
            if (!first) text += ", ";
            first = false;
            text += key + ": " + describe(item);
        }
        return text + '}';
    }
    return text;
}

struct AsyncPage : Page {
    using Page::Page;

    // Runs the script, then the job queue; the global `r` described, with the
    // script's or the queue's failure in front when there was one.
    std::string settle(const std::string& source) {
        std::string outcome = run(source);
        auto jobs = engine.run_jobs(document);
        std::string prefix;
        if (outcome != "ok") prefix = outcome + " | ";
        if (!jobs) prefix += "jobs: " + jobs.error() + " | ";
        return prefix + global("r");
    }
    std::string global(const std::string& name) {
        const Value* value = engine.scopes.empty() ? nullptr : engine.scopes[0].vars.find(name);
        return value == nullptr ? "no " + name : describe(*value);
    }
    // "pending", "fulfilled VALUE" or "rejected VALUE" of a promise value.
    std::string state_of(const std::string& name) {
        const Value* value = engine.scopes[0].vars.find(name);
        const Value::Promise* promise = value ? value->get_if<Value::Promise>() : nullptr;
        if (promise == nullptr) return "not a promise";
        const State& state = engine.async_state.states[promise->index];
        if (const auto* fulfilled = std::get_if<State::Fulfilled>(&state.data))
            return "fulfilled " + describe(fulfilled->value);
        if (const auto* rejected = std::get_if<State::Rejected>(&state.data))
            return "rejected " + describe(rejected->reason);
        return "pending";
    }
};

}  // namespace tavnor::js::testing
