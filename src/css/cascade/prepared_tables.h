// What preparing sheets under a media environment derives from them: the usable
// rules with their parsed selectors, what matching reads per rule and per bucket,
// and the declarations with their own copy of the text. Built once, then only read,
// and shared by every Prepared of sheets with the same content (css/reuse/prepared_cache.h):
// a page prepares the same sheets for every frame. Used by css/cascade/cascade.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/reuse/selector_cache.h"
#include "css/walk/packed_priorities.h"
#include "css/walk/stack_rules.h"

namespace tavnor::css {

// A media condition evaluated while preparing, and what it gave.
struct MediaOutcome {
    std::string condition;
    bool holds;
};

struct PreparedTables {
    PreparedTables(std::span<const CascadeSheet> sheets, const MediaEnv& env);
    // Gives the selectors it borrowed back to the selector cache.
    ~PreparedTables();
    // The subject tests point into the rules' selectors, and the views into the text:
    // the tables stay where they were built.
    PreparedTables(const PreparedTables&) = delete;
    PreparedTables& operator=(const PreparedTables&) = delete;

    // Each field is described at its view in Prepared (css/cascade/cascade.h).
    std::vector<PreparedRule> rules;
    std::vector<AncestorRequirement> ancestor_requirements;
    std::vector<std::uint8_t> sibling_sensitive;
    std::vector<std::uint8_t> anchor_only;
    std::vector<std::uint32_t> twins;
    OneCompoundRules one_compound_rules;
    // The rules the stack matcher meets, compiled here once rather than by every
    // walk; read only through Prepared::match_rules, so no view in Prepared.
    StackRules stack_rules;
    RuleBuckets buckets;
    std::vector<std::uint32_t> universal;
    std::vector<std::uint64_t> universal_folded;
    std::uint64_t total = 0;
    std::vector<PreparedDeclaration> declarations;
    std::vector<std::string_view> declared_names;
    TextOwner declaration_text;
    // What the Cascader's winners loop reads, derived from the rules once for every
    // walk over them.
    PackedPriorities packed;

    // Every media condition evaluated, once each, in the order first met. The
    // environment is read through these alone, so the tables are those of any
    // environment under which each gives the same result.
    std::vector<MediaOutcome> media;

  private:
    // The rules whose selectors were borrowed from the selector cache, per list,
    // with the list they were moved out of (as many selectors, moved from).
    struct BorrowedList {
        SelectorLoan loan;
        std::size_t first_rule;
        std::vector<Selector> selectors;
    };
    std::vector<BorrowedList> borrowed_;

    // Moves the declarations' text into declaration_text.
    void keep_declaration_text();
};

}  // namespace tavnor::css
