// Libraries opened at run time: a missing one is a message naming it, never a crash, and
// a present one gives its functions.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

namespace tavnor::platform {
namespace {

TEST(SharedLibrary, AMissingLibraryIsAMessageNamingIt) {
    auto library = SharedLibrary::open("libtavnor-not-installed.so.9");
    ASSERT_FALSE(library.has_value());
    EXPECT_NE(library.error().find("libtavnor-not-installed.so.9"), std::string::npos)
        << library.error();
}

#ifndef _WIN32
TEST(SharedLibrary, GivesTheFunctionsItExports) {
    auto library = SharedLibrary::open("libz.so.1");
    ASSERT_TRUE(library.has_value()) << library.error();
    using Version = const char* (*)();
    auto version = reinterpret_cast<Version>(library->symbol("zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(version()[0], '\0');
    EXPECT_EQ(library->symbol("tavnor_no_such_function"), nullptr);
}
#endif

}  // namespace
}  // namespace tavnor::platform
