/*
 * Turns the optional start-up argument into a loaded page or a single error. open_first_page()
 * gets the address from address_for_argument() and stops there if that fails; otherwise it blocks
 * in navigate_and_wait() and moves the address and page out of the result.
 */
#include "app/first_page.h"

#include "app/document_file.h"
#include "app/navigate.h"
#include "app/page.h"
#include "app/runtime.h"
#include "platform/paths.h"
#include "url/file_path.h"

namespace tavnor::app {

std::expected<std::string, Error> address_for_argument(const std::string& argument) {
    bool utf8 = !utf8_error(argument).has_value();
    if (utf8 && (argument.starts_with("https://") || argument.starts_with("http://")))
        return argument;

    auto canonical = platform::canonicalize(argument);
    if (!canonical) return std::unexpected(Error::os(canonical.error()));
    auto file_url = url::file_path_to_url(canonical->string());
    if (!file_url) return std::unexpected(Error::message(invalid_path));
    return file_url->href();
}

std::expected<std::optional<FirstPage>, Error> open_first_page(
    const std::optional<std::string>& argument) {
    if (!argument) return std::optional<FirstPage>();
    auto address = address_for_argument(*argument);
    if (!address) return std::unexpected(address.error());

    // The navigation runs on the runtime, as every later one does; the main thread waits.
    auto navigation = navigate_and_wait(*address);
    if (!navigation) return std::unexpected(Error::message(navigation.error()));
    return std::optional<FirstPage>(
        FirstPage{std::move(navigation->address), std::move(navigation->page)});
}

}  // namespace tavnor::app
