// Navigation: turns an address into a loaded page, reading a local file for
// "file:///" addresses and fetching the page over HTTP(S) otherwise. Runs on a runtime
// worker; the first page of the command line is awaited by the main thread.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace tavnor::app {

class Page;

inline constexpr const char* invalid_path = "Некорректный путь";
inline constexpr const char* http_only = "Введите адрес HTTP или HTTPS";

struct Navigation {
    std::string address;  // the final address, as the URL layer writes it
    std::unique_ptr<Page> page;
};

// The page at `address`, or the message for the user.
std::expected<Navigation, std::string> navigate(std::string_view address);

}  // namespace tavnor::app
