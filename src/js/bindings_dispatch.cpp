// The property and method tables: which receiver kind and name go where. Node
// properties that are not in the table read the attribute of the same name.
#include <memory>

#include "js/convert.h"
#include "js/engine.h"
#include "js/unicode.h"

namespace tavnor::js {

namespace {

// "0", "+12": an array index in ASCII digits, with one optional leading '+'.
std::optional<std::size_t> array_index(std::string_view name) {
    if (name.starts_with('+')) name.remove_prefix(1);
    // An empty name or a bare "+" ends here. Without the test the loop would not run and the
    // result would be 0, the first element.
    if (name.empty()) return std::nullopt;
    std::size_t index = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before the multiplication: up to this bound index * 10 + 9 still fits in size_t,
        // so the next line cannot wrap round to a small index that exists.
        if (index > (SIZE_MAX - 9) / 10) return SIZE_MAX;  // past any array's end
        // For "12" the index goes 0, 1, 12. Leading zeros add nothing, so "012" is 12 as well.
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return index;
}

}  // namespace

// Picks the branch by the receiver's kind, then the field by its name. What an unknown name gives
// depends on the kind: strings and events fail, objects and arrays give a default Value, and a
// node without such an attribute gives an empty string.
Outcome<Value> Engine::read(dom::Document& document, const Value& object, std::string_view name) {
    if (const Value::String* text = object.get_if<Value::String>()) {
        if (name == "length") return Value::number(static_cast<double>(utf16_length(*text->text)));
        return fail("unknown field");
    }
    if (const Value::NodeRef* ref = object.get_if<Value::NodeRef>()) {
        const dom::NodeId node = ref->node;
        // Only the root answers these names with a search; on another node they fall through to
        // the attribute read at the end of this branch.
        if ((name == "body" || name == "documentElement") && node == document.root())
            return find(document, node, name == "body" ? "body" : "html");
        if (name == "style") return Value::Style{node};
        if (name == "classList") return Value::ClassList{node};
        if (name == "innerText" || name == "textContent") return subtree_text(document, node);
        if (name == "className") return attribute_value(document, node, "class");
        if (name == "parentNode" || name == "parentElement") {
            const dom::Node* found = document.find(node);
            if (found == nullptr) return std::unexpected(err(dom::Error::InvalidId));
            // A node without a parent gives a default Value; only an id the document does not know
            // is an error.
            return found->parent ? Value(Value::NodeRef{*found->parent}) : Value{};
        }
        return attribute_value(document, node, name);
    }
    if (const Value::Event* event = object.get_if<Value::Event>()) {
        // The type is fixed, since add_listener() keeps listeners for clicks only.
        if (name == "type") return Value::string("click");
        if (name == "target") return Value::NodeRef{event->target};
        if (name == "currentTarget") return Value::NodeRef{event->current_target};
        return fail("unknown field");
    }
    if (const Value::Object* map = object.get_if<Value::Object>()) {
        auto found = map->entries->find(name);
        return found == map->entries->end() ? Value{} : found->second;
    }
    if (const Value::Array* array = object.get_if<Value::Array>()) {
        if (name == "length") return Value::number(static_cast<double>(array->elements->size()));
        auto index = array_index(name);
        // An index at or past the end reads like a missing name. The SIZE_MAX that array_index()
        // gives for huge numbers lands here too.
        if (!index || *index >= array->elements->size()) return Value{};
        return (*array->elements)[*index];
    }
    if (const Value::Response* response = object.get_if<Value::Response>())
        return response_field(*response, name);
    if (const Value::Namespace* exports = object.get_if<Value::Namespace>())
        return namespace_member(*exports, name);
    return fail("unknown field");
}

// Turns the value into text before looking at the receiver, because attributes, node text and
// style declarations all take a string. The charge for name and text is therefore made even if the
// property then turns out to be unknown.
Outcome<void> Engine::write(dom::Document& document, const Value& object, std::string_view name,
                            const Value& value) {
    std::string text = string(value);
    if (auto charged = allocate(name.size() + text.size()); !charged) return charged;
    if (const Value::NodeRef* ref = object.get_if<Value::NodeRef>()) {
        const dom::NodeId node = ref->node;
        if (name == "id" || name == "src" || name == "alt" || name == "href" || name == "value" ||
            name == "title" || name == "className") {
            // className is the one name in this list whose attribute is called something else; the
            // others write the attribute they are named after.
            auto set = document.set_attribute(
                node, name == "className" ? "class" : std::string(name), std::move(text));
            if (!set) return std::unexpected(err(set.error()));
            return {};
        }
        if (name == "onclick") {
            listeners.erase(node);
            if (value.is<Value::Function>()) listeners[node] = {value};
            return {};
        }
        // Other names leave the node branch and reach the error at the end: unlike read(), there
        // is no fallback to an attribute.
        if (name == "innerText" || name == "textContent")
            return replace_text(document, node, std::move(text));
    }
    if (const Value::Style* style = object.get_if<Value::Style>())
        return rewrite_style(document, style->element, name, text);
    return std::unexpected(Message("unknown property"));
}

// Tries the methods that work without arguments first, since everything after the argument check
// may rely on arguments[0]. Moving trim() below that check would make it fail with "missing
// argument".
Outcome<Value> Engine::method(dom::Document& document, const Value& receiver, std::string_view name,
                              std::span<const Value> arguments, std::size_t depth) {
    if (const Value::String* text = receiver.get_if<Value::String>()) {
        if (name == "trim" || name == "toUpperCase" || name == "toLowerCase")
            return string_method(*text->text, name);
    }
    if (const Value::NodeRef* ref = receiver.get_if<Value::NodeRef>(); ref && name == "remove") {
        if (auto detached = document.detach(ref->node); !detached)
            return std::unexpected(err(detached.error()));
        return Value{};
    }
    if (const Value::Builtin* builtin = receiver.get_if<Value::Builtin>();
        builtin && builtin->sub_kind == BuiltinKind::PromiseConstructor)
        return promise_method(document, receiver, name, arguments);
    if (receiver.is<Value::Promise>() || receiver.is<Value::Response>())
        return promise_method(document, receiver, name, arguments);
    // The export is looked up like a property and then called with the document root passed as the
    // node, as there is no element the call belongs to.
    if (receiver.is<Value::Namespace>()) {
        auto member = read(document, receiver, name);
        if (!member) return member;
        return call(document, *member, arguments, document.root(), depth);
    }

    if (arguments.empty()) return fail("missing argument");
    // Converted once for both branches below: node_method() and class_list() get this string form
    // beside the raw arguments.
    std::string text = string(arguments[0]);
    if (auto charged = allocate(text.size()); !charged)
        return std::unexpected(std::move(charged.error()));
    if (const Value::NodeRef* ref = receiver.get_if<Value::NodeRef>())
        return node_method(document, ref->node, name, text, arguments, depth);
    if (const Value::ClassList* list = receiver.get_if<Value::ClassList>())
        return class_list(document, list->element, name, text, arguments);
    return fail("unknown method");
}

// Expects one of the three names that method() has checked: whatever is neither trim nor
// toUpperCase is mapped to lower case. The charge comes after the work because the length of the
// result is known only then.
Outcome<Value> Engine::string_method(std::string_view text, std::string_view name) {
    std::string result;
    if (name == "trim") {
        result = std::string(trim(text));
    } else {
        auto mapped = map_case(text, name == "toUpperCase" ? Case::Upper : Case::Lower);
        if (!mapped) return fail("memory limit");
        result = std::move(*mapped);
    }
    if (auto charged = allocate(result.size()); !charged)
        return std::unexpected(std::move(charged.error()));
    return Value::string(std::move(result));
}

}  // namespace tavnor::js
