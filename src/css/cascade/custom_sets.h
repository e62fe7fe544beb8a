// The element's custom properties as whole maps: the working set before
// resolution, merged from the parent's and the element's declarations in one
// pass, and the resolved map built at once from its entries. A rule may declare
// twenty thousand custom properties, and a write per property into a map would
// copy the map each time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/cascade/cascaded.h"
#include "css/cascade/property_map.h"

namespace tavnor::css {

// The custom properties the element's winning declarations leave before
// resolution: the parent's, then each custom declaration applied by its trimmed
// value (`inherit` and `unset` take the parent's value or remove it, `initial`
// removes it, anything else is the raw value). The entries are views into the
// parent's text and the declarations' (the prepared sheets' or the style
// attribute's copy), which must outlive the map.
PropertyMap custom_working_set(const std::vector<Candidate>& winners, const ComputedStyle* parent);

// Resolved custom properties added in name order, each once, then made one map
// whose names and values share one block of text.
class ResolvedCustom {
  public:
    void add(std::string_view name, std::string_view value);
    // The map; the parent's own one when it holds exactly these entries (a child
    // that declares what it inherits, `* { --a: 1 }`), so that it is shared.
    PropertyMap finish(const ComputedStyle* parent) &&;

  private:
    struct Piece {
        std::size_t name_size;
        std::size_t value_size;
    };
    std::string block_;
    std::vector<Piece> pieces_;
};

}  // namespace tavnor::css
