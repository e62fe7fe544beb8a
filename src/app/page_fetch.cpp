/*
 * Runs one blocking curl request and turns its outcome into either a page or a single message.
 * During curl_easy_perform, on_body collects the body in a Transfer on the caller's stack and may
 * cut the request short, leaving a flag that says why. Afterwards fetch_page reads the flags
 * before curl's own result code, then checks status, type and encoding in that order. The first
 * check that fails supplies the message.
 */
#include "app/page_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include "app/document_file.h"
#include "url/url.h"

namespace tavnor::app {

namespace {

// Frees the handle on each return path of fetch_page.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

bool is_html_type(const char* content_type);

struct Transfer {
    // Borrowed from fetch_page, which owns it; on_body needs it to query the reply.
    CURL* handle = nullptr;
    std::string body;
    bool checked = false;   // status and type looked at, on the first body bytes
    bool refused = false;   // an error status or a type other than HTML: body unread
    bool too_large = false;
};

// Called by curl once per chunk. Returning anything but the chunk's size makes curl stop with a
// write error, so each early exit first sets the flag that lets fetch_page tell its own abort from
// a network failure.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    if (!transfer->checked) {
        // Status and type decide before any of the body is kept, so a large reply of
        // the wrong kind is refused as what it is, not as too large.
        transfer->checked = true;
        long status = 0;
        char* type = nullptr;
        curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_TYPE, &type);
        if (status >= 400 || !is_html_type(type)) {
            transfer->refused = true;
            return 0;
        }
    }
    // A body of exactly max_document_bytes still passes. The bytes counted are those after
    // decompression, because curl decodes the content before it calls here.
    if (transfer->body.size() + n > max_document_bytes) {
        transfer->too_large = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, n);
    return n;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Compares only the part before the first semicolon, ignoring case: " Text/HTML ; charset=utf-8"
// is cut and trimmed to "Text/HTML" and matches. A reply without the header gives null and counts
// as not HTML.
bool is_html_type(const char* content_type) {
    if (content_type == nullptr) return false;
    std::string_view type = content_type;
    type = trim(type.substr(0, type.find(';')));
    constexpr std::string_view html = "text/html";
    return type.size() == html.size() &&
           std::equal(type.begin(), type.end(), html.begin(), [](char a, char b) {
               // The cast matters because tolower is undefined for negative char values.
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

void http_global_init() { curl_global_init(CURL_GLOBAL_DEFAULT); }

std::expected<FetchedPage, std::string> fetch_page(const std::string& url) {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return std::unexpected(std::string("could not start an HTTP request"));
    CURL* h = easy.get();
    Transfer transfer;
    transfer.handle = h;
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html");
    // curl keeps only the pointer to the list, so the list has to live until the request is done.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, curl_slist_free_all);
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_USERAGENT, user_agent);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, page_fetch_timeout_ms);
    // The timeout above covers the whole chain of redirects, not each hop.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, page_fetch_max_redirects);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // An empty string switches proxies off even when the environment variables name one.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    // Keeps curl from using signals for timeouts, which is not safe with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);

    CURLcode code = curl_easy_perform(h);
    // Comes before the result code, since the abort would otherwise be reported as a failed
    // request.
    if (transfer.too_large) return std::unexpected(std::string(html_too_large));
    // A refused reply also ends in a curl error but goes on, so that the checks below name its
    // status or type.
    if (code != CURLE_OK && !transfer.refused) {
        std::string message = error_text[0] ? error_text : curl_easy_strerror(code);
        return std::unexpected("error sending request for " + url + ": " + message);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* final_url = nullptr;
    curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &final_url);
    std::string address = final_url ? final_url : url;
    // Stores the address in the parser's normal form; if it cannot be parsed, curl's text stays as
    // it is.
    if (auto parsed = url::parse(address)) address = parsed->href();
    if (status >= 400) return std::unexpected("HTTP status " + std::to_string(status) + " for " + address);

    char* content_type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &content_type);
    // Needed although on_body tests the type too: a reply with an empty body may never reach
    // on_body.
    if (!is_html_type(content_type)) return std::unexpected(std::string(not_html));
    if (auto bad = utf8_error(transfer.body)) return std::unexpected(*bad);
    return FetchedPage{std::move(address), std::move(transfer.body)};
}

}  // namespace tavnor::app
