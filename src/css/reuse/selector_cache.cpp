#include "css/reuse/selector_cache.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/per_thread.h"

namespace tavnor::css {

namespace {

// Looks texts up by view, without making a string of each.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// One list text: its parse error, or the parsed copies given back and not lent
// again (a sheet may repeat a list, and each rule takes its own copy). Most texts
// have one copy, kept in place so that giving it back allocates nothing.
struct Entry {
    std::expected<void, Error> parsed;
    bool has_first = false;
    std::vector<Selector> first;
    std::vector<std::vector<Selector>> more;
    std::vector<SelectorFacts> facts;  // one per selector once asked for, for every copy

    bool empty() const { return !has_first && more.empty(); }
    std::vector<Selector> take() {
        if (has_first) {
            has_first = false;
            return std::move(first);
        }
        std::vector<Selector> out = std::move(more.back());
        more.pop_back();
        return out;
    }
    void keep(std::vector<Selector> selectors) {
        if (!has_first) {
            first = std::move(selectors);
            has_first = true;
        } else {
            more.push_back(std::move(selectors));
        }
    }
};

// Generations are unique across threads and over the process's life: a loan
// carried to another thread, whose cache may sit where the borrower's freed one was,
// then never matches it.
std::uint64_t new_generation() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

struct Cache {
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> lists;
    std::size_t idle_selectors = 0;
    std::size_t bytes = 0;
    std::uint64_t generation = new_generation();  // loans of another point into other entries

    void clear() {
        lists.clear();
        idle_selectors = 0;
        bytes = 0;
        generation = new_generation();
    }
};

// Per thread: the selectors are not shared between threads. Null once the thread's
// cache is destroyed at thread exit: tables that outlive it (kept by the thread's
// prepared cache, or by a static Prepared, destroyed after the thread's objects)
// then give nothing back, and tables made after it parse.
Cache* cache() {
    return base::PerThread<Cache>::get();
}

}  // namespace

std::expected<std::vector<Selector>, Error> borrow_selector_list(std::string_view text,
                                                                 SelectorLoan& loan) {
    loan = SelectorLoan{};
    Cache* cache_here = cache();
    if (cache_here == nullptr) return parse_selector_list(text);
    Cache& kept = *cache_here;
    auto found = kept.lists.find(text);
    if (found == kept.lists.end()) {
        if (kept.bytes + text.size() > max_cached_selector_bytes) {
            kept.clear();
            if (text.size() > max_cached_selector_bytes) return parse_selector_list(text);
        }
        auto parsed = parse_selector_list(text);
        kept.bytes += text.size();
        Entry entry;
        if (!parsed) entry.parsed = std::unexpected(parsed.error());
        found = kept.lists.emplace(std::string(text), std::move(entry)).first;
        if (parsed) loan = SelectorLoan{&found->second, &kept, kept.generation};
        return parsed;
    }
    Entry& entry = found->second;
    if (!entry.parsed) return std::unexpected(entry.parsed.error());
    loan = SelectorLoan{&entry, &kept, kept.generation};
    if (entry.empty()) return parse_selector_list(text);  // every copy is lent
    std::vector<Selector> selectors = entry.take();
    kept.idle_selectors -= selectors.size();
    return selectors;
}

const std::vector<SelectorFacts>* cached_selector_facts(const SelectorLoan& loan,
                                                        const std::vector<Selector>& selectors) {
    Cache* cache_here = cache();
    if (cache_here == nullptr || loan.entry == nullptr || loan.cache != cache_here ||
        loan.generation != cache_here->generation) {
        return nullptr;
    }
    std::vector<SelectorFacts>& facts = static_cast<Entry*>(loan.entry)->facts;
    if (facts.size() != selectors.size()) {
        facts.clear();
        facts.reserve(selectors.size());
        for (const Selector& selector : selectors) facts.push_back(facts_of(selector));
    }
    return &facts;
}

void give_back_selector_list(const SelectorLoan& loan, std::vector<Selector> selectors) {
    Cache* cache_here = cache();
    if (cache_here == nullptr) return;
    Cache& kept = *cache_here;
    if (loan.entry == nullptr || loan.cache != &kept || loan.generation != kept.generation) return;
    if (kept.idle_selectors + selectors.size() > max_cached_selectors) {
        kept.clear();
        return;
    }
    kept.idle_selectors += selectors.size();
    static_cast<Entry*>(loan.entry)->keep(std::move(selectors));
}

void forget_cached_selectors() {
    if (Cache* kept = cache()) kept->clear();
}

}  // namespace tavnor::css
