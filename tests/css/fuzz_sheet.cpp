// libFuzzer target: any text as a style sheet, as a style attribute and as a media
// query list; parsed sheets are prepared and cascaded over a small document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/cascade/cascade.h"
#include "fuzz_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavnor;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static dom::Document document = css::fuzzing::fuzz_document();
    static const dom::NodeId target = [] {
        auto all = *document.preorder(document.root());
        return all.back();
    }();
    (void)document.set_attribute(target, "style", std::string(text));

    css::media_matches(text, {.width = 800, .height = 600, .dark = true});
    auto sheet = css::parse(text, css::sheet_limits);
    css::Stylesheet empty;
    css::CascadeSheet sheets[] = {{sheet ? &*sheet : &empty, css::Origin::Author}};
    css::Prepared prepared(sheets, {.width = 800, .height = 600, .dark = true});
    css::compute_styles(prepared, document, {});
    return 0;
}
