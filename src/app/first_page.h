// Start-up's first page: the page argument of the command line becomes an address
// (an http(s) text as it is, anything else a file path made absolute and turned into a
// file URL), and the main thread waits for its navigation.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "app/error.h"

namespace tavnor::app {

class Page;

struct FirstPage {
    std::string address;
    std::unique_ptr<Page> page;
};

// The address for a page argument: unchanged when it is UTF-8 text starting with
// "https://" or "http://" (case matters); otherwise the canonical file URL of the path.
// A canonicalisation failure is the operating-system error; a path with no file URL
// gives "Некорректный путь".
std::expected<std::string, Error> address_for_argument(const std::string& argument);

// Nothing without an argument. Otherwise the navigation of its address, run on the
// current runtime and waited for; its message is the start-up error.
std::expected<std::optional<FirstPage>, Error> open_first_page(
    const std::optional<std::string>& argument);

}  // namespace tavnor::app
