// The SVG library opened at run time: the installed one gives every function the SVG
// path calls, and a missing library, or one without them, is a message naming it.
#include "app/resources/picture_svg_library.h"

#include <gtest/gtest.h>

#include <string>

namespace tavnor::app::resources::formats {
namespace {

TEST(SvgLibrary, TheInstalledLibraryGivesEveryFunction) {
    auto loaded = load_svg_library(svg_library_file());
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
#define TAVNOR_SVG_PRESENT(name) EXPECT_NE(loaded->functions.name, nullptr) << #name;
    TAVNOR_SVG_FUNCTIONS(TAVNOR_SVG_PRESENT)
#undef TAVNOR_SVG_PRESENT
    auto shared = svg_functions();
    ASSERT_TRUE(shared.has_value()) << shared.error();
    EXPECT_EQ(svg_functions().value(), *shared) << "loaded once for the process";
}

TEST(SvgLibrary, AFailedLoadIsAMessageNamingWhatIsMissing) {
    struct Case {
        const char* file;
        std::string says;
    };
    const Case cases[] = {
        {"libtavnor-no-such-svg.so.9", "cannot load the SVG library: libtavnor-no-such-svg.so.9"},
#ifndef _WIN32
        // A library that loads but is not librsvg.
        {"libz.so.1", "the SVG library libz.so.1 has no rsvg_handle_new_from_stream_sync"},
#endif
    };
    for (const Case& c : cases) {
        auto loaded = load_svg_library(c.file);
        ASSERT_FALSE(loaded.has_value()) << c.file;
        EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
    }
}

}  // namespace
}  // namespace tavnor::app::resources::formats
