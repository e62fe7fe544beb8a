// The text an inline <style> or <script> element carries: its direct text children
// joined in order. The page loader and the markup-only sheet collection share it.
#pragma once

#include <string>

#include "dom/document.h"

namespace tavnor::dom {

// The data of `element`'s direct text children, concatenated in order (deeper
// descendants are not included); empty for an id that does not resolve.
std::string child_text(const Document& document, NodeId element);

}  // namespace tavnor::dom
