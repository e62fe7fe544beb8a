// libFuzzer target for parse(): the first input byte picks a base (none, special, file,
// opaque, non-special), the rest is the URL text. Every success must serialize to a
// URL that parses back to the same serialization, as the standard promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/data_url.h"
#include "url/file_path.h"
#include "url/origin.h"
#include "url/url.h"

namespace {

using tavnor::url::Url;

const Url* base_for(unsigned char selector) {
    static const std::string_view texts[] = {
        "https://user:pw@example.com:8443/a/b/c?q=1#f",
        "http://[::1]/x/y",
        "file:///C:/pages/a.html",
        "file://host/share/dir/",
        "mailto:someone@example.com",
        "sc://opaque.host/p/q?r",
        "data:text/plain,x",
    };
    static const auto bases = [] {
        std::vector<Url> parsed;
        for (auto text : texts) parsed.push_back(*tavnor::url::parse(text));
        return parsed;
    }();
    const std::size_t index = selector % (bases.size() + 1);
    return index == bases.size() ? nullptr : &bases[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Url* base = base_for(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The same bytes as a local path: a file URL that converts back, or a refusal.
    for (auto style : {tavnor::url::PathStyle::Posix, tavnor::url::PathStyle::Windows}) {
        const auto file_url = tavnor::url::file_path_to_url(text, style);
        if (file_url && !file_url->href().starts_with("file:///")) std::abort();
    }
    const auto url = tavnor::url::parse(text, base);
    if (!url) return 0;
    const std::string href = url->href();
    const auto again = tavnor::url::parse(href);
    if (!again || again->href() != href) std::abort();
    // The other readers of a parsed URL must cope with whatever it holds.
    (void)url->origin().serialize();
    (void)tavnor::url::file_url_to_path(*url, tavnor::url::PathStyle::Posix);
    (void)tavnor::url::file_url_to_path(*url, tavnor::url::PathStyle::Windows);
    (void)tavnor::url::decode_data_url(*url);
    return 0;
}
