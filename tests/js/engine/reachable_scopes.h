// Test support: the scopes a script can still reach, numbered in the order they were
// made. Prepared bodies give back the arena entries of returned calls that made no
// function (nothing can refer to those again), so the arena's size and a closure's
// scope index may differ from the tree walker's while everything a script can reach is
// the same: the global scope, the scopes of the functions it can still call, and their
// parents. Comparing those, by rank, compares what matters.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "js/engine.h"

namespace tavnor::js::testing {

class ReachableScopes {
  public:
    // `names`: every name a scope may bind, looked up in each scope reached.
    template <class Names>
    ReachableScopes(const Engine& engine, const Names& names) {
        if (engine.scopes.empty()) return;
        std::vector<const Value*> values;
        for (const auto& [node, list] : engine.listeners)
            for (const Value& handler : list) values.push_back(&handler);
        for (const State& state : engine.async_state.states) {
            if (const auto* done = std::get_if<State::Fulfilled>(&state.data))
                values.push_back(&done->value);
            if (const auto* failed = std::get_if<State::Rejected>(&state.data))
                values.push_back(&failed->reason);
        }
        std::vector<std::size_t> pending{0};
        for (const Value* value : values) add(*value, pending, 0);
        while (!pending.empty()) {
            const std::size_t index = pending.back();
            pending.pop_back();
            if (index >= engine.scopes.size() || !reached_.insert(index).second) continue;
            const Scope& scope = engine.scopes[index];
            if (scope.parent) pending.push_back(*scope.parent);
            for (const auto& name : names) {
                if (const Value* value = scope.vars.find(name)) add(*value, pending, 0);
            }
        }
        std::size_t rank = 0;
        for (std::size_t index : reached_) ranks_[index] = rank++;
    }

    // The scope's rank among those reached, or "?" for one not reached.
    std::string rank(std::size_t index) const {
        const auto found = ranks_.find(index);
        return found == ranks_.end() ? std::string("?") : std::to_string(found->second);
    }
    const std::set<std::size_t>& reached() const { return reached_; }

  private:
    // Functions inside arrays too, a few levels down (JSON nests far deeper, with no
    // functions in it).
    static void add(const Value& value, std::vector<std::size_t>& pending, int nesting) {
        if (const auto* function = value.get_if<Value::Function>())
            pending.push_back(function->scope);
        if (const auto* array = value.get_if<Value::Array>(); array != nullptr && nesting < 8) {
            for (const Value& element : *array->elements) add(element, pending, nesting + 1);
        }
    }

    std::set<std::size_t> reached_;
    std::map<std::size_t, std::size_t> ranks_;
};

}  // namespace tavnor::js::testing
