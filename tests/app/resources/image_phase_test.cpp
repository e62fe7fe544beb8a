// The image phase over real documents: addresses, one decode per address shared by its
// elements, the page's pixel budget, the files beside a local page, and a loaded page
// whose pictures are drawn and clickable inside links.
#include "app/resources/image_phase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/block_on.h"
#include "app/page.h"
#include "app/resources/picture_files.h"
#include "html/options.h"
#include "html/parser.h"
#include "support/picture_fixtures.h"
#include "url/file_path.h"

namespace tavnor::app {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// A parsed page together with an index of its elements by id attribute, so that a test can name an
// element in its markup and look up the node that the image map is keyed by.
struct Loaded {
    dom::Document document;
    std::map<std::string, dom::NodeId> by_id;
};

// Walks the tree from the root in preorder and indexes the nodes that carry an id; when two share
// one, the later in document order wins. The tests read by_id with operator[], which yields a
// default NodeId for an id that is not in the markup, so the names must match.
Loaded parse(const std::string& html) {
    auto parsed = html::parse(html, html::page_options);
    EXPECT_TRUE(parsed);
    Loaded loaded{std::move(parsed->document), {}};
    const auto nodes = loaded.document.preorder(loaded.document.root());
    for (dom::NodeId node : *nodes) {
        if (const std::string* id = loaded.document.attribute(node, "id")) loaded.by_id[*id] = node;
    }
    return loaded;
}

// Bytes by absolute address, counting the requests.
struct Store {
    std::map<std::string, Bytes> files;
    // Counted before the lookup, so an address that has no bytes is counted too.
    std::map<std::string, int> asked;
    // The reader captures this store by pointer and hands out spans into files, so the store must
    // outlive it and files must stay unchanged while a span is in use.
    resources::PictureBytes reader() {
        return [this](const url::Url& address) -> std::optional<std::span<const std::uint8_t>> {
            ++asked[address.href()];
            auto found = files.find(address.href());
            if (found == files.end()) return std::nullopt;
            return found->second;
        };
    }
};

// Relative addresses resolve against the folder of this page: a.png becomes /dir/a.png and
// ../b.png becomes /b.png. The keys of Store::files must be spelled in that resolved, absolute
// form.
const url::Url base = *url::parse("https://example.test/dir/page.html");

// The pictures are 1, 2 and 3 pixels wide, so the width found tells which address was used: src
// before data-src, data-src before srcset, and the first candidate of a srcset in spite of its
// leading spaces.
TEST(ImagePhase, AddressesComeFromSrcDataSrcAndSrcset) {
    Store store;
    store.files["https://example.test/dir/a.png"] = testing::solid_png(1, 1, {255, 0, 0, 255});
    store.files["https://example.test/b.png"] = testing::solid_png(2, 1, {0, 255, 0, 255});
    store.files["https://example.test/dir/c.png"] = testing::solid_png(3, 1, {0, 0, 255, 255});
    Loaded page = parse(
        "<img id=src src=a.png data-src=../b.png><img id=data data-src=../b.png srcset=c.png>"
        "<img id=set srcset='  c.png 1x, a.png 2x'><img id=blank srcset='  '><img id=none>"
        "<img id=missing src=gone.png><div id=div src=a.png></div>");
    const layout::ImageMap images = resources::image_phase(page.document, base, store.reader());
    EXPECT_EQ(images.size(), 3u);
    EXPECT_EQ(images.at(page.by_id["src"])->width, 1u);
    EXPECT_EQ(images.at(page.by_id["data"])->width, 2u);
    EXPECT_EQ(images.at(page.by_id["set"])->width, 3u);
    EXPECT_FALSE(images.contains(page.by_id["missing"]));
    EXPECT_FALSE(images.contains(page.by_id["div"]));
    // The keys are distinct addresses. The blank srcset and the img without attributes add none,
    // while gone.png is asked for and still gets no entry.
    EXPECT_EQ(store.asked.size(), 4u);  // a, b, c and gone
}

TEST(ImagePhase, OneDecodePerAddressSharedByItsElements) {
    Store store;
    store.files["https://example.test/dir/a.png"] = testing::solid_png(3000, 3000, {1, 1, 1, 255});
    store.files["https://example.test/dir/b.png"] = testing::solid_png(3000, 3000, {2, 2, 2, 255});
    // The second a.png is the same picture and costs nothing more; b.png would take
    // the page past its 12,582,912 pixels (9,000,000 each).
    Loaded page = parse("<img id=one src=a.png><img id=two src='./a.png'><img id=three src=b.png>");
    const layout::ImageMap images = resources::image_phase(page.document, base, store.reader());
    ASSERT_TRUE(images.contains(page.by_id["one"]));
    ASSERT_TRUE(images.contains(page.by_id["two"]));
    // Comparing the raw pointers proves one shared pixmap, where comparing pixels would also
    // accept two equal copies. './a.png' resolves to the same address as 'a.png'.
    EXPECT_EQ(images.at(page.by_id["one"]).get(), images.at(page.by_id["two"]).get());
    EXPECT_FALSE(images.contains(page.by_id["three"]));
    EXPECT_EQ(store.asked["https://example.test/dir/a.png"], 1);
}

// A refused picture takes nothing from the budget and does not end the walk, so a smaller one
// further down the document can still be decoded.
TEST(ImagePhase, TheBudgetShrinksWithEachDecodeInDocumentOrder) {
    Store store;
    for (const char* name : {"a", "b", "c", "d"}) {
        store.files[std::string("https://example.test/dir/") + name + ".png"] =
            testing::solid_png(2000, 2000, {9, 9, 9, 255});
    }
    store.files["https://example.test/dir/small.png"] =
        testing::solid_png(700, 800, {9, 9, 9, 255});
    store.files["https://example.test/dir/fits.png"] =
        testing::solid_png(500, 1000, {9, 9, 9, 255});
    Loaded page = parse(
        "<p><img id=a src=a.png></p><img id=b src=b.png><img id=c src=c.png><img id=d src=d.png>"
        "<img id=small src=small.png><img id=fits src=fits.png>");
    const layout::ImageMap images = resources::image_phase(page.document, base, store.reader());
    // Three of 4,000,000 pixels leave 582,912: d does not fit, small (560,000) does,
    // and then fits (500,000) does not.
    EXPECT_TRUE(images.contains(page.by_id["a"]));
    EXPECT_TRUE(images.contains(page.by_id["b"]));
    EXPECT_TRUE(images.contains(page.by_id["c"]));
    EXPECT_FALSE(images.contains(page.by_id["d"]));
    EXPECT_TRUE(images.contains(page.by_id["small"]));
    EXPECT_FALSE(images.contains(page.by_id["fits"])) << "22,912 pixels were left";
}

// Builds a page's folder under the temporary directory, with two good pictures and several entries
// that must not be read. The process id in the name keeps test processes that run side by side
// apart.
class PicturesBeside : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tavnor-beside-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "site" / "img");
        // A directory with a picture's name: it exists inside the page's folder but has no bytes
        // to give.
        fs::create_directories(root_ / "site" / "folder.png");
        write(root_ / "site" / "a.png", testing::solid_png(4, 2, {0, 0, 255, 255}));
        write(root_ / "site" / "img" / "b.png", testing::solid_png(2, 2, {0, 255, 0, 255}));
        write(root_ / "outside.png", testing::solid_png(2, 2, {255, 0, 0, 255}));
        // The link's own path lies inside the page's folder and its target does not, so a check of
        // the path's text alone would let it through.
        fs::create_symlink(root_ / "outside.png", root_ / "site" / "link.png");
        Bytes big = testing::solid_png(1, 1, {0, 0, 0, 255});
        // A whole PNG followed by zero bytes, up to one byte more than the limit for picture
        // files.
        big.resize(resources::max_picture_file_bytes + 1);
        write(root_ / "site" / "big.png", big);
    }
    void TearDown() override { fs::remove_all(root_); }
    // The temporary stream is closed at the end of the statement, so the bytes are written out
    // before a later step reads the file.
    static void write(const fs::path& path, const Bytes& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The page.html named here is not written to disk: the address serves to fix the folder, and
    // the tests pass the markup as a string.
    url::Url page_url() const {
        return *url::file_path_to_url((root_ / "site" / "page.html").string());
    }
    fs::path root_;
};

// The file outside.png is a sound picture, so its absence by three routes (a path with .., a
// symbolic link and an absolute file address) comes from where it lies and not from a failed
// decode.
TEST_F(PicturesBeside, ReadsOnlyFilesInsideThePagesFolder) {
    Loaded page = parse(
        "<img id=a src=a.png><img id=b src=img/b.png><img id=up src=../outside.png>"
        "<img id=link src=link.png><img id=dir src=folder.png><img id=big src=big.png>"
        "<img id=web src='https://example.test/a.png'><img id=abs>");
    const std::string outside = url::file_path_to_url((root_ / "outside.png").string())->href();
    // The absolute address contains the temporary folder's path, which is known at run time, so it
    // is set on the node after parsing.
    ASSERT_TRUE(page.document.set_attribute(page.by_id["abs"], "src", outside));
    const url::Url address = page_url();
    const layout::ImageMap images =
        resources::image_phase(page.document, address, resources::pictures_beside(address));
    EXPECT_EQ(images.size(), 2u);
    EXPECT_TRUE(images.contains(page.by_id["a"]));
    EXPECT_TRUE(images.contains(page.by_id["b"]));
    // A page that is not a file reads nothing at all.
    const layout::ImageMap none =
        resources::image_phase(page.document, base, resources::pictures_beside(base));
    EXPECT_TRUE(none.empty());
}

TEST_F(PicturesBeside, HostilePicturesGiveNoEntryAndTheAltTextShows) {
    const fs::path site = root_ / "site";
    write(site / "lie.png",
          testing::with_png_size(testing::solid_png(2, 2, {1, 1, 1, 255}), 65535, 65535));
    write(site / "zero.gif", testing::gif(0, 0, 1, 1, 1, 1));
    write(site / "huge.gif", testing::gif(65535, 65535, 1000, 1, 1, 1));
    std::string deep = "<svg xmlns='http://www.w3.org/2000/svg' width='5' height='5'>";
    for (int i = 0; i < 5000; ++i) deep += "<g>";
    std::ofstream(site / "deep.svg") << deep;
    std::ofstream(site / "laughs.svg")
        << "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b "
           "'&a;&a;&a;&a;&a;&a;&a;&a;'>"
           "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;'>]><svg "
           "xmlns='http://www.w3.org/2000/svg'><desc>&c;&c;</desc></svg>";
    std::string html = "<body style='margin:0'>";
    for (const char* name : {"lie.png", "zero.gif", "huge.gif", "deep.svg", "laughs.svg"}) {
        html += std::string("<p><img src='") + name + "' alt='refused " + name + "'></p>";
    }
    // The markup comes from the string, but the page's own file address is what lets the load look
    // for the pictures beside it.
    auto page = *block_on(Page::load(page_url().href(), html));
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE((*page)->images().empty());
    static auto renderer = render::Renderer::standard();
    ASSERT_TRUE(renderer);
    auto view = (*page)->frame(*renderer, 400, 400, 0);
    ASSERT_TRUE(view.has_value());
    // Each alternative text is painted: dark text pixels on its line.
    int lines_with_ink = 0;
    // Counts rows of pixels, not lines of text: a row scores once, at its first dark and mostly
    // opaque pixel in the left 200 columns, and the break then moves on to the next row.
    for (std::uint32_t y = 0; y < 400; ++y) {
        for (std::uint32_t x = 0; x < 200; ++x) {
            if (view->frame.pixel(x, y)[3] > 128 && view->frame.pixel(x, y)[0] < 100) {
                ++lines_with_ink;
                break;
            }
        }
    }
    // More than 40 rows in total, which is an average of over 8 inked rows for each of the five
    // paragraphs.
    EXPECT_GT(lines_with_ink, 5 * 8);
}

// The picture a.png is 4 x 2, so width=40 without a height gives 40 x 20 by its proportions, and
// the link's target is that same rectangle. The missing picture leaves no entry in images().
TEST_F(PicturesBeside, ALoadedPageDrawsItsPicturesAndLinksAroundThemAreTargets) {
    const std::string html =
        "<body style='margin:0'><a href='next.html'><img src=a.png width=40></a>"
        "<img src=missing.png alt='gone'>";
    auto page = *block_on(Page::load(page_url().href(), html));
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ((*page)->images().size(), 1u);
    static auto renderer = render::Renderer::standard();
    ASSERT_TRUE(renderer);
    auto view = (*page)->frame(*renderer, 400, 100, 0);
    ASSERT_TRUE(view.has_value());
    ASSERT_EQ(view->targets.size(), 1u);
    // The target keeps the href as it was written, not resolved against the page's address.
    EXPECT_EQ(view->targets[0].href, std::optional<std::string>("next.html"));
    EXPECT_FLOAT_EQ(view->targets[0].rect.width, 40);
    EXPECT_FLOAT_EQ(view->targets[0].rect.height, 20);
    // With no body margin the picture starts at the corner, so this is the middle of its 40 x 20
    // area, away from edges that scaling could blend.
    const std::uint8_t* blue = view->frame.pixel(20, 10);
    EXPECT_EQ((std::array<int, 4>{blue[0], blue[1], blue[2], blue[3]}),
              (std::array<int, 4>{0, 0, 255, 255}));
}

}  // namespace
}  // namespace tavnor::app
