#include "url/data_url.h"

#include "url/base64.h"
#include "url/percent.h"

namespace tavnor::url {

std::expected<DataUrlBody, Error> decode_data_url(const Url& url) {
    if (url.scheme() != "data") return std::unexpected(Error::NotDataUrl);
    // A "?" inside the body (as in "<?xml" of an SVG image) starts the URL's query; the
    // body runs on through it, as the Fetch standard's data-URL processor reads it.
    std::string text = url.has_opaque_path() ? url.opaque_path() : url.pathname();
    if (url.query()) {
        text.push_back('?');
        text += *url.query();
    }
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::unexpected(Error::MissingDataComma);
    std::string_view header = std::string_view(text).substr(0, comma);
    DataUrlBody body;
    body.bytes = percent_decode(std::string_view(text).substr(comma + 1));
    if (header.ends_with(";base64")) {
        header.remove_suffix(7);
        auto decoded = decode_base64(body.bytes);
        if (!decoded) return std::unexpected(decoded.error());
        body.bytes = std::move(*decoded);
    }
    body.media_type = header;
    return body;
}

}  // namespace tavnor::url
