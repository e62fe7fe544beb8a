// Value: the script engine's value, a small tagged union that is cheap to copy.
// Strings, arrays, objects and namespaces are immutable and shared by reference
// counting; every other kind is plain data. Used by the syntax tree (literals), the
// evaluator, the document bindings, promises, modules and async continuations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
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

    // The payload types in the order of Kind.
    using Payloads =
        std::tuple<Undefined, Bool, Number, String, NodeRef, Style, ClassList, Event, Function,
                   Builtin, Promise, Response, Object, Array, ImportBinding, Namespace>;
    template <std::size_t I>
    using Payload = std::tuple_element_t<I, Payloads>;
    static constexpr std::size_t kind_count = std::tuple_size_v<Payloads>;
    // The Kind whose payload is T.
    template <class T>
    static constexpr Kind kind_of = [] {
        std::size_t index = kind_count;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((std::is_same_v<T, Payload<I>> ? (index = I, true) : false) || ...);
        }
        (std::make_index_sequence<kind_count>{});
        return static_cast<Kind>(index);
    }();
    template <class T>
    static constexpr bool is_payload = static_cast<std::size_t>(kind_of<T>) < kind_count;

    Value() noexcept = default;
    // Any payload converts to a Value of its kind: Value(Value::Number{2}).
    template <class T>
    requires is_payload<std::remove_cvref_t<T>> Value(T&& payload) {
        using P = std::remove_cvref_t<T>;
        new (storage_) P(std::forward<T>(payload));
        kind_ = kind_of<P>;
    }
    // Plain kinds are copied inline; the others through value.cpp.
    Value(const Value& other) {
        if (plain(other.kind_)) {
            copy_plain(other);
        } else {
            copy_shared(other);
        }
    }
    Value(Value&& other) noexcept {
        if (plain(other.kind_)) {
            copy_plain(other);
        } else {
            move_shared(std::move(other));
        }
    }
    Value& operator=(const Value& other) {
        if (plain(kind_) && plain(other.kind_)) {
            copy_plain(other);
        } else {
            assign_shared(other);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (plain(kind_) && plain(other.kind_)) {
            copy_plain(other);
        } else {
            assign_shared(std::move(other));
        }
        return *this;
    }
    ~Value() {
        if (!plain(kind_)) release_shared();
    }

    // Makes this value the number or boolean in place, as counters and conditions do.
    void set_number(double number) {
        if (!plain(kind_)) release_shared();
        new (storage_) Number{number};
        kind_ = Kind::Number;
    }
    void set_bool(bool flag) {
        if (!plain(kind_)) release_shared();
        new (storage_) Bool{flag};
        kind_ = Kind::Bool;
    }

    static Value undefined() { return Value(); }
    static Value boolean(bool value) { return Value(Bool{value}); }
    static Value number(double value) { return Value(Number{value}); }
    static Value string(std::string text) { return Value(String{make_text(std::move(text))}); }
    static Value string(Text text) { return Value(String{std::move(text)}); }

    Kind kind() const { return kind_; }
    template <class T>
    bool is() const {
        return kind_ == kind_of<T>;
    }
    // The payload when the value is of that kind, else null.
    template <class T>
    const T* get_if() const {
        return is<T>() ? at<T>() : nullptr;
    }
    template <class T>
    T* get_if() {
        return is<T>() ? at<T>() : nullptr;
    }
    // The payload of a value known to be of that kind.
    template <class T>
    const T& get() const {
        return *at<T>();
    }
    // Calls `visitor` with the payload, whatever its kind; its result by value.
    template <class Visitor>
    auto visit(Visitor&& visitor) const {
        using Result = decltype(visitor(std::declval<const Undefined&>()));
        if constexpr (std::is_void_v<Result>) {
            dispatch(kind_, [&]<class P>() { visitor(*at<P>()); });
        } else {
            std::optional<Result> result;
            dispatch(kind_, [&]<class P>() { result.emplace(visitor(*at<P>())); });
            return std::move(*result);
        }
    }

  private:
    // Kinds whose payload is plain data: copied as bytes, destroyed by nothing. The
    // evaluator's numbers and booleans take only this path.
    static constexpr std::uint32_t plain_kinds = [] {
        std::uint32_t mask = 0;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((mask |= std::is_trivially_copyable_v<Payload<I>> ? std::uint32_t{1} << I : 0), ...);
        }
        (std::make_index_sequence<kind_count>{});
        return mask;
    }();
    static constexpr bool plain(Kind kind) {
        return (plain_kinds >> static_cast<std::uint32_t>(kind) & 1) != 0;
    }
    static constexpr std::size_t storage_size = [] {
        std::size_t size = 0;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((size = sizeof(Payload<I>) > size ? sizeof(Payload<I>) : size), ...);
        }
        (std::make_index_sequence<kind_count>{});
        return size;
    }();

    // Runs `action.template operator()<P>()` for the payload type P of `kind`.
    template <class Action>
    static void dispatch(Kind kind, Action&& action) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (void)((static_cast<std::size_t>(kind) == I
                        ? (action.template operator()<Payload<I>>(), true)
                        : false) ||
                   ...);
        }
        (std::make_index_sequence<kind_count>{});
    }

    template <class T>
    const T* at() const {
        return std::launder(reinterpret_cast<const T*>(storage_));
    }
    template <class T>
    T* at() {
        return std::launder(reinterpret_cast<T*>(storage_));
    }
    void copy_plain(const Value& other) {
        std::memcpy(storage_, other.storage_, storage_size);
        kind_ = other.kind_;
    }
    // The kinds that share data (value.cpp). Each leaves a moved-from value of the
    // same kind with an emptied payload; release_shared leaves Undefined.
    void copy_shared(const Value& other);
    void move_shared(Value&& other) noexcept;
    void assign_shared(const Value& other);
    void assign_shared(Value&& other) noexcept;
    void release_shared() noexcept;

    alignas(8) std::byte storage_[storage_size];
    Kind kind_ = Kind::Undefined;
};

// The kind's name as written above ("Undefined", "Number", ...), for dumps and messages.
std::string_view kind_name(Value::Kind kind);

}  // namespace tavnor::js
