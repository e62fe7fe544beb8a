// A page's scripts through Page: they run at load, elements that gained listeners
// (and only those) become click targets, and a click on one changes the document
// and asks for a new frame.
#include <gtest/gtest.h>

#include "app/page.h"
#include "app/page_scripts.h"
#include "html/tree_dump.h"

namespace tavnor::app {
namespace {

const render::Renderer& renderer() {
    static auto instance = render::Renderer::standard();
    return *instance;
}

TEST(PageScripts, ListenersMakeTargetsAndClicksChangeTheDocument) {
    auto page = Page::load("file:///tmp/page.html",
                           "<body style='margin:0'><div id=a style='height:20px'></div>"
                           "<div id=b style='height:20px'></div><div id=c style='height:20px'></div>"
                           "<script>let a = document.getElementById('a'); let n = 0;"
                           "a.addEventListener('click', () => { n++; a.textContent = 'clicked ' + n; });"
                           "document.getElementById('c').onclick = function () {};"
                           "document.getElementById('c').onclick = 5;</script>");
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
    ScriptList list;
    EXPECT_FALSE(list.add(std::string(max_classic_script_bytes + 1, ';'), "r"));
    EXPECT_TRUE(list.add(std::string(max_classic_script_bytes, ';'), "r"));
    for (std::size_t i = 1; i < max_page_scripts; ++i) EXPECT_TRUE(list.add(";", "r"));
    EXPECT_TRUE(list.full());
    EXPECT_FALSE(list.add(";", "r"));
    EXPECT_EQ(list.classic().size(), max_page_scripts);
}

}  // namespace
}  // namespace tavnor::app
