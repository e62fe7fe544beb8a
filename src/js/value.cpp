// Small helpers of Value, and the copies of the kinds that share data.
#include "js/value.h"

namespace tavnor::js {

// Constructs the payload in raw storage without destroying an old one, so this value must be new
// or hold a plain kind. Copying an Array or Object adds a reference to its data, not a second
// container.
void Value::copy_shared(const Value& other) {
    dispatch(other.kind_, [&]<class P>() { new (storage_) P(*other.at<P>()); });
    kind_ = other.kind_;
}

void Value::move_shared(Value&& other) noexcept {
    dispatch(other.kind_, [&]<class P>() { new (storage_) P(std::move(*other.at<P>())); });
    kind_ = other.kind_;
}

void Value::assign_shared(const Value& other) {
    if (this == &other) return;
    if (plain(kind_)) return copy_shared(other);
    // With equal kinds the payload's own assignment lets go of the old reference, and kind_ stays
    // right.
    if (kind_ == other.kind_) {
        dispatch(kind_, [&]<class P>() { *at<P>() = *other.at<P>(); });
        return;
    }
    // Through a copy: `other` may be owned by what this value holds.
    Value copy(other);
    // Leaves Undefined, a plain kind, so the assignment below constructs directly and does not
    // come back here.
    release_shared();
    *this = std::move(copy);
}

void Value::assign_shared(Value&& other) noexcept {
    if (this == &other) return;
    if (plain(kind_)) return move_shared(std::move(other));
    // Takes the payload out before the release, which may destroy the data that `other` lives in.
    Value moved(std::move(other));
    release_shared();
    *this = std::move(moved);
}

// May drop the last reference and so destroy nested values in turn. Setting Undefined keeps the
// destructor from destroying the payload twice.
void Value::release_shared() noexcept {
    dispatch(kind_, [&]<class P>() { at<P>()->~P(); });
    kind_ = Kind::Undefined;
}

std::string_view kind_name(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Undefined:
            return "Undefined";
        case Value::Kind::Bool:
            return "Bool";
        case Value::Kind::Number:
            return "Number";
        case Value::Kind::String:
            return "String";
        case Value::Kind::NodeRef:
            return "NodeRef";
        case Value::Kind::Style:
            return "Style";
        case Value::Kind::ClassList:
            return "ClassList";
        case Value::Kind::Event:
            return "Event";
        case Value::Kind::Function:
            return "Function";
        case Value::Kind::Builtin:
            return "Builtin";
        case Value::Kind::Promise:
            return "Promise";
        case Value::Kind::Response:
            return "Response";
        case Value::Kind::Object:
            return "Object";
        case Value::Kind::Array:
            return "Array";
        case Value::Kind::ImportBinding:
            return "ImportBinding";
        case Value::Kind::Namespace:
            return "Namespace";
    }
    // Reached only by a number outside the enum.
    return "?";
}

}  // namespace tavnor::js
