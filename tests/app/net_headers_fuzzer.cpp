// libFuzzer target for what a hostile server controls before a body is read: the
// header section (split into lines as the client hands them over), the cross-origin
// check and the media-type checks on its fields, and addresses a resolver could
// return, through the address policy. Aborts when a check disagrees with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/net/address_policy.h"
#include "app/net/transport.h"
#include "app/resources/download.h"

using namespace tavnor::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<net::Header> fields;
    net::Response response;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        end = end == std::string_view::npos ? input.size() : end + 1;
        std::string_view line = input.substr(start, end - start);
        if (net::add_header_line(fields, line) == net::HeaderLine::End) {
            response.headers = fields;
        }
        if (auto address = net::IpAddress::parse(line.substr(0, line.find_first_of("\r\n")))) {
            bool is_public = net::public_address(*address);
            if (is_public && net::loopback_address(*address)) std::abort();
            auto again = net::IpAddress::parse(address->text());
            if (!again || net::public_address(*again) != is_public) std::abort();
        }
        start = end;
    }
    response.headers = fields;
    for (const net::Header& field : response.headers) {
        if (field.value.starts_with(' ') || field.value.ends_with('\t')) std::abort();
        for (auto kind : {resources::Kind::StyleSheet, resources::Kind::ClassicScript,
                          resources::Kind::Picture}) {
            (void)resources::accepted_type(kind, field.value);
        }
    }
    bool any = net::cors_allowed(response, "http://a.test");
    auto values = response.values("access-control-allow-origin");
    if (any && values.size() != 1) std::abort();
    return 0;
}
