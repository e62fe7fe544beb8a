// The cascade: turns the page's sheets and one element into its ComputedStyle (the
// property values as text, plus resolved custom properties). The page pipeline
// prepares once per frame and computes each element in document order; layout
// reads the result through ComputedStyle::get.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/cascade/property_ids.h"
#include "css/cascade/property_map.h"
#include "css/cascade/rule_buckets.h"
#include "css/error.h"
#include "css/reuse/selector_cache.h"
#include "css/reuse/selector_facts.h"
#include "css/selectors/matching.h"
#include "css/selectors/selectors.h"
#include "css/sheets/media.h"
#include "css/syntax/syntax.h"
#include "css/walk/ancestor_filter.h"
#include "css/walk/one_compound_rules.h"
#include "dom/document.h"

namespace tavnor::css {

struct ComputedStyle {
    PropertyMap values;  // declared and inherited properties, by name
    PropertyMap custom;  // custom properties (names start with "--"), resolved

    // The value of a property; exact name comparison; looks only at `values`.
    std::optional<std::string_view> get(std::string_view name) const { return values.get(name); }
    // The same for a known property (see property_ids.h), without a search.
    std::optional<std::string_view> get(PropertyId id) const { return values.get(id); }

    friend bool operator==(const ComputedStyle&, const ComputedStyle&) = default;
};

// Where a sheet comes from; the number is its cascade level for normal declarations.
enum class Origin : std::uint8_t {
    UserAgent = 0,
    Author = 2,
};

struct CascadeSheet {
    const Stylesheet* sheet;  // must outlive the Prepared built from it
    Origin origin;
};

// The page pipeline's arrangement: the first sheet is the user-agent sheet, every
// other one an author sheet.
std::vector<CascadeSheet> page_origins(std::span<const Stylesheet> sheets);

// The cascade weight of one declaration. The fields are declared in the order they
// are compared (lexicographically), so the defaulted comparison is the cascade's.
// A declaration's place in the cascade (CSS Cascading Level 4, §6.1 Cascade
// Sorting Order): origin and importance, then the style attribute, then
// specificity, then order of appearance; the greater wins.
struct Priority {
    std::uint8_t level = 0;  // 0 user agent, 2 author, 4 author !important, 6 user agent !important
    bool inline_style = false;  // from a style attribute
    Specificity specificity;
    std::uint64_t order = 0;  // position in source order

    friend auto operator<=>(const Priority&, const Priority&) = default;
};

// The interaction state passed through to selector matching.
using Interaction = MatchContext;

struct PropertyInfo;
struct Candidate;
class Cascaded;
struct MatchRecord;
class StackMatcher;
class VarResults;

// One declaration of a usable rule, with what the cascade would otherwise look up
// for every element it applies to.
struct PreparedDeclaration {
    std::string_view name;    // the physical name
    std::string_view value;   // points into declaration_text
    std::uint32_t name_rank;  // position of the name among all declared names, sorted
    bool important;
    bool custom;                       // a custom property (--name)
    bool has_var;                      // the value contains "var("
    const PropertyInfo* info;          // initial value and inheritance, null for other properties
    PropertyId id = unknown_property;  // of the name, when it is a known property
};

// One selector of one usable rule. Its declarations are the prepared copies, not
// the sheet's: a preparation is kept for the next frame's equal sheets, and the
// sheet it was made from may be gone by then.
struct PreparedRule {
    Selector selector;
    std::uint64_t order;  // declarations of all usable rules before this one
    Origin origin;
    std::size_t first_declaration = 0;  // the rule's entries in Prepared::declarations
    std::size_t declaration_count = 0;  // how many
};

// Most selectors prepared from all sheets together. Sheets bound their rules but
// not the selectors in one rule's list: a 2 MiB list of one-letter selectors would
// otherwise cost hundreds of megabytes and make every element test a million
// rules. A rule whose selectors do not fit is dropped like any unusable rule.
inline constexpr std::size_t max_prepared_selectors = 100000;

// Most matching steps spent on one element, across all the rules it is tested
// against. Each rule still gets match_budget, but no more than what is left: a
// sheet of 20,000 rules that each exhaust their budget would otherwise cost two
// billion steps for one element. A few dozen steps is typical.
inline constexpr std::uint64_t max_element_match_steps = 1000000;

struct PreparedTables;

// The sheets made ready for matching under one media environment: media
// conditions evaluated, selectors parsed, rules indexed by their anchor. The
// tables are made once for sheets of the same content and shared, read-only, by
// every Prepared of them (css/reuse/prepared_cache.h); the members below are views of
// them. Copies share them too (a move is a copy), so a copy stays valid on its own.
struct Prepared final {
    // Prepared::new: sheets in cascade order with their origins. The sheets need
    // not outlive it.
    Prepared(std::span<const CascadeSheet> sheets, const MediaEnv& env);
    Prepared(const Prepared& other) noexcept;
    Prepared& operator=(const Prepared& other);
    // Drops its share of the tables.
    ~Prepared();

    // The element's computed style, given its parent's (none for the root).
    // InvalidNode when `element` is not a live element; NestingLimit, ValueLimit or
    // Syntax from custom properties and var().
    std::expected<ComputedStyle, Error> compute(const dom::Document& document, dom::NodeId element,
                                                const ComputedStyle* parent,
                                                const Interaction& interaction) const;
    // The same, with the filter of the element's ancestors already built by a
    // caller that walks the tree in document order.
    std::expected<ComputedStyle, Error> compute(const dom::Document& document, dom::NodeId element,
                                                const ComputedStyle* parent,
                                                const Interaction& interaction,
                                                const AncestorFilter& ancestors) const;

  private:
    // First: the views below are bound to it.
    std::shared_ptr<const PreparedTables> tables_;
    explicit Prepared(std::shared_ptr<const PreparedTables> tables) noexcept;

  public:
    const std::vector<PreparedRule>& rules;
    const std::vector<AncestorRequirement>& ancestor_requirements;  // one per rule
    // One per rule: whether it could match one of two siblings with the same name and
    // attributes but not the other (a structural or interaction pseudo-class, or a
    // sibling combinator, on the element itself). Without one, such siblings match
    // alike, step for step.
    const std::vector<std::uint8_t>& sibling_sensitive;
    // One per rule: whether its selector is its anchor's test alone (`.c`, `#i`,
    // `p`). Found under the element's own feature it matches, for the call and the
    // test: two steps.
    const std::vector<std::uint8_t>& anchor_only;
    // One per rule: the number of the selector it shares with other rules (sheets
    // repeat `main section p` for several declaration blocks), or no_twins. Twins
    // match alike, step for step, so one element matches each selector once.
    static constexpr std::uint32_t no_twins = 0xFFFFFFFF;
    const std::vector<std::uint32_t>& twins;
    // The rules of one compound of plain tests (`p:not(.c)`, `:root`), answered in
    // the candidate loop without a matcher call.
    const OneCompoundRules& one_compound_rules;
    const RuleBuckets& buckets;  // rules whose anchor is an id, a class or a lower-cased type name
    const std::vector<std::uint32_t>& universal;
    // The folded ancestor requirement of each rule of `universal`, in the same order
    // (the buckets keep theirs beside their rules).
    const std::vector<std::uint64_t>& universal_folded;
    const std::uint64_t& total;  // declaration count of all usable rules

    // Every usable rule's declarations, prepared, in rule order.
    const std::vector<PreparedDeclaration>& declarations;
    // Every physical name declared in the sheets, sorted and unique.
    const std::vector<std::string_view>& declared_names;
    // A copy of every usable declaration's physical name and value, which the views
    // above and the computed styles point into: styles share the text instead of
    // copying it, and stay valid after the sheets are gone.
    const TextOwner& declaration_text;

    // The rules that match the element, by rule number in ascending order and each
    // once (a repeated class word finds its rules twice in the cascade), as the
    // cascade finds them (the candidates of the rule index, through match_at), and
    // by a walk over every rule with match_at. The two agree while no rule runs out
    // of steps: the index only leaves out rules that cannot match. For tests, which
    // check the index against the walk; the cascade never calls either.
    std::vector<std::uint32_t> indexed_matches(const dom::Document& document, dom::NodeId element,
                                               const Interaction& interaction) const;
    // `within_budget`, when given, tells whether the walk's rules together took no
    // more than max_element_match_steps and none ran out: the index's candidates are
    // among them, so the cascade then ran out of nothing either and must agree.
    std::vector<std::uint32_t> walked_matches(const dom::Document& document, dom::NodeId element,
                                              const Interaction& interaction,
                                              bool* within_budget = nullptr) const;

  private:
    friend class Cascader;

    // The parts of compute, which the Cascader also runs one by one: matching the
    // candidate rules (appending the indexes of those that match, in the order they
    // are tried), inserting their declarations into the cascaded map, adding the
    // style attribute (returning the copy of its text the style may point into),
    // and building the style from the winners and the parent's style. A stack
    // matcher whose top is the element matches in place of match_at when given.
    void match_rules(const dom::Document& document, dom::NodeId element,
                     const dom::NodeKind::Element& e, const Interaction& interaction,
                     const AncestorFilter& ancestors, StackMatcher* stack,
                     std::vector<std::uint32_t>& matched, MatchRecord& record) const;
    // match_rules' two ways: match_at for each candidate rule (the plain way, for a
    // lone compute), or the stack matcher with its one-word answers (a Cascader's
    // walk). Both give the same rules, in the same order, and the same steps.
    void match_rules_alone(const dom::Document& document, dom::NodeId element,
                           const dom::NodeKind::Element& e, const Interaction& interaction,
                           const AncestorFilter& ancestors, std::vector<std::uint32_t>& matched,
                           MatchRecord& record) const;
    void match_rules_on_stack(const dom::NodeKind::Element& e, const AncestorFilter& ancestors,
                              StackMatcher& stack, std::vector<std::uint32_t>& matched,
                              MatchRecord& record) const;
    void insert_rules(const std::vector<std::uint32_t>& matched, Cascaded& cascade) const;
    // The candidate insert_rules makes of the rule's declaration `i` (of
    // rule.declaration_count).
    Candidate candidate_of(const PreparedRule& rule, std::size_t i) const;
    TextOwner add_style_attribute(const dom::NodeKind::Element& e, Cascaded& cascade) const;
    // The candidates of a style attribute's text, appended to `out`, which depend on
    // the text alone: a Cascader reads each text once for all the elements with it.
    TextOwner style_attribute_candidates(std::string_view style, std::vector<Candidate>& out) const;
    // With `var_results`, var() substitutions that only depend on the parent's
    // custom properties are taken from it or added to it.
    std::expected<ComputedStyle, Error> build(const std::vector<Candidate>& cascaded,
                                              const ComputedStyle* parent,
                                              const TextOwner& inline_text,
                                              VarResults* var_results = nullptr) const;
};

// Styles for every node of the document in the page pipeline's way: elements
// computed from their parent's style (an element whose computation fails gets an
// empty style), other nodes a copy of their parent's.
std::unordered_map<dom::NodeId, ComputedStyle> compute_styles(const Prepared& prepared,
                                                              const dom::Document& document,
                                                              const Interaction& interaction);

}  // namespace tavnor::css
