// Whether an element has the feature the cascade indexes a selector by, worked out
// the slow way, for tests that ask the matchers about anchored rules.
#pragma once

#include <sstream>
#include <string>

#include "css/selectors/selectors.h"
#include "css/syntax/text.h"
#include "dom/node.h"

namespace tavnor::css::testing {

inline bool has_anchor(const dom::NodeKind::Element& element, const Anchor& anchor) {
    switch (anchor.kind) {
        case Anchor::Kind::None:
            return false;
        case Anchor::Kind::Id: {
            const std::string* id = element.attributes.find("id");
            return id != nullptr && *id == anchor.name;
        }
        case Anchor::Kind::Class: {
            const std::string* list = element.attributes.find("class");
            if (list == nullptr) return false;
            std::istringstream words(*list);
            std::string word;
            while (words >> word) {
                if (word == anchor.name) return true;
            }
            return false;
        }
        case Anchor::Kind::Type:
            return text::ascii_lowercase(element.name) == anchor.name;
    }
    return false;
}

}  // namespace tavnor::css::testing
