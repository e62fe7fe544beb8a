// Decoding of data URLs ("data:image/png;base64,..."), used by sub-resource downloads
// for images written inline in a page.
#pragma once

#include <expected>
#include <string>

#include "url/error.h"
#include "url/url.h"

namespace tavnor::url {

struct DataUrlBody {
    std::string media_type;  // the text before the comma, without ";base64"; not examined
    std::string bytes;
};

// The text after "data:" (path and query; the fragment is not part of it) must hold a
// comma. What follows the first comma is percent-decoded; when the text before it ends
// with ";base64" (case-sensitive) the result is then base64-decoded with canonical
// padding required (decode_base64).
std::expected<DataUrlBody, Error> decode_data_url(const Url& url);

}  // namespace tavnor::url
