// Value: the script engine's value, a small tagged union that is cheap to copy.
// Strings, arrays, objects and namespaces are immutable and shared by reference
// counting; every other kind is plain data. Used by the syntax tree (literals), the
// evaluator, the document bindings, promises, modules and async continuations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dom/node_id.h"

namespace tavnor::js {

struct Expr;           // ast.h: a Function value refers to its syntax node
struct FetchResponse;  // the host's response record, shared by Response values
struct Value;

// Shared immutable UTF-8 text. A null pointer means "no text" where a field is optional
// (a scope's referrer); a String value always holds a non-null pointer.
using Text = std::shared_ptr<const std::string>;

inline Text make_text(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

// Object: string keys in byte order, each key once.
using ObjectMap = std::map<std::string, Value, std::less<>>;

// One export of an evaluated module: the variable `name` in the module scope `scope`.
struct NamespaceEntry {
    std::size_t scope = 0;
    Text name;
};
using NamespaceMap = std::map<std::string, NamespaceEntry, std::less<>>;

// The three built-in callables.
enum class BuiltinKind : std::uint8_t {
    PromiseConstructor = 0,  // the global `Promise`
    Fetch = 1,               // the global `fetch`
    Resolver = 2,            // a resolving function of one promise
};

struct Value {
    // The kinds in declaration order; Kind's value is the index of the payload in `data`.
    enum class Kind : std::uint8_t {
        Undefined,
        Bool,
        Number,
        String,
        NodeRef,
        Style,
        ClassList,
        Event,
        Function,
        Builtin,
        Promise,
        Response,
        Object,
        Array,
        ImportBinding,
        Namespace,
    };

    struct Undefined {};
    struct Bool {
        bool value = false;
    };
    struct Number {
        double value = 0;
    };
    struct String {
        Text text;  // never null
    };
    struct NodeRef {
        dom::NodeId node;
    };
    struct Style {
        dom::NodeId element;
    };
    struct ClassList {
        dom::NodeId element;
    };
    struct Event {
        dom::NodeId target;
        dom::NodeId current_target;
    };
    struct Function {
        std::size_t scope = 0;             // the defining scope
        Text referrer;                     // that scope's referrer; null when it has none
        std::shared_ptr<const Expr> node;  // the Function syntax node
    };
    struct Builtin {
        BuiltinKind sub_kind = BuiltinKind::PromiseConstructor;
        bool reject = false;        // for a Resolver: rejects instead of fulfilling
        std::uint32_t promise = 0;  // for a Resolver: the promise it settles
    };
    struct Promise {
        std::uint32_t index = 0;  // into the promise table
    };
    struct Response {
        std::uint32_t number = 0;  // the index of the promise `fetch` returned
        std::shared_ptr<const FetchResponse> response;
    };
    struct Object {
        std::shared_ptr<const ObjectMap> entries;
    };
    struct Array {
        std::shared_ptr<const std::vector<Value>> elements;
    };
    struct ImportBinding {
        std::size_t scope = 0;  // the exporting module's scope
        Text name;              // the variable's name there
    };
    struct Namespace {
        std::shared_ptr<const NamespaceMap> entries;
    };

    using Data =
        std::variant<Undefined, Bool, Number, String, NodeRef, Style, ClassList, Event, Function,
                     Builtin, Promise, Response, Object, Array, ImportBinding, Namespace>;

    Data data;

    Value() = default;
    // Any payload converts to a Value of its kind: Value(Value::Number{2}).
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Value> && std::is_constructible_v<Data, T&&>)
        Value(T&& payload)
        : data(std::forward<T>(payload)) {}

    static Value undefined() { return Value(); }
    static Value boolean(bool value) { return Value(Bool{value}); }
    static Value number(double value) { return Value(Number{value}); }
    static Value string(std::string text) { return Value(String{make_text(std::move(text))}); }
    static Value string(Text text) { return Value(String{std::move(text)}); }

    Kind kind() const { return static_cast<Kind>(data.index()); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(data);
    }
    // The payload when the value is of that kind, else null.
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data);
    }
};

// The kind's name as written above ("Undefined", "Number", ...), for dumps and messages.
std::string_view kind_name(Value::Kind kind);

}  // namespace tavnor::js
