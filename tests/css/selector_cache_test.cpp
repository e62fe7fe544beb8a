// The selector cache against the plain parser: a list borrowed from the cache, cold
// or given back before, is exactly what parse_selector_list gives, and preparing
// sheets whose selectors come from the cache gives the same styles as preparing
// them with an empty cache, whatever else holds the lists at the time.
#include "css/reuse/selector_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/cascade/style_dump.h"
#include "css/reuse/prepared_cache.h"
#include "css/sheets/user_agent_sheet.h"
#include "html/parser.h"

namespace tavnor::css {
namespace {

const MediaEnv page_env{
    .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};

TEST(SelectorCache, BorrowedListsAreWhatTheParserGives) {
    forget_cached_selectors();
    const char* lists[] = {
        "p",
        ".a, div > .b",
        "li:nth-child(2n+1) a, :not(.x) ~ em",
        "a[href^='x' i]",
        "p",
        "p::after",
        "..bad",
        ":is(",
        "#i.c:where(.d, span)",
        ".a, div > .b",
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<std::pair<SelectorLoan, std::vector<Selector>>> lent;
        for (const char* text : lists) {
            SelectorLoan loan;
            auto borrowed = borrow_selector_list(text, loan);
            auto plain = parse_selector_list(text);
            ASSERT_EQ(borrowed.has_value(), plain.has_value()) << text << " round " << round;
            if (!plain) {
                EXPECT_EQ(borrowed.error(), plain.error()) << text;
                EXPECT_EQ(loan.entry, nullptr) << text;
                continue;
            }
            EXPECT_EQ(*borrowed, *plain) << text << " round " << round;
            lent.emplace_back(loan, std::move(*borrowed));
        }
        for (auto& [loan, selectors] : lent) give_back_selector_list(loan, std::move(selectors));
    }
    forget_cached_selectors();
}

TEST(SelectorCache, ListsGivenBackAfterTheCacheWasEmptiedAreDropped) {
    forget_cached_selectors();
    SelectorLoan loan;
    auto first = borrow_selector_list("section p", loan);
    ASSERT_TRUE(first.has_value());
    forget_cached_selectors();
    give_back_selector_list(loan, {});  // would be a wrong, empty list if it were kept
    SelectorLoan again;
    auto second = borrow_selector_list("section p", again);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, *parse_selector_list("section p"));
    forget_cached_selectors();
}

// A list too long for the whole cache is parsed every time and never kept.
TEST(SelectorCache, ListsBeyondTheBoundAreParsedEachTime) {
    forget_cached_selectors();
    std::string text = ".x0";
    for (std::size_t i = 1; text.size() <= max_cached_selector_bytes; ++i) {
        text += ", .x" + std::to_string(i);
    }
    for (int round = 0; round < 2; ++round) {
        SelectorLoan loan;
        auto borrowed = borrow_selector_list(text, loan);
        ASSERT_TRUE(borrowed.has_value());
        EXPECT_EQ(loan.entry, nullptr);
        EXPECT_EQ(borrowed->size(), parse_selector_list(text)->size());
        give_back_selector_list(loan, std::move(*borrowed));
    }
    forget_cached_selectors();
}

// Preparations of the same sheets in turn, side by side, moved and copied, with the
// cache empty or full: every one dumps the styles of the first. Each is built anew
// where the prepared cache would have given it the tables of one before.
TEST(SelectorCache, PreparationsFromTheCacheGiveTheSameStyles) {
    forget_prepared_tables();
    forget_cached_selectors();
    const char* sheet_text =
        ".a { color: red } .a { margin: 1px } div > .b, p { padding: 2px } .a { width: 3px }"
        " li:nth-child(2n+1) a { color: blue } :not(.a) > em { margin: 4px }"
        " #i.a:where(.b, span) { border-width: 1px } p { display: inline } .bad.. { x: y }";
    auto parsed = html::parse(
        "<!doctype html><body><div class=a><p class=b>1<em>x</em></p><p id=i class='a b'>2</p>"
        "</div><ul><li><a>3</a><li><a>4</a><li><a class=a>5</a></ul>",
        html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const dom::Document& document = parsed->document;
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    const Stylesheet author = *parse(sheet_text, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const std::string expected = dump_styles(Prepared(sheets, page_env), document, {});

    auto held = std::make_unique<Prepared>(sheets, page_env);  // holds every list's copies
    EXPECT_EQ(dump_styles(*held, document, {}), expected);
    forget_prepared_tables();
    Prepared beside(sheets, page_env);  // finds them all lent
    EXPECT_EQ(dump_styles(beside, document, {}), expected);
    Prepared moved(std::move(*held));
    held.reset();
    EXPECT_EQ(dump_styles(moved, document, {}), expected);
    std::optional<Prepared> copy(moved);
    EXPECT_EQ(dump_styles(*copy, document, {}), expected);
    copy.reset();
    for (int round = 0; round < 3; ++round) {
        forget_prepared_tables();
        EXPECT_EQ(dump_styles(Prepared(sheets, page_env), document, {}), expected) << round;
    }
    forget_prepared_tables();
    forget_cached_selectors();
    EXPECT_EQ(dump_styles(Prepared(sheets, page_env), document, {}), expected);

    // Made on a thread that has ended when it is destroyed here, and made here and
    // destroyed on another thread: neither gives back to a cache it did not borrow from.
    std::optional<Prepared> from_thread;
    std::thread([&] { from_thread.emplace(sheets, page_env); }).join();
    EXPECT_EQ(dump_styles(*from_thread, document, {}), expected);
    from_thread.reset();
    forget_prepared_tables();
    auto to_thread = std::make_unique<Prepared>(sheets, page_env);
    forget_prepared_tables();  // to_thread holds the only share of its tables
    std::thread([&] { to_thread.reset(); }).join();
    EXPECT_EQ(dump_styles(Prepared(sheets, page_env), document, {}), expected);
    forget_prepared_tables();
    forget_cached_selectors();
}

// What preparation derives from each selector alone comes from the cache after the
// first preparation of a text; it must be what deriving it anew gives, for lists
// taken from the cache, parsed again because every copy is lent, and parsed after
// the cache was emptied.
TEST(SelectorCache, FactsKeptWithTheSelectorsAreWhatDerivingThemGives) {
    forget_cached_selectors();
    const char* lists[] = {
        "p",
        "#i .c > p, .c ~ p",
        "article .c1 p, article .c2 p, article .c1 p",
        "li:nth-child(2n+1) a, :not(:hover) em, :root > body",
        "section#s.x.y div.z span a, ul li + li",
        "*, [href], :is(.a, .b) > :where(div) p",
    };
    for (int round = 0; round < 3; ++round) {
        for (const char* text : lists) {
            SelectorLoan loan;
            auto borrowed = borrow_selector_list(text, loan);
            ASSERT_TRUE(borrowed.has_value()) << text;
            SelectorLoan lent_out;  // every copy lent: parsed again, facts still kept
            auto again = borrow_selector_list(text, lent_out);
            for (const SelectorLoan* each : {&loan, &lent_out}) {
                const std::vector<SelectorFacts>* facts = cached_selector_facts(*each, *borrowed);
                ASSERT_NE(facts, nullptr) << text;
                ASSERT_EQ(facts->size(), borrowed->size()) << text;
                for (std::size_t i = 0; i < borrowed->size(); ++i) {
                    EXPECT_EQ((*facts)[i], facts_of((*parse_selector_list(text))[i]))
                        << text << " #" << i << " round " << round;
                }
            }
            give_back_selector_list(lent_out, std::move(*again));
            give_back_selector_list(loan, std::move(*borrowed));
        }
        if (round == 1) forget_cached_selectors();
    }
    SelectorLoan none;
    EXPECT_EQ(cached_selector_facts(none, *parse_selector_list("p")), nullptr);

    // And a whole preparation: its per-rule tables are the same from the cache as
    // with an empty one.
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    std::string author_text;
    for (const char* text : lists) author_text += std::string(text) + " { color: red }\n";
    const Stylesheet author = *parse(author_text, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    forget_prepared_tables();
    forget_cached_selectors();
    const Prepared fresh(sheets, page_env);
    auto same_tables = [&](const Prepared& p) {
        EXPECT_EQ(p.ancestor_requirements, fresh.ancestor_requirements);
        EXPECT_EQ(p.sibling_sensitive, fresh.sibling_sensitive);
        EXPECT_EQ(p.anchor_only, fresh.anchor_only);
        EXPECT_EQ(p.twins, fresh.twins);
        for (std::size_t r = 0; r < p.rules.size(); ++r) {
            const SelectorFacts of = facts_of(p.rules[r].selector);
            EXPECT_EQ(p.ancestor_requirements[r], of.ancestors) << r;
            EXPECT_EQ(p.sibling_sensitive[r], of.sibling_sensitive ? 1 : 0) << r;
            EXPECT_EQ(p.anchor_only[r], of.anchor_only ? 1 : 0) << r;
        }
    };
    forget_prepared_tables();
    const Prepared beside(sheets, page_env);  // every list lent to `fresh`
    same_tables(beside);
    for (int round = 0; round < 2; ++round) {
        forget_prepared_tables();
        same_tables(Prepared(sheets, page_env));
    }
    forget_prepared_tables();
    forget_cached_selectors();
}

}  // namespace
}  // namespace tavnor::css
