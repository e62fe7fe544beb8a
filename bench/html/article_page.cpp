/*
 * Generates an article page as one string of HTML, with all choices drawn from a generator that
 * starts from a fixed state. article_page() writes a fixed head, appends numbered sections while
 * they fit the requested size, and closes with a fixed tail. A section is built from paragraphs,
 * lists, tables, figures and asides, most of whose text comes from sentence(), which mixes plain
 * words with links, inline tags and entities. The helpers append to one string and share one
 * Random, so the order of the calls determines the page.
 */
#include "article_page.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tavnor::bench {
namespace {

constexpr std::array<std::string_view, 24> words = {
    "the",      "browser", "renders", "documents", "quickly",  "while",   "network",  "requests",
    "complete", "layout",  "engine",  "measures",  "text",     "across",  "several",  "columns",
    "readers",  "notice",  "caching", "improves",  "response", "latency", "markedly", "today"};

// A small linear congruential generator: the page is the same on every run.
struct Random {
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    std::uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits, as the low bits of such a generator repeat after short periods
        // and the callers take small remainders.
        return static_cast<std::uint32_t>(state >> 33);
    }
    std::string_view word() { return words[next() % words.size()]; }
};

// Writes 8 to 17 words, separated by spaces, and a closing ". ".
void sentence(std::string& out, Random& random) {
    int count = 8 + static_cast<int>(random.next() % 10);
    for (int i = 0; i < count; ++i) {
        if (i) out += ' ';
        // Seven of the 23 values give markup or an entity, so roughly 30 % of the words are more
        // than plain text for the parser.
        switch (random.next() % 23) {
            case 0:
                out += "<a href=\"https://example.org/articles/";
                out += random.word();
                out += "?ref=front&amp;page=2\">";
                out += random.word();
                out += "</a>";
                break;
            case 1:
                out += "<em>";
                out += random.word();
                out += "</em>";
                break;
            case 2:
                out += "<strong>";
                out += random.word();
                out += "</strong>";
                break;
            case 3:
                out += random.word();
                out += "&nbsp;&mdash;";
                break;
            case 4:
                out += "&ldquo;";
                out += random.word();
                out += "&rdquo;";
                break;
            case 5:
                out += random.word();
                out += "&#8217;s";
                break;
            case 6:
                out += "<code>";
                out += random.word();
                out += "()</code>";
                break;
            default:
                out += random.word();
        }
    }
    out += ". ";
}

void paragraph(std::string& out, Random& random) {
    out += "<p>";
    int sentences = 2 + static_cast<int>(random.next() % 4);
    for (int i = 0; i < sentences; ++i) sentence(out, random);
    out += "</p>\n";
}

void list(std::string& out, Random& random) {
    // Drawn once and kept, so that the closing tag matches the opening one.
    const bool ordered = random.next() % 2 == 0;
    out += ordered ? "<ol>\n" : "<ul class=\"points\">\n";
    int items = 3 + static_cast<int>(random.next() % 5);
    for (int i = 0; i < items; ++i) {
        out += "  <li>";
        sentence(out, random);
        out += "</li>\n";
    }
    out += ordered ? "</ol>\n" : "</ul>\n";
}

void table(std::string& out, Random& random) {
    out +=
        "<table "
        "class=\"data\">\n<thead><tr><th>Name</th><th>Value</th><th>Change</th></tr></"
        "thead>\n<tbody>\n";
    int rows = 4 + static_cast<int>(random.next() % 6);
    for (int i = 0; i < rows; ++i) {
        out += "<tr><td>";
        out += random.word();
        out += "</td><td>" + std::to_string(random.next() % 10000) + "</td><td>";
        out += random.next() % 2 ? "&plus;" : "&minus;";
        out += std::to_string(random.next() % 100) + "&percnt;</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
}

void figure(std::string& out, Random& random) {
    out += "<figure><img src=\"/images/";
    out += random.word();
    out += ".jpg\" alt=\"";
    out += random.word();
    out += "\" width=\"640\" height=\"360\"><figcaption>";
    sentence(out, random);
    out += "</figcaption></figure>\n";
}

// The number goes into the id, which keeps the ids of a page distinct.
void section(std::string& out, Random& random, int number) {
    out += "<section id=\"s" + std::to_string(number) + "\">\n<h2>";
    out += random.word();
    out += " &amp; ";
    out += random.word();
    out += "</h2>\n";
    int blocks = 4 + static_cast<int>(random.next() % 6);
    for (int i = 0; i < blocks; ++i) {
        // Four of the eight values lead to a paragraph, so about half of the 4 to 9 blocks are
        // paragraphs and each other kind is about an eighth.
        switch (random.next() % 8) {
            case 0:
                list(out, random);
                break;
            case 1:
                table(out, random);
                break;
            case 2:
                figure(out, random);
                break;
            case 3:
                out += "<!-- advertisement slot -->\n<div class=\"aside\"><p>";
                sentence(out, random);
                out += "</p></div>\n";
                break;
            default:
                paragraph(out, random);
        }
    }
    out += "</section>\n";
}

}  // namespace

std::string article_page(std::size_t bytes) {
    // The script contains a bare `<` and `&&`, which a parser has to read as script text and not
    // as a tag or an entity.
    static constexpr std::string_view head =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Weekly notes &ndash; the archive</title>\n"
        "<link rel=\"stylesheet\" href=\"/style.css\">\n"
        "<style>body { margin: 0 auto; max-width: 40em } .aside { color: #555 }</style>\n"
        "<script>window.analytics = { queue: [] }; if (a < b && c > d) { run(); }</script>\n"
        "</head>\n<body>\n<header><nav><a href=\"/\">Home</a> | <a "
        "href=\"/about\">About</a></nav></header>\n"
        "<main>\n<article>\n<h1>The archive</h1>\n";
    static constexpr std::string_view tail =
        "</article>\n</main>\n<footer><p>&copy; 2026</p></footer>\n</body>\n</html>\n";
    std::string out(head);
    // Starts afresh on each call, so a smaller page has the same leading sections as a larger one.
    Random random;
    std::string block;
    // Ends only through the break. Each section is built in `block` first and dropped whole if it
    // does not fit, so no element is cut off in the middle. With room for 2,000 more bytes, for
    // example, a section of 3,000 ends the loop.
    for (int number = 0;; ++number) {
        block.clear();
        section(block, random, number);
        // The tail is counted in before it is written, so that it still fits after the last
        // accepted section.
        if (out.size() + block.size() + tail.size() > bytes) break;
        out += block;
    }
    out += tail;
    return out;
}

}  // namespace tavnor::bench
