/*
 * Gets the body of one vetted sub-resource by the scheme of its URL: file and data URLs are
 * answered on the spot, anything else goes through the transport. A network reply has to pass its
 * status, announced length and media type before its body is read, so a refused one costs no body
 * transfer here. The parameters are taken by value because the coroutine suspends and must own
 * them until it resumes.
 */
#include "app/resources/download.h"

#include <boost/asio/use_awaitable.hpp>

#include "app/resources/local.h"
#include "url/data_url.h"

namespace tavnor::app::resources {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool accepted_type(Kind kind, std::string_view content_type) {
    if (!net::visible_ascii(content_type)) return false;
    // Parameters are cut off before comparing: "Text/CSS; charset=utf-8" becomes "text/css".
    // Without a semicolon find() gives npos and substr() keeps the whole value.
    std::string type = ascii_lower(trim(content_type.substr(0, content_type.find(';'))));
    switch (kind) {
        case Kind::StyleSheet:
            return type == "text/css";
        case Kind::Picture:
            return type.starts_with("image/");
        case Kind::ClassicScript:
        case Kind::ModuleScript:
            return type == "text/javascript" || type == "text/ecmascript" ||
                   type == "application/javascript" || type == "application/ecmascript";
    }
    return false;
}

net::Task<std::optional<std::string>> read_bounded(net::Reply& reply, std::size_t limit) {
    std::string body;
    while (true) {
        auto chunk = co_await reply.body.read();
        if (!chunk) co_return std::nullopt;
        if (!*chunk) co_return body;
        // body never exceeds limit, so the subtraction cannot wrap. With a limit of 10 and 8 bytes
        // read, a chunk of 3 is refused before it is appended.
        if ((*chunk)->size() > limit - body.size()) co_return std::nullopt;
        body += **chunk;
    }
}

net::Task<std::optional<Downloaded>> download(net::Transport transport, url::Url page,
                                              Resolved resource) {
    const std::size_t limit = byte_limit(resource.kind);
    const std::string& scheme = resource.url.scheme();
    if (scheme == "file") {
        auto bytes = local(page, resource.url, limit);
        if (!bytes) co_return std::nullopt;
        co_return Downloaded{std::move(resource), std::move(*bytes)};
    }
    if (scheme == "data") {
        auto decoded = url::decode_data_url(resource.url);
        if (!decoded) co_return std::nullopt;
        co_return Downloaded{std::move(resource), std::move(decoded->bytes)};
    }

    // Sheets and pictures are exempt from the CORS check; both kinds of script are requested with
    // it.
    auto cors = resource.kind == Kind::StyleSheet || resource.kind == Kind::Picture
                    ? net::Cors::Exempt
                    : net::Cors::Checked;
    auto redirects = resource.kind == Kind::ModuleScript ? net::Redirects::AnyOrigin
                                                         : net::Redirects::SameOrigin;
    auto reply = co_await transport.get(page, resource.url, cors, redirects);
    if (!reply) co_return std::nullopt;
    const net::Response& head = reply->head;
    if (head.status < 200 || head.status > 299) co_return std::nullopt;
    // This only refuses early. A reply without a length passes, and read_bounded() counts the
    // bytes that really arrive.
    if (head.content_length && *head.content_length > limit) co_return std::nullopt;
    auto type = head.value("Content-Type");
    if (!type || !accepted_type(resource.kind, *type)) co_return std::nullopt;
    auto body = co_await read_bounded(*reply, limit);
    if (!body) co_return std::nullopt;
    // The resource is moved out only here, after its last use, since scheme refers into its URL.
    co_return Downloaded{std::move(resource), std::move(*body)};
}

}  // namespace tavnor::app::resources
