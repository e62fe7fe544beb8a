// Selector lists parsed before, by their text: parsing their selectors was a large
// part of preparing sheets. Prepared tables (css/cascade/prepared_tables.h) borrow a list's
// parsed selectors, move them into their rules, and give them back when they are
// destroyed, so that the next tables with the same text, made when some sheet
// changed, take them without parsing or copying. A result depends on the text alone,
// so it is right whatever sheets the text came from.
// OPTIMIZATION: a changed sheet makes new tables, but most of its selector lists are the
// same text as before and need no second parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "css/error.h"
#include "css/reuse/selector_facts.h"
#include "css/selectors/selectors.h"

namespace tavnor::css {

// Each thread's cache holds at most this many idle selectors and this many bytes of
// list texts; a list that would go beyond them empties it first, so a page that
// keeps making new sheets costs a parse per list, as without it, and memory within a
// bound.
inline constexpr std::size_t max_cached_selectors = 20000;
inline constexpr std::size_t max_cached_selector_bytes = 1 << 20;

// Where a borrowed list goes back to; empty when it goes nowhere (the cache was
// full or already lent its copies, or the list did not parse).
struct SelectorLoan {
    void* entry = nullptr;
    const void* cache = nullptr;  // the borrowing thread's
    std::uint64_t generation = 0;
};

// parse_selector_list(text), from the calling thread's cache when a list of the same
// text was given back before. With a loan, the caller gives the list back.
std::expected<std::vector<Selector>, Error> borrow_selector_list(std::string_view text,
                                                                 SelectorLoan& loan);

// What each selector of a list borrowed with `loan` gives alone (`selectors` is the
// list as borrowed), derived on the first call for its text and kept with it: null
// without a loan, when the caller derives them itself. Valid until the next call
// into the cache.
const std::vector<SelectorFacts>* cached_selector_facts(const SelectorLoan& loan,
                                                        const std::vector<Selector>& selectors);

// Gives a borrowed list back, as borrowed (the same selectors, in order). Nothing
// happens when the cache was emptied since, or on another thread than the borrower.
void give_back_selector_list(const SelectorLoan& loan, std::vector<Selector> selectors);

// Empties the calling thread's cache (for measuring the first preparation of sheets).
void forget_cached_selectors();

}  // namespace tavnor::css
