// Fetching a page's HTML over HTTP(S) for navigation: one GET with Accept text/html,
// our user agent, 15 seconds in all, at most 5 redirects, proxies off, 8 MiB of UTF-8.
// Runs blocking on the calling thread (a runtime worker).
#pragma once

#include <expected>
#include <string>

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

// Must run once, before any thread starts (curl's global state is not thread-safe).
void http_global_init();

// The page at `url` (an http or https URL), or the message that ends the navigation.
std::expected<FetchedPage, std::string> fetch_page(const std::string& url);

}  // namespace tavnor::app
