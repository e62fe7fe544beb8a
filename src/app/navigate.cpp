/*
 * Takes an address down one of two routes, local file or web fetch, which meet in load() where the
 * page is built. Each step returns early with its own message, so the caller gets either a
 * complete page or one text to show. The address in the result is the parsed or fetched one, not
 * the text as typed.
 */
#include "app/navigate.h"

#include <cctype>

#include "app/document_file.h"
#include "app/page.h"
#include "app/page_fetch.h"
#include "url/file_path.h"
#include "url/url.h"

namespace tavnor::app {

namespace {

// The result is a view into the caller's text; whitespace alone gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::expected<Navigation, std::string> load(std::string address, const std::string& html) {
    // Page::load() needs the address first; the return below moves it away.
    auto page = Page::load(address, html);
    if (!page) return std::unexpected(page.error().text());
    return Navigation{std::move(address), std::move(*page)};
}

}  // namespace

std::expected<Navigation, std::string> navigate(std::string_view address) {
    // A file address is recognised on the raw text: a leading space makes it a typed
    // address like any other, which then fails the scheme check below.
    if (address.starts_with("file:///")) {
        auto parsed = url::parse(address);
        if (!parsed) return std::unexpected(std::string(url::message(parsed.error())));
        auto path = url::file_url_to_path(*parsed);
        if (!path) return std::unexpected(std::string(invalid_path));
        auto text = document(*path);
        if (!text) return std::unexpected(text.error().text());
        return load(parsed->href(), *text);
    }

    std::string typed(trim(address));
    if (typed.find("://") == std::string::npos) typed = "https://" + typed;
    auto parsed = url::parse(typed);
    if (!parsed) return std::unexpected(std::string(url::message(parsed.error())));
    bool web = parsed->scheme() == "http" || parsed->scheme() == "https";
    if (!web || !parsed->host_record()) return std::unexpected(std::string(http_only));

    auto fetched = fetch_page(parsed->href());
    if (!fetched) return std::unexpected(fetched.error());
    return load(std::move(fetched->address), fetched->html);
}

}  // namespace tavnor::app
