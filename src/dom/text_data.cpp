/*
 * Streams the bytes, pooled or owned, without copying them into a string.
 */
#include "dom/text_data.h"

#include <ostream>

namespace tavnor::dom {

std::ostream& operator<<(std::ostream& out, const TextData& text) {
    return out << text.view();
}

}  // namespace tavnor::dom
