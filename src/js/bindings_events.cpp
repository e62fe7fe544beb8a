// Click listeners and click dispatch. A click bubbles from the target through
// every ancestor; at each node the inline onclick attribute runs first, then the
// registered listeners in order. A failing handler ends only itself.
#include <string>
#include <vector>

#include "js/engine.h"

namespace tavnor::js {

Outcome<Value> Engine::add_listener(dom::Document& document, dom::NodeId node,
                                    std::string_view type, std::span<const Value> arguments,
                                    std::size_t depth) {
    if (arguments.size() < 2) return std::unexpected(Message("listener"));
    if (type == "click") {
        if (auto charged = allocate(64); !charged)
            return std::unexpected(std::move(charged.error()));
        std::vector<Value>& list = listeners[node];
        if (list.size() >= max_listeners) return std::unexpected(Message("listeners"));
        list.push_back(arguments[1]);
        return Value{};
    }
    if (type == "DOMContentLoaded") return call(document, arguments[1], {}, node, depth);
    return Value{};
}

bool Engine::click(dom::Document& document, dom::NodeId target) {
    start(document);
    bool handled = false;
    std::optional<dom::NodeId> current = target;
    while (current && document.valid(*current)) {
        const dom::NodeId node = *current;
        const std::optional<dom::NodeId> parent = document.parent(node);
        if (auto inline_handler = attr(document, node, "onclick")) {
            const std::string source(*inline_handler);  // the script may change the attribute
            returned.reset();
            scopes[0].vars.set("this", Value::NodeRef{node});
            scopes[0].vars.set("event", Value::Event{target, node});
            (void)script(document, source);
            scopes[0].vars.erase("this");
            scopes[0].vars.erase("event");
            handled = true;
        }
        if (auto found = listeners.find(node); found != listeners.end()) {
            const std::vector<Value> handlers =
                found->second;  // handlers may add or drop listeners
            const Value event = Value::Event{target, node};
            for (const Value& handler : handlers) {
                returned.reset();
                (void)call(document, handler, std::span<const Value>(&event, 1), node, 0);
            }
            handled = true;
        }
        current = parent;
    }
    returned.reset();
    return handled;
}

}  // namespace tavnor::js
