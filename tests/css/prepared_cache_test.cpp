// The prepared cache against preparing anew: a Prepared whose tables come from the
// cache dumps the styles of one made with the cache emptied, whatever changed in the
// sheets or the environment since the tables were made, and tables are shared only
// when nothing that preparation reads changed. Two Prepared share their tables
// exactly when their `rules` are one object.
#include "css/reuse/prepared_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/cascade/style_dump.h"
#include "css/sheets/user_agent_sheet.h"
#include "html/parser.h"

namespace tavnor::css {
namespace {

// The width and the dark scheme satisfy both media conditions in author_text, so every rule there
// starts out applying. Narrowing to 500 or turning dark off then takes one rule away.
const MediaEnv page_env{
    .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};

// Each selector in author_text finds an element here, so a rule lost or altered can show in the
// dumped styles. The three list items let li:nth-child(2n+1) take the first and third and pass
// over the second.
constexpr const char* page_markup =
    "<!doctype html><body class=a><main><p class=b>1<em>x</em></p><p id=i class='a b'>2</p>"
    "</main><ul><li><a>3</a><li><a>4</a><li><a class=a>5</a></ul>";

// The changes below reach into these rules by index and rely on byte lengths: rules[0] is .a, [1]
// is .b, [2] is main > p and [3] is the em rule under min-width. Reordering rules or rewording
// values here means revisiting those edits.
constexpr const char* author_text =
    ".a { color: red; margin: 1px } .b { padding: 2px } main > p { width: 3px }"
    " @media (min-width: 600px) { em { color: blue } }"
    " @media (prefers-color-scheme: dark) { li { margin: 4px } }"
    " li:nth-child(2n+1) a { word-spacing: 5px } #i { border-width: 6px !important }";

// Parsed once and shared by the tests, so a difference between two dumps comes from the sheets or
// the environment and not from the document.
const dom::Document& page() {
    static const html::ParseResult parsed = *html::parse(page_markup, html::page_options);
    return parsed.document;
}

std::string styles_of(const Prepared& prepared) {
    return dump_styles(prepared, page(), {});
}

// The order matters: the tests edit the author sheet as element 1, and its entry in the list of
// origins has the same index.
std::vector<Stylesheet> page_sheets_of(const char* author) {
    std::vector<Stylesheet> sheets;
    sheets.push_back(*parse(user_agent_sheet(), sheet_limits));
    sheets.push_back(*parse(author, sheet_limits));
    return sheets;
}

// Compares addresses and not contents, so equal tables built separately count as not shared. Both
// arguments must be alive, since a freed table's address could be used again.
bool share_tables(const Prepared& a, const Prepared& b) {
    return &a.rules == &b.rules;
}

// What a frame may find changed since the one before, made in place: the sheets
// and the list of them keep their addresses.
struct Change {
    const char* what;
    // Gets all three inputs of a preparation and edits those it needs in place, so the second
    // preparation sees the same addresses with other contents behind them.
    std::function<void(std::vector<Stylesheet>&, std::vector<CascadeSheet>&, MediaEnv&)> make;
    bool shared;  // whether the tables before are those of what it leaves
};

TEST(PreparedCache, ReusedTablesAreThoseOfPreparingAnew) {
    using Sheets = std::vector<Stylesheet>;
    using Origins = std::vector<CascadeSheet>;
    auto author = [](Sheets& s) -> Stylesheet& { return s[1]; };
    // Many rows keep the length, or even the joined text, of what they change, so a comparison by
    // address, by size or by run-together bytes would wrongly take the tables for current.
    const Change changes[] = {
        {"nothing", [](Sheets&, Origins&, MediaEnv&) {}, true},
        {"the author sheet freed and parsed again from the same text where it was",
         [](Sheets& s, Origins&, MediaEnv&) { s[1] = *parse(author_text, sheet_limits); }, true},
        {"a declaration's value, as long as before",
         [&](Sheets& s, Origins&, MediaEnv&) { author(s).rules[0].declarations[0].value = "tan"; },
         false},
        {"a declaration's importance",
         [&](Sheets& s, Origins&, MediaEnv&) {
             author(s).rules[0].declarations[1].important = true;
         },
         false},
        {"a three-byte value's middle byte",
         [&](Sheets& s, Origins&, MediaEnv&) { author(s).rules[0].declarations[0].value = "rad"; },
         false},
        {"a declaration's name one byte longer and its value one byte shorter",
         [&](Sheets& s, Origins&, MediaEnv&) {
             Declaration& d = author(s).rules[1].declarations[0];
             // The value's first byte must be copied before it is erased. "padding" and "2px"
             // become "padding2" and "px": joined they read the same, and only the border between
             // name and value has moved.
             d.name += d.value.front();
             d.value.erase(0, 1);
         },
         false},
        {"an eight-byte selector's last byte",
         [&](Sheets& s, Origins&, MediaEnv&) { author(s).rules[2].selector.back() = 'a'; }, false},
        {"a declaration's name, as long as before",
         [&](Sheets& s, Origins&, MediaEnv&) {
             // "opacity" and "padding" are both seven bytes long, so only the bytes themselves
             // tell them apart.
             author(s).rules[1].declarations[0].name = "opacity";
         },
         false},
        {"a declaration moved to the next rule, the text in the same order",
         [&](Sheets& s, Origins&, MediaEnv&) {
             std::vector<Rule>& rules = author(s).rules;
             // The last declaration of .a is copied to the front of .b before it is popped from
             // .a. The declarations keep their overall sequence, and only the number held by each
             // rule changes.
             rules[1].declarations.insert(rules[1].declarations.begin(),
                                          rules[0].declarations.back());
             rules[0].declarations.pop_back();
         },
         false},
        {"a selector, as long as before",
         [&](Sheets& s, Origins&, MediaEnv&) { author(s).rules[2].selector = "main ~ p"; }, false},
        {"a selector's text moved into the rule before's last value",
         [&](Sheets& s, Origins&, MediaEnv&) {
             // "1px" becomes "1px.b" while the next selector becomes empty, so the two texts
             // joined are unchanged.
             author(s).rules[0].declarations.back().value += ".b";
             author(s).rules[1].selector = "";
         },
         false},
        {"a media condition, as long as before",
         [&](Sheets& s, Origins&, MediaEnv&) {
             // At a width of 1390 both 600px and 900px are met, so the same rules apply as before.
             // The tables still may not be shared, because the text of the condition has changed.
             author(s).rules[3].media[0] = "(min-width: 900px)";
         },
         false},
        {"a rule added",
         [&](Sheets& s, Origins&, MediaEnv&) { author(s).rules.push_back(author(s).rules[0]); },
         false},
        {"the last rule removed",
         [&](Sheets& s, Origins&, MediaEnv&) { author(s).rules.pop_back(); }, false},
        {"a sheet's origin",
         [](Sheets&, Origins& o, MediaEnv&) { o[1].origin = Origin::UserAgent; }, false},
        {"the sheets in the other order",
         [](Sheets&, Origins& o, MediaEnv&) { std::swap(o[0], o[1]); }, false},
        {"a sheet left out", [](Sheets&, Origins& o, MediaEnv&) { o[1].sheet = nullptr; }, false},
        {"the width, across a media condition",
         [](Sheets&, Origins&, MediaEnv& env) { env.width = 500; }, false},
        {"the width and height, within every condition",
         [](Sheets&, Origins&, MediaEnv& env) {
             // 800 still meets the 600px condition and no condition in author_text asks about
             // height, so each answer stays the same and the tables can be shared.
             env.width = 800;
             env.height = 2000;
         },
         true},
        {"the colour scheme", [](Sheets&, Origins&, MediaEnv& env) { env.dark = false; }, false},
        {"reduced motion, which no condition asks about",
         [](Sheets&, Origins&, MediaEnv& env) { env.reduced_motion = true; }, true},
    };
    for (const Change& change : changes) {
        // Without this, the first preparation could take tables left by an earlier row.
        forget_prepared_tables();
        Sheets sheets = page_sheets_of(author_text);
        Origins origins = page_origins(sheets);
        MediaEnv env = page_env;
        const Prepared before(origins, env);
        change.make(sheets, origins, env);
        // `before` is still alive here, so its tables cannot be freed and their address reused,
        // which would make the comparison below meaningless.
        const Prepared after(origins, env);
        EXPECT_EQ(share_tables(before, after), change.shared) << change.what;
        // Emptying the cache again forces `anew` to be built from the changed input. The check
        // that it shares nothing with `after` proves it is an independent reference for the
        // styles.
        forget_prepared_tables();
        const Prepared anew(origins, env);
        EXPECT_FALSE(share_tables(after, anew)) << change.what;
        EXPECT_EQ(styles_of(after), styles_of(anew)) << change.what;
    }
    forget_prepared_tables();
}

// A Prepared keeps what it shares: copied, assigned and moved, it outlives the
// sheets it was made from and the cache's entry for them.
TEST(PreparedCache, CopiesOutliveTheSheetsAndTheEntry) {
    forget_prepared_tables();
    const std::vector<Stylesheet> other = page_sheets_of(".b { color: green }");
    std::optional<Prepared> copy;
    // Starts with the tables of another sheet, so the later assignment has something to replace.
    Prepared assigned(page_origins(other), page_env);
    std::string expected;
    {
        // The sheets and the original end with this block, leaving the two copies and the cache's
        // entry as holders of the tables.
        const std::vector<Stylesheet> sheets = page_sheets_of(author_text);
        const Prepared original(page_origins(sheets), page_env);
        expected = styles_of(original);
        copy.emplace(original);
        assigned = original;
        EXPECT_TRUE(share_tables(assigned, original));
    }
    forget_prepared_tables();
    EXPECT_EQ(styles_of(*copy), expected);
    EXPECT_EQ(styles_of(assigned), expected);
    // Destroying the moved-from object next must not take away the tables that `moved` now holds.
    Prepared moved(std::move(*copy));
    copy.reset();
    EXPECT_EQ(styles_of(moved), expected);
    assigned = assigned;  // keeps the tables
    EXPECT_EQ(styles_of(assigned), expected);
    forget_prepared_tables();
}

// The cache keeps the most recently used preparations, up to its bound; each
// other set of sheets is prepared anew.
TEST(PreparedCache, KeepsTheLastPreparations) {
    static_assert(max_kept_preparations == 2, "the sequence below assumes two");
    forget_prepared_tables();
    const std::vector<Stylesheet> a = page_sheets_of(".a { color: red }");
    const std::vector<Stylesheet> b = page_sheets_of(".b { color: red }");
    const std::vector<Stylesheet> c = page_sheets_of(".c { color: red }");
    const Prepared first_a(page_origins(a), page_env);
    const Prepared first_b(page_origins(b), page_env);
    // This lookup also counts as a use: it makes a's entry newer than b's, so preparing c pushes
    // out b although a was prepared first.
    EXPECT_TRUE(share_tables(Prepared(page_origins(a), page_env), first_a));
    const Prepared first_c(page_origins(c), page_env);  // drops b's, the least recent
    EXPECT_TRUE(share_tables(Prepared(page_origins(a), page_env), first_a));
    EXPECT_TRUE(share_tables(Prepared(page_origins(c), page_env), first_c));
    const Prepared second_b(page_origins(b), page_env);
    // first_b still holds the old tables, so the new ones must have another address, while the
    // styles come out the same.
    EXPECT_FALSE(share_tables(second_b, first_b));
    EXPECT_EQ(styles_of(second_b), styles_of(first_b));
    forget_prepared_tables();
}

// Each thread has its own cache; a Prepared made on one thread is used and dropped
// on another, after its own thread's cache is gone.
TEST(PreparedCache, EachThreadKeepsItsOwn) {
    forget_prepared_tables();
    const std::vector<Stylesheet> sheets = page_sheets_of(author_text);
    const Prepared here(page_origins(sheets), page_env);
    std::optional<Prepared> from_thread;
    bool shared_there = false;
    // The first preparation fills the new thread's empty cache and the second finds it there.
    // Joining at once means the thread has ended, and its writes are visible, before the results
    // are read.
    std::thread([&] {
        from_thread.emplace(page_origins(sheets), page_env);
        shared_there = share_tables(Prepared(page_origins(sheets), page_env), *from_thread);
    }).join();
    EXPECT_TRUE(shared_there);
    EXPECT_FALSE(share_tables(*from_thread, here));
    EXPECT_EQ(styles_of(*from_thread), styles_of(here));
    // Dropping the other thread's tables here must leave this thread's entry alone, which the next
    // lookup confirms.
    from_thread.reset();
    EXPECT_TRUE(share_tables(Prepared(page_origins(sheets), page_env), here));
    forget_prepared_tables();
}

}  // namespace
}  // namespace tavnor::css
