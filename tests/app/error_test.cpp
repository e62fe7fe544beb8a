/*
 * Pins the debug text of quoted messages, bare variants and system errors.
 */
#include "app/error.h"

#include <gtest/gtest.h>

namespace tavnor::app {
namespace {

TEST(Error, DebugForms) {
    EXPECT_EQ(Error::message("Usage: tavnor [page.html]").debug(), "\"Usage: tavnor [page.html]\"");
    EXPECT_EQ(Error::message("Некорректный путь").debug(), "\"Некорректный путь\"");
    EXPECT_EQ(Error::message("a\"b\\c\nd\x01").debug(), "\"a\\\"b\\\\c\\nd\\u{1}\"");
    EXPECT_EQ(Error::variant("Dimensions").debug(), "Dimensions");
    auto os = Error::os(std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(os.debug(), "Os { code: 2, message: \"No such file or directory\" }");
    EXPECT_EQ(os.text(), "No such file or directory");
}

}  // namespace
}  // namespace tavnor::app
