// File URL <-> local path conversion in both styles, whatever system runs the tests.
#include "url/file_path.h"

#include <gtest/gtest.h>

namespace tavnor::url {
namespace {

// One path and its URL. The style is given explicitly, so Windows rules are tested on Posix
// systems and the other way round. In round_trips href must be the exact serialized form;
// elsewhere it only has to parse and lead to path.
struct PathCase {
    PathStyle style;
    std::string path;
    std::string href;
};

// Conversions that must work in both directions.
const PathCase round_trips[] = {
    {PathStyle::Posix, "/", "file:///"},
    {PathStyle::Posix, "/tmp/a.html", "file:///tmp/a.html"},
    {PathStyle::Posix, "/tmp/dir/", "file:///tmp/dir/"},
    {PathStyle::Posix, "/tmp/a b#c?d%41.html", "file:///tmp/a%20b%23c%3Fd%2541.html"},
    {PathStyle::Posix, "/tmp/\xD0\xB4\xD0\xBE\xD0\xBC.html", "file:///tmp/%D0%B4%D0%BE%D0%BC.html"},
    {PathStyle::Posix, "/tmp/back\\slash|pipe", "file:///tmp/back%5Cslash%7Cpipe"},
    {PathStyle::Posix, "/C:/x", "file:///C:/x"},
    {PathStyle::Windows, "C:\\pages\\a.html", "file:///C:/pages/a.html"},
    {PathStyle::Windows, "C:\\", "file:///C:/"},
    {PathStyle::Windows, "d:\\My Pages\\\xC3\xA9t\xC3\xA9.html",
     "file:///d:/My%20Pages/%C3%A9t%C3%A9.html"},
    {PathStyle::Windows, "C:\\a\\100%.html", "file:///C:/a/100%25.html"},
};

TEST(FilePath, RoundTripsInBothStyles) {
    for (const auto& c : round_trips) {
        // A "%" in a file name has to become "%25": "d%41" is written as "d%2541" and comes back
        // unchanged, while a bare "%41" would come back as "A". A backslash is an ordinary
        // character in Posix style and becomes "%5C", but in Windows style it separates folders
        // and becomes "/".
        const auto url = file_path_to_url(c.path, c.style);
        ASSERT_TRUE(url) << c.path;
        EXPECT_EQ(url->href(), c.href) << c.path;
        // The way back starts from the expected text and not from the URL just built, so each
        // direction is checked by itself.
        const auto parsed = parse(c.href);
        ASSERT_TRUE(parsed) << c.href;
        const auto path = file_url_to_path(*parsed, c.style);
        ASSERT_TRUE(path) << c.href << ": " << message(path.error());
        EXPECT_EQ(*path, c.path) << c.href;
    }
}

TEST(FilePath, UrlToPathAcceptsVariantsOfTheSamePath) {
    // These work in one direction only, because several URLs lead to the same path. The query and
    // fragment are dropped, "%41" is decoded to "A", "C|" is read as "C:", and a bare drive gets
    // its root backslash.
    const PathCase cases[] = {
        {PathStyle::Posix, "/tmp/a", "file://localhost/tmp/a"},
        {PathStyle::Posix, "/tmp/a", "FILE:/tmp/a"},
        {PathStyle::Posix, "/tmp/a", "file:///tmp/a?query#fragment"},
        {PathStyle::Posix, "/tmp/A", "file:///tmp/%41"},
        {PathStyle::Windows, "C:\\pages\\a.html", "file:///C|/pages/a.html"},
        {PathStyle::Windows, "C:\\pages\\a.html", "file://localhost/C:/pages/a.html"},
        {PathStyle::Windows, "C:\\pages\\a.html", "file:C:\\pages\\a.html"},
        {PathStyle::Windows, "C:\\", "file:///C:"},
    };
    for (const auto& c : cases) {
        const auto url = parse(c.href);
        ASSERT_TRUE(url) << c.href;
        const auto path = file_url_to_path(*url, c.style);
        ASSERT_TRUE(path) << c.href;
        EXPECT_EQ(*path, c.path) << c.href;
    }
}

TEST(FilePath, PathToUrlAcceptsWindowsVariants) {
    // The second path is \\?\C:\pages\a.html once the C++ escapes are read; its prefix must not
    // show up in the URL.
    for (const char* path : {"C:/pages/a.html", "\\\\?\\C:\\pages\\a.html"}) {
        const auto url = file_path_to_url(path, PathStyle::Windows);
        ASSERT_TRUE(url) << path;
        EXPECT_EQ(url->href(), "file:///C:/pages/a.html") << path;
    }
}

TEST(FilePath, UrlToPathRefusals) {
    const struct {
        PathStyle style;
        const char* href;
        Error error;
    } cases[] = {
        {PathStyle::Posix, "https://example.com/a", Error::NotFileUrl},
        {PathStyle::Posix, "file://server/share/a", Error::RemoteFileHost},
        {PathStyle::Windows, "file://server/share/a", Error::RemoteFileHost},
        {PathStyle::Posix, "file:///tmp/a%2Fb", Error::InvalidFilePath},
        {PathStyle::Posix, "file:///tmp/a%00b", Error::InvalidFilePath},
        {PathStyle::Windows, "file:///tmp/a", Error::InvalidFilePath},
        {PathStyle::Windows, "file:///C:/a%5Cb", Error::InvalidFilePath},
        {PathStyle::Windows, "file:///C:/a%2Fb", Error::InvalidFilePath},
        {PathStyle::Windows, "file:///C:/a%3Ab", Error::InvalidFilePath},
    };
    for (const auto& c : cases) {
        const auto url = parse(c.href);
        ASSERT_TRUE(url) << c.href;
        const auto path = file_url_to_path(*url, c.style);
        ASSERT_FALSE(path) << c.href << " gave " << *path;
        EXPECT_EQ(path.error(), c.error) << c.href;
    }
}

TEST(FilePath, PathToUrlRefusals) {
    const struct {
        PathStyle style;
        // The zero-byte case needs a std::string with an explicit length of 8. As a plain literal
        // it would end at "/tmp/a", a valid path.
        std::string path;
    } cases[] = {
        {PathStyle::Posix, "relative/a.html"},
        {PathStyle::Posix, ""},
        {PathStyle::Posix, std::string("/tmp/a\0b", 8)},
        {PathStyle::Windows, "pages\\a.html"},
        {PathStyle::Windows, "\\\\server\\share\\a.html"},
        {PathStyle::Windows, "\\pages\\a.html"},
        {PathStyle::Windows, "C:pages"},
    };
    // The Windows paths here do not fix one local file by themselves: "\pages\a.html" depends on
    // the current drive, "C:pages" on the current folder of drive C, and "\\server\share" names
    // another machine.
    for (const auto& c : cases) {
        const auto url = file_path_to_url(c.path, c.style);
        EXPECT_FALSE(url) << c.path << " gave " << url->href();
        // EXPECT_FALSE does not end the test, so error() is read only when there is one, and the
        // loop goes on to the remaining paths.
        if (!url) {
            EXPECT_EQ(url.error(), Error::InvalidFilePath);
        }
    }
}

}  // namespace
}  // namespace tavnor::url
