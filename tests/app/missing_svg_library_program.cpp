// `tavnor --render` with librsvg hidden (a private mount namespace puts an empty file in
// its place): the SVG pictures are not decoded and their alt text is drawn, exactly as
// for pictures that are not there, with one message naming the library; never a crash.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/picture_svg_library.h"
#include "render/frame.h"
#include "support/picture_fixtures.h"
#include "support/process.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;

// The file the loader opens for the SVG library, as it resolves the name.
std::string svg_library_path() {
    // Loading the library is the way to learn its real path, because the bind mount later needs a
    // file and not the bare name the loader searches for. An empty result means it could not be
    // loaded or located.
    void* handle = dlopen(app::resources::formats::svg_library_file(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return {};
    link_map* map = nullptr;
    std::string path;
    // The name is copied into the string before dlclose, since the link map belongs to the loader
    // and may go away with the handle.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
    dlclose(handle);
    return path;
}

std::optional<render::Frame> rendered(const fs::path& out) {
    const auto frame = render::Frame::from_png(app::testing::read_file(out));
    if (!frame) return std::nullopt;
    return *frame;
}

TEST(MissingSvgLibrary, PicturesShowTheirAltTextAndTheLibraryIsNamedOnce) {
    const std::string library = svg_library_path();
    ASSERT_FALSE(library.empty()) << "the SVG library is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("tavnor-missing-svg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const char* svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='80' height='40'>"
        "<rect width='80' height='40' fill='#00ffff'/></svg>";
    std::ofstream(dir / "page.html")
        << "<body style='margin:0'><p><img src='a.svg' alt='first picture'></p>"
           "<p><img src='b.svg' alt='second picture'></p></body>";
    const std::map<std::string, std::string> env = {{"DISPLAY", ""},
                                                    {"APPDATA", (dir / "appdata").string()}};
    const auto render = [&](const fs::path& out, bool hide_library) {
        std::vector<std::string> args = {"--render", out.string(), (dir / "page.html").string()};
        if (!hide_library) return testing::run_process(TAVNOR_EXECUTABLE, args, env);
        // Exit status 97: the namespace was made but the bind mount was refused.
        std::vector<std::string> hidden = {"--mount"};
        // Without root, mounting needs a user namespace in which the caller is mapped to root. The
        // option goes in front so that it stays among unshare's own options, ahead of the command.
        if (::geteuid() != 0) hidden.insert(hidden.begin(), "--map-root-user");
        // After the script text, sh takes the first argument as $0, here the library path, and the
        // rest as "$@", here the program and its arguments. Because of exec the program replaces
        // the shell, so its own exit status is what comes back.
        hidden.insert(hidden.end(),
                      {"sh", "-c", "mount --bind /dev/null \"$0\" || exit 97; exec \"$@\"", library,
                       TAVNOR_EXECUTABLE});
        hidden.insert(hidden.end(), args.begin(), args.end());
        return testing::run_process("/usr/bin/unshare", hidden, env);
    };
    std::ofstream(dir / "a.svg") << svg;
    std::ofstream(dir / "b.svg") << svg;

    const auto drawn = render(dir / "drawn.png", false);
    ASSERT_EQ(drawn.exit_status, 0) << drawn.err;
    const auto hidden = render(dir / "hidden.png", true);
    // Either sign means the sandbox could not be set up, so the test is skipped. Any other failure
    // falls through to the assertion below and counts against the program.
    if (hidden.exit_status == 97 ||
        (hidden.exit_status != 0 && hidden.err.find("unshare") != std::string::npos)) {
        fs::remove_all(dir);
        GTEST_SKIP() << "no private mount namespace here: " << hidden.err;
    }
    ASSERT_EQ(hidden.exit_status, 0) << hidden.err;
    const std::string message = "tavnor: cannot load the SVG library: ";
    // The library's file name is searched from this position on, so it has to follow the message.
    // The search from `at + 1` then finds a second copy if two pictures each caused one.
    const std::size_t at = hidden.err.find(message);
    ASSERT_NE(at, std::string::npos) << hidden.err;
    EXPECT_NE(hidden.err.find(app::resources::formats::svg_library_file(), at), std::string::npos)
        << hidden.err;
    EXPECT_EQ(hidden.err.find(message, at + 1), std::string::npos)
        << "written once: " << hidden.err;

    // With the same page and the library available again, deleting the pictures gives the
    // reference for how missing ones look.
    fs::remove(dir / "a.svg");
    fs::remove(dir / "b.svg");
    const auto absent = render(dir / "absent.png", false);
    ASSERT_EQ(absent.exit_status, 0) << absent.err;

    const auto with_library = rendered(dir / "drawn.png");
    const auto without_library = rendered(dir / "hidden.png");
    const auto without_files = rendered(dir / "absent.png");
    ASSERT_TRUE(with_library && without_library && without_files);
    EXPECT_TRUE(without_library->pixels == without_files->pixels)
        << "without the library the page looks as without the pictures";
    // Guards the comparison above: if SVG pictures were never drawn at all, the three renderings
    // could be equal and prove nothing.
    EXPECT_FALSE(with_library->pixels == without_library->pixels) << "the pictures are drawn";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
