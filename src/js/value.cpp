// Small helpers of Value.
#include "js/value.h"

namespace tavnor::js {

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
    return "?";
}

}  // namespace tavnor::js
