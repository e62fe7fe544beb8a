/*
 * Walks the document once in preorder and turns what each element needs into parsed sheets,
 * classic scripts or module scripts. resource() classifies the element, resolve() vets its
 * address, and external text comes from the store filled beforehand, so nothing is fetched here.
 * An element that fails a check is skipped and the walk goes on; only a failed traversal ends the
 * pass with an error.
 */
#include "app/resources/collection.h"

#include "app/document_file.h"
#include "app/resources/discovery.h"

namespace tavnor::app::resources {

std::expected<Collected, dom::Error> collect(const dom::Document& document, const url::Url& page,
                                             const Stored& stored,
                                             std::vector<css::Stylesheet>& styles) {
    auto nodes = document.preorder(document.root());
    if (!nodes) return std::unexpected(nodes.error());
    Collected collected;
    std::size_t budget = max_text_bytes;
    const std::string page_address = page.href();
    auto scripts = [&] { return collected.classic.size() + collected.modules.size(); };

    for (dom::NodeId id : *nodes) {
        auto found = resource(document, id);
        if (!found || found->kind == Kind::Picture) continue;

        if (found->kind == Kind::ModuleScript) {
            if (scripts() >= max_scripts) continue;
            if (found->address) {
                auto resolved = resolve(page, Kind::ModuleScript, *found->address);
                if (!resolved) continue;
                // An external module is listed by address alone, with no text, so it takes nothing
                // from the budget.
                collected.modules.push_back({std::move(resolved->url), {}, {}, page_address});
            } else {
                collected.modules.push_back({std::nullopt, content(document, id),
                                             "inline:" + dom::to_string(id), page_address});
            }
            continue;
        }

        std::string text;
        std::string referrer = page_address;
        if (found->address) {
            auto resolved = resolve(page, found->kind, *found->address);
            if (!resolved) continue;
            // The lookup needs the same kind and the same fragment-free URL text that discover()
            // listed, or it finds nothing.
            Bytes bytes = stored.find(found->kind, resolved->url.href());
            if (!bytes || bytes->size() > budget || utf8_error(*bytes)) continue;
            text = *bytes;
            referrer = resolved->url.href();
        } else {
            text = content(document, id);
        }
        // Only inline text can still fail here, as stored bytes were measured above. Two sheets of
        // 2 MiB use up the 4 MiB, and then only empty text passes.
        if (text.size() > budget) continue;
        budget -= text.size();  // charged whatever happens to the text next

        if (found->kind == Kind::ClassicScript) {
            if (scripts() < max_scripts && text.size() <= byte_limit(Kind::ClassicScript)) {
                collected.classic.push_back({std::move(text), std::move(referrer)});
            }
            continue;
        }
        // The count includes the sheets the caller passed in, so one user-agent sheet leaves room
        // for 63.
        if (styles.size() >= max_sheets) continue;
        auto sheet = css::parse(text, css::sheet_limits);
        if (!sheet) continue;
        const std::string* media = document.attribute(id, "media");
        if (media && !media->empty() && media->size() <= max_media_bytes)
            css::attach_media(*sheet, *media);
        styles.push_back(std::move(*sheet));
    }
    return collected;
}

}  // namespace tavnor::app::resources
