// Fetching a page's HTML over HTTP(S) for navigation: one GET with Accept text/html,
// our user agent, 15 seconds in all, at most 5 redirects, proxies off, 8 MiB of UTF-8.
// Runs on the HTTP driver; dropping the task closes the connection at once.
#pragma once

#include <expected>
#include <string>

#include "app/net/http_driver.h"
#include "app/product.h"

namespace tavnor::app {

inline constexpr long page_fetch_timeout_ms = 15'000;
inline constexpr long page_fetch_max_redirects = 5;

inline constexpr const char* not_html = "Сервер не вернул HTML-страницу";
inline constexpr const char* html_too_large = "HTML-страница слишком большая";

struct FetchedPage {
    std::string address;  // the final URL after redirects
    std::string html;
};

using net::http_global_init;

// The page at `url` (an http or https URL), or the message that ends the navigation.
net::Task<std::expected<FetchedPage, std::string>> fetch_page(std::string url);

}  // namespace tavnor::app
