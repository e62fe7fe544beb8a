/*
 * Switches on a value's kind to give its bool, double or text form, and compares two values of one
 * kind. Results depend on the arguments alone, and a value with no numeric reading becomes NaN
 * instead of an error. Kinds without a case of their own share the default: true, NaN and one
 * fixed text.
 */
#include "js/convert.h"

#include <cmath>

#include "js/convert_number.h"

namespace tavnor::js {

bool truth(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Undefined:
            return false;
        case Value::Kind::Bool:
            return value.get_if<Value::Bool>()->value;
        case Value::Kind::Number: {
            const double n = value.get_if<Value::Number>()->value;
            // NaN != 0 holds, so NaN needs its own test; -0 equals 0 and is false too.
            return n != 0 && !std::isnan(n);
        }
        case Value::Kind::String:
            // Only length counts: "0" and "false" are true.
            return !value.get_if<Value::String>()->text->empty();
        default:
            return true;
    }
}

double number(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Undefined:
            return 0;  // not NaN: undefined counts as 0
        case Value::Kind::Bool:
            return value.get_if<Value::Bool>()->value ? 1 : 0;
        case Value::Kind::Number:
            return value.get_if<Value::Number>()->value;
        case Value::Kind::String:
            // The whole text must be a number: "-.5e1" gives -5, but "0x10" stops at the x and
            // gives NaN, as does "".
            return parse_number(*value.get_if<Value::String>()->text);
        default:
            // The text starts with '[', not a digit, so this is NaN.
            return parse_number("[object Object]");
    }
}

std::string string(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Undefined:
            // Reading this text back gives NaN, while number() gives 0 for undefined itself.
            return "null";
        case Value::Kind::Bool:
            return value.get_if<Value::Bool>()->value ? "true" : "false";
        case Value::Kind::Number:
            return number_text(value.get_if<Value::Number>()->value);
        case Value::Kind::String:
            return *value.get_if<Value::String>()->text;
        default:
            return "[object Object]";
    }
}

bool equal(const Value& a, const Value& b) {
    // Must come first: the visitor reads b as the type a holds.
    if (a.kind() != b.kind()) return false;
    // NaN differs from itself and 0 equals -0, as for doubles. Strings compare by content. One
    // function node closed over two scopes makes two unequal functions.
    return a.visit([&b](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = b.get<T>();
        if constexpr (std::is_same_v<T, Value::Undefined>)
            return true;
        else if constexpr (std::is_same_v<T, Value::Bool> || std::is_same_v<T, Value::Number>)
            return x.value == y.value;
        else if constexpr (std::is_same_v<T, Value::String>)
            return *x.text == *y.text;
        else if constexpr (std::is_same_v<T, Value::NodeRef>)
            return x.node == y.node;
        else if constexpr (std::is_same_v<T, Value::Function>)
            return x.node == y.node && x.scope == y.scope;
        else if constexpr (std::is_same_v<T, Value::Promise>)
            return x.index == y.index;
        else if constexpr (std::is_same_v<T, Value::Object> || std::is_same_v<T, Value::Namespace>)
            return x.entries == y.entries;
        else if constexpr (std::is_same_v<T, Value::Array>)
            return x.elements == y.elements;
        else
            return false;  // views, events, built-ins, responses and import bindings
    });
}

}  // namespace tavnor::js
