// A page's scripts through Page: they run at load, elements that gained listeners
// (and only those) become click targets, and a click on one changes the document
// and asks for a new frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/block_on.h"
#include "app/page.h"
#include "html/tree_dump.h"
#include "url/file_path.h"

namespace tavnor::app {
namespace {

const render::Renderer& renderer() {
    static auto instance = render::Renderer::standard();
    return *instance;
}

TEST(PageScripts, ListenersMakeTargetsAndClicksChangeTheDocument) {
    auto page = *block_on(
        Page::load("file:///tmp/page.html",
                   "<body style='margin:0'><div id=a style='height:20px'></div>"
                   "<div id=b style='height:20px'></div><div id=c style='height:20px'></div>"
                   "<script>let a = document.getElementById('a'); let n = 0;"
                   "a.addEventListener('click', () => { n++; a.textContent = 'clicked ' + n; });"
                   "document.getElementById('c').onclick = function () {};"
                   "document.getElementById('c').onclick = 5;</script>"));
    ASSERT_TRUE(page.has_value());
    auto view = (*page)->frame(renderer(), 400, 200, 0);
    ASSERT_TRUE(view.has_value());
    ASSERT_EQ(view->targets.size(), 1u) << "only the element with a listener is a target";
    const dom::NodeId a = view->targets[0].node;
    EXPECT_EQ(view->targets[0].rect.y, 0);

    EXPECT_TRUE((*page)->click(a));
    EXPECT_TRUE((*page)->click(a));
    const std::string tree = html::dump_tree((*page)->document());
    EXPECT_NE(tree.find("\"clicked 2\""), std::string::npos) << tree;
    EXPECT_FALSE((*page)->click((*page)->document().root())) << "no handler on the document";
}

TEST(PageScripts, CollectionKeepsTheScriptLimits) {
    // 33 scripts where a module takes one of the 32 places, and one over 512 KiB.
    std::string html = "<body class=''><script type=module>1</script>";
    html +=
        "<script>document.body.className += 'big';" + std::string(512 * 1024, ' ') + "</script>";
    for (int i = 0; i < 32; ++i)
        html += "<script>document.body.className += '" + std::to_string(i) + " ';</script>";
    auto page = *block_on(Page::load("file:///tmp/limits.html", html));
    ASSERT_TRUE(page.has_value());
    const std::string tree = html::dump_tree((*page)->document());
    std::string expected = "class=\"";
    for (int i = 0; i < 31; ++i) expected += std::to_string(i) + " ";
    // The module took one of the 32 places and the script over 512 KiB none.
    EXPECT_NE(tree.find(expected + "\""), std::string::npos) << tree.substr(0, 300);
}

TEST(PageScripts, LocalPagesRunScriptsFromTheirDirectoryOnly) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("tavnor-local-scripts-" + std::to_string(::getpid()));
    fs::create_directories(root / "page" / "js");
    std::ofstream(root / "page" / "js" / "below.js") << "document.body.className += 'below ';";
    std::ofstream(root / "outside.js") << "document.body.className += 'parent ';";
    fs::create_symlink(root / "outside.js", root / "page" / "link.js");
    std::ofstream(root / "page" / "big.js") << std::string(512 * 1024 + 1, ';');
    std::ofstream(root / "page" / "latin1.js") << "document.body.className += '\xe9';";
    const std::string html =
        "<body class=''><script>document.body.className += 'inline ';</script>"
        "<script src='js/below.js'></script><script src='../outside.js'></script><script "
        "src='link.js'></script>"
        "<script src='big.js'></script><script src='latin1.js'></script><script "
        "src='missing.js'></script>"
        "<script src='js/below.js' type=module></script><script src='js/below.js' "
        "integrity='sha384-x'></script>"
        "<script>document.body.className += 'last';</script>";
    std::ofstream(root / "page" / "index.html") << html;
    auto page = *block_on(
        Page::load(url::file_path_to_url((root / "page" / "index.html").string())->href(), html));
    ASSERT_TRUE(page.has_value());
    const std::string tree = html::dump_tree((*page)->document());
    // The module script runs too, after every classic one.
    EXPECT_NE(tree.find("class=\"inline below lastbelow \""), std::string::npos)
        << tree.substr(0, 200);
    fs::remove_all(root);
}

}  // namespace
}  // namespace tavnor::app
