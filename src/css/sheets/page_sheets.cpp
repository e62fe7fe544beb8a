/*
 * Puts the built-in sheet first and the page's own sheets after it in document order. One byte
 * budget and one sheet count are shared by the whole walk, and a document that cannot be walked
 * still gets the built-in sheet.
 */
#include "css/sheets/page_sheets.h"

#include <string>

#include "css/sheets/user_agent_sheet.h"
#include "dom/child_text.h"

namespace tavnor::css {

std::expected<std::vector<Stylesheet>, Error> page_sheets(const dom::Document& document) {
    std::vector<Stylesheet> sheets;
    auto user_agent = parse(user_agent_sheet(), sheet_limits);
    if (!user_agent) return std::unexpected(user_agent.error());
    sheets.push_back(std::move(*user_agent));

    auto nodes = document.preorder(document.root());
    if (!nodes) return sheets;
    std::size_t budget = max_page_sheet_bytes;
    for (dom::NodeId id : *nodes) {
        const dom::Node* node = document.find(id);
        if (node == nullptr || !node->kind.is_element("style")) continue;
        std::string text = dom::child_text(document, id);
        // Skips rather than stops, so a smaller later sheet can still fit: with 100 bytes left,
        // 150 are passed over and a following 80 are taken.
        if (text.size() > budget) continue;
        budget -= text.size();  // charged whatever happens to the sheet next
        if (sheets.size() >= max_page_sheets) continue;
        auto sheet = parse(text, sheet_limits);
        if (!sheet) continue;
        if (const std::string* media = node->kind.element()->attributes.find("media")) {
            attach_media(*sheet, *media);
        }
        sheets.push_back(std::move(*sheet));
    }
    return sheets;
}

}  // namespace tavnor::css
