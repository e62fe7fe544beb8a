// Local documents and file addresses: the size limit, file kinds, UTF-8, and which
// texts count as file addresses at all.
#include "app/navigate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/document_file.h"
#include "app/first_page.h"
#include "app/page.h"

namespace tavnor::app {
namespace {

namespace fs = std::filesystem;

class LocalFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavnor-nav-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes) {
        fs::path path = dir_ / name;
        // Binary mode keeps the bytes exact. The temporary stream closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir_;
};

TEST_F(LocalFiles, DocumentChecksKindSizeAndEncoding) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string error;  // empty: the text comes back unchanged
    };
    // Exactly at the limit must load; one more byte must not.
    const std::string exact(max_document_bytes, 'a');
    const std::vector<Case> cases = {
        {"exact.html", exact, ""},
        {"over.html", exact + "a", document_too_large},
        {"latin1.html", "caf\xe9", "invalid UTF-8 at byte 3"},
        {"surrogate.html", "x\xed\xa0\x80", "invalid UTF-8 at byte 1"},
        {"cut.html", "ok \xe2\x82", "invalid UTF-8 at byte 3"},
        {"empty.html", "", ""},
    };
    // Error offsets count from 0 and name the first byte of the bad sequence: "caf" fills 0 to 2,
    // so E9 is at 3, and the cut sequence after "ok " also starts at 3.
    for (const auto& c : cases) {
        auto text = document(write(c.name, c.bytes));
        if (c.error.empty()) {
            ASSERT_TRUE(text.has_value()) << c.name << ": " << text.error().text();
            // Comparing sizes keeps a failure from printing megabytes of text.
            EXPECT_EQ(text->size(), c.bytes.size()) << c.name;
        } else {
            ASSERT_FALSE(text.has_value()) << c.name;
            EXPECT_EQ(text.error().text(), c.error) << c.name;
        }
    }
    // A directory and an absent file give the same message.
    EXPECT_EQ(document(dir_).error().text(), not_regular_file);
    EXPECT_EQ(document(dir_ / "absent.html").error().text(), not_regular_file);
}

TEST_F(LocalFiles, FileAddressesAreRecognisedOnTheRawText) {
    auto path = write("a.html", "<title> Local  page </title><p>hi</p>");
    auto address = address_for_argument(path.string());
    ASSERT_TRUE(address.has_value());
    EXPECT_TRUE(address->starts_with("file:///"));

    auto loaded = navigate_and_wait(*address);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(loaded->address, *address);
    EXPECT_EQ(loaded->page->title(), "Local page");

    // With a leading space it is a typed address whose scheme is not http(s).
    EXPECT_EQ(navigate_and_wait(" " + *address).error(), http_only);
    EXPECT_EQ(navigate_and_wait("file:///" + (dir_ / "nope.html").relative_path().string()).error(),
              not_regular_file);
    EXPECT_EQ(navigate_and_wait("file://remote.example/a.html").error(), http_only);
}

TEST_F(LocalFiles, PageArgumentsBecomeAddresses) {
    // Lower-case http and https arguments pass through unchanged, while a file argument must exist
    // to become an address.
    EXPECT_EQ(*address_for_argument("https://example.test/a"), "https://example.test/a");
    EXPECT_EQ(*address_for_argument("http://example.test/"), "http://example.test/");
    // Case matters: this is a relative file path, and no such file exists.
    auto upper = address_for_argument("HTTPS://example.test/");
    ASSERT_FALSE(upper.has_value());
    EXPECT_EQ(upper.error().debug(), "Os { code: 2, message: \"No such file or directory\" }");

    auto spaced = write("with space.html", "<p>x</p>");
    EXPECT_TRUE(address_for_argument(spaced.string())->ends_with("/with%20space.html"));
}

}  // namespace
}  // namespace tavnor::app
