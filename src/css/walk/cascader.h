// Cascader: computes the styles of a document's elements in document order, as
// Prepared::compute does one by one, but carries state from element to element:
// the ancestor filter, earlier siblings' results (which an identical sibling
// takes as it is) and the styles already built for the same parent style and
// winning declarations. The page pipeline, the style dump and the benchmarks use it.
// OPTIMIZATION: an element's style follows from its parent's style and its matched rules,
// which most elements share with a sibling or a cousin, so a walk that remembers them
// builds far fewer styles than there are elements; StyleReuse::None gives the plain
// computation the reuse is tested against.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/compiler.h"
#include "css/cascade/cascade.h"
#include "css/cascade/cascaded.h"
#include "css/reuse/flat_index.h"
#include "css/walk/ancestor_filter.h"
#include "css/walk/packed_priorities.h"
#include "css/walk/stack_matcher.h"
#include "css/walk/var_results.h"

namespace tavnor::css {

// Whether the Cascader may reuse earlier results. Reuse never changes a result;
// None is the plain computation, against which reuse is tested.
enum class StyleReuse : std::uint8_t { None, SiblingsAndMemo };

// What a Cascader did so far.
struct CascadeCounts {
    // Matching steps of all elements; an element that took its sibling's style is
    // charged the steps its sibling spent, so the total is the same with or without
    // reuse.
    std::uint64_t match_steps = 0;
    std::uint64_t shared_with_sibling = 0;  // took an earlier sibling's style
    std::uint64_t reused = 0;               // matched, then took a style built before
    std::uint64_t built = 0;                // built its style
};

class Cascader {
  public:
    // `prepared`, `document` and `interaction` must outlive the Cascader, and the
    // document must not change while it is used.
    Cascader(const Prepared& prepared, const dom::Document& document,
             const Interaction& interaction, StyleReuse reuse = StyleReuse::SiblingsAndMemo);
    // A temporary interaction (`Interaction{}` at the call) would be gone before
    // the first compute.
    Cascader(const Prepared& prepared, const dom::Document& document,
             const Interaction&& interaction,
             StyleReuse reuse = StyleReuse::SiblingsAndMemo) = delete;

    // Exactly what Prepared::compute gives for the element and parent style.
    // Elements should come in document order, each after its parent: others are
    // still computed right, only without the carried state.
    std::expected<ComputedStyle, Error> compute(dom::NodeId element, const ComputedStyle* parent);

    // Gives the walk's tables back to the thread for its next Cascader.
    ~Cascader();
    Cascader(const Cascader&) = delete;
    Cascader& operator=(const Cascader&) = delete;

    const CascadeCounts& counts() const { return counts_; }

  private:
    // A parent style as the memo knows it: two styles with the same storage hold
    // the same values. The style itself is kept so that its storage is not freed
    // and reused for another style while the identity is remembered. Or, for the
    // memos only, the parent's lineage (values and custom null, see lineage_of).
    struct Parent {
        const void* values = nullptr;
        const void* custom = nullptr;
        bool present = false;
        std::uint32_t lineage = 0xFFFFFFFF;

        friend bool operator==(const Parent&, const Parent&) = default;
    };
    static Parent identity_of(const ComputedStyle* parent);

    // A shareable element child computed under an open element (no style
    // attribute, no sibling-sensitive rule tested): a later child with the same
    // name and attributes under the same parent style, wherever it stands among
    // its siblings, matches every rule exactly as it did and takes its result.
    // The result came through the memos, which keep both it (in results_) and its
    // parent's storage (results_ or keep_parent): plain numbers here, no reference
    // counts to take and drop per element.
    struct Sibling {
        const dom::NodeKind::Element* element;
        Parent parent;
        std::uint64_t steps;
        std::uint32_t result;  // in results_
    };
    // The shareable children of every open element, each element's after its
    // parent's (children computed in document order come one open element at a
    // time). Only the latest two of an element's are compared with a new child:
    // that finds a like sibling past one of another kind (a paragraph's inline
    // elements alternate), and each comparison further cost more than the
    // matching it saved on the benchmark's article page.
    std::vector<Sibling> shareable_children_;
    static constexpr std::size_t siblings_compared = 2;
    // An element of the walk whose descendants may follow.
    struct Open {
        Open(dom::NodeId id, const dom::Node* node, const AncestorFilter& ancestors,
             bool ancestors_open)
            : id(id), node(node), with_self(ancestors), ancestors_open(ancestors_open) {}

        dom::NodeId id;
        const dom::Node* node;
        AncestorFilter with_self;  // made from its ancestors' when it opens
        bool ancestors_open;       // every element ancestor is open below it
        // Where its children's entries start in shareable_children_: after its own,
        // in its parent's, which it must not be compared with.
        std::size_t children_first = 0;
        // The result it was handed, or none (the plain path built it): the style
        // its children are usually given, whose lineage is then known without a
        // search.
        std::uint32_t handed = 0xFFFFFFFF;
        // The lineage of the parent style its children were last given, found once
        // for all of them.
        Parent lineage_parent;
        std::uint32_t parent_lineage = 0xFFFFFFFF;
    };

    // Styles built before, by parent and a list of numbers that decides the rest
    // (the matched rules, or the winning declarations), as positions in results_.
    class Memo {
      public:
        // The result's position, or none.
        std::uint32_t find(const Parent& parent, std::span<const std::uint32_t> key,
                           std::uint64_t& hash) const;
        static std::uint64_t hash_of(const Parent& parent, std::span<const std::uint32_t> key);
        // After find() missed, with the hash it gave. The parent's storage must be
        // kept alive by the caller (keep_parent) while the memo is used.
        void add(const Parent& parent, std::span<const std::uint32_t> key, std::uint64_t hash,
                 std::uint32_t result);
        // Empties the memo, keeping its storage.
        void clear();
        std::size_t bytes() const;

      private:
        struct Entry {
            Parent parent;
            std::uint32_t first;  // in pool_
            std::uint32_t count;
            std::uint32_t next;    // the next entry with the same hash, or none
            std::uint32_t result;  // in results_
        };
        std::vector<Entry> entries_;
        std::vector<std::uint32_t> pool_;
        FlatIndex heads_;  // hash to the latest entry with it
    };
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // compute's steps, in the order it takes them. OPTIMIZATION: inline, as they were
    // when compute was one function: each runs once per element, and as calls they
    // cost some 140 instructions an element on the cascade benchmark.s page.
    struct InlineStyle;
    // Closes the open elements that are not the node's parent: the subtrees of its
    // earlier siblings, which no later element descends from.
    TAVNOR_ALWAYS_INLINE inline void close_to_parent_of(const dom::Node& node);
    // OPTIMIZATION: the latest shareable child of `up` with the same name and
    // attributes under the same parent style, whose result the element takes
    // without matching; or null.
    TAVNOR_ALWAYS_INLINE inline const Sibling* like_sibling(const Open& up,
                                                            const Parent& parent_identity,
                                                            const dom::NodeKind::Element& e) const;
    // What note_result records of the element being computed.
    struct Noted {
        const dom::NodeKind::Element* element;
        bool under_open_parent;
        Parent parent_identity;
    };
    // Noted once the element's result is known, before any of its children come:
    // a shareable result (not none) is offered to its later siblings.
    TAVNOR_ALWAYS_INLINE inline void note_result(const Noted& noted, std::uint64_t steps,
                                                 std::uint32_t shareable_result);
    // The element's style attribute read into candidates (once per text), or null.
    TAVNOR_ALWAYS_INLINE inline const InlineStyle* inline_style_for(
        const dom::NodeKind::Element& e);
    // The plain way, as Prepared::compute: every matched declaration is inserted
    // into a cascaded map, whose winners are built. Taken without reuse, and for a
    // style attribute that cannot join the packed winners.
    std::expected<ComputedStyle, Error> build_from_matched(const ComputedStyle* parent,
                                                           const InlineStyle* style, bool reuse);
    // How the memos know the element's parent style: by its lineage where one is
    // known (memo_parent), else by its storage (parent_identity).
    struct MemoKeys {
        Parent memo_parent;
        Parent parent_identity;
        bool parent_held;      // the parent is one of results_, which keep it alive
        bool also_by_storage;  // a miss by lineage looks again by storage
    };
    TAVNOR_ALWAYS_INLINE inline MemoKeys memo_keys_of(const ComputedStyle* parent,
                                                      const Parent& parent_identity,
                                                      std::size_t up_at);
    TAVNOR_ALWAYS_INLINE inline std::uint32_t find_in(const Memo& memo, const MemoKeys& keys,
                                                      std::span<const std::uint32_t> key,
                                                      std::uint64_t& hash,
                                                      bool& past_lineage) const;
    // OPTIMIZATION: the element's result through the memos: by its matched rules,
    // else by its winning declarations, else built from the winners and added to
    // both. Its position in results_.
    TAVNOR_ALWAYS_INLINE inline std::uint32_t memoized_result(const ComputedStyle* parent,
                                                              const InlineStyle* style,
                                                              const MemoKeys& keys);
    // The winners of matched_ by one of the two loops: the packed one (one number
    // per priority) when the tables allow it, else the one comparing priorities.
    TAVNOR_ALWAYS_INLINE inline void pick_winners(const ComputedStyle* parent,
                                                  const InlineStyle* style);
    // The winners pick_winners left, in whichever of its three forms, as candidates_.
    void gather_winning_candidates(const InlineStyle* style);

    // A page makes a new Cascader for every frame, whose memo and interning
    // tables would grow from empty each time: the thread keeps the storage of the
    // last walk's tables (never their contents) for the next one to take over.
    // A walk whose tables hold more than max_spare_bytes keeps nothing.
    struct Spare;
    static Spare* thread_spare();  // null once the thread's spare is destroyed
    template <class Visit>
    void for_each_spare_table(Spare& spare, Visit&& visit);
    static constexpr std::size_t max_spare_bytes = std::size_t{16} << 20;

    // Keeps the parent style's storage alive for the walk, so that no other style
    // takes its address while memo entries know it by that address. Children of one
    // parent come one after another, so only a parent unlike the last one is kept.
    // Called only for a parent that is none of results_ (the plain path built it,
    // or the caller did): results_ hold the others' storage already.
    void keep_parent(const Parent& identity, const ComputedStyle* parent);
    Parent last_kept_;
    std::vector<ComputedStyle> kept_parents_;

    // The winning declarations of matched_, in name order: what
    // Prepared::insert_rules and Cascaded::sorted give, without making a
    // candidate of every declaration (an element's rules declare about three times
    // as many as win, and most winner lists were seen before). Into leader_at_
    // when keys_.packed, else into leaders_.
    // Also the winners' memo key into winners_: each winner's canonical
    // declaration, unless it repeats what the element starts with under `parent`.
    void select_winners(const ComputedStyle* parent);
    // The same when keys_.packed, with the candidates of a style attribute taking
    // part as Cascaded::insert would take them after the sheets' (when given,
    // keys_.packed and keys_.one_word hold and every candidate is ranked:
    // inline_joins_winners).
    // The key then ends with `none`, the style attribute's number and the
    // positions of its candidates that won.
    void select_packed_winners(const ComputedStyle* parent, const InlineStyle* style);
    // What the packed loop reads and writes for every winner, as plain pointers:
    // held in registers through the loop instead of read again through `this`
    // after every store.
    struct PackedCursor {
        std::uint64_t* lead_key;
        std::uint32_t* lead_at;
        const PackedPriorities::WinnerFact* facts;
        std::uint32_t* leader;  // the next of leader_at_
        std::uint32_t* winner;  // the next of winners_
    };
    // The leaders of the ranks `present` (lead_key_ and lead_at_ filled by the
    // one-word loop) joined by the style attribute's candidates, into leader_at_
    // and winners_ at the cursor. Out of line: few elements have a style attribute.
    TAVNOR_NOINLINE void add_style_winners(const ComputedStyle* parent, const InlineStyle& style,
                                           std::uint64_t present, PackedCursor cursor);
    // The packed leader of `rank`, added as a winner at the cursor, which moves on;
    // its lead is cleared. Inline at every caller: it runs for every winner, and
    // GCC leaves it out of line once select_packed_winners has three callers of it.
    // Without Leaders::Keep, its position stays only in lead_at_, whence a list the
    // memo does not know is read again (leaders_present_).
    enum class Leaders : std::uint8_t { Keep, InLeadAt };
    template <Leaders leaders = Leaders::Keep>
    TAVNOR_ALWAYS_INLINE static void add_packed_leader(std::size_t rank,
                                                       const ComputedStyle* parent,
                                                       PackedCursor& cursor) {
        const std::uint32_t at = cursor.lead_at[rank];
        cursor.lead_key[rank] = 0;
        if constexpr (leaders == Leaders::Keep) *cursor.leader++ = at;
        const PackedPriorities::WinnerFact& fact = cursor.facts[at];
        if (!repeats_base(fact.value, parent)) *cursor.winner++ = fact.canonical;
    }
    // Marks a style attribute's candidate among the positions in leader_at_:
    // positions in keys_.keys stay below PackedPriorities::max_keys.
    static constexpr std::uint32_t style_candidate_bit = 0x80000000;

    // The first declaration with the same physical name and value as the sheet
    // declaration `index`: winners that differ only in which rule declared the same
    // thing build the same style. When the tables are not packed (the packed ones
    // number them themselves).
    std::uint32_t canonical(std::uint32_t index) {
        if (canonical_of_[index] != none) {
            return canonical_of_[index];
        }
        return find_canonical(index);
    }
    std::uint32_t find_canonical(std::uint32_t index);  // the first time it is asked

    // Whether a winning sheet declaration of value `plain` sets the value the
    // element starts with anyway (its parent's value of an inherited property, else
    // the default): the style is the same without it, so the winners' memo leaves it
    // out of the key and the winner lists that differ only by such declarations
    // meet (`color` repeated on a child of an element that set it).
    static bool repeats_base(const PlainValue& plain, const ComputedStyle* parent) {
        if (plain.inherits && parent != nullptr) {
            if (const PropertyMap::Entry* up = parent->values.entry(plain.id)) {
                return up->second.size() == plain.size &&
                       (up->second.data() == plain.data || same_value(up->second, plain));
            }
        }
        return plain.repeats_default;
    }

    // The position in results_ of the style equal to `built` seen before, or of
    // `built` itself, added: equal styles then share one identity, and so do their
    // children's memo keys. An error is added as it is.
    std::uint32_t intern(std::expected<ComputedStyle, Error> built);

    // A style's lineage: its values of the inherited properties and its custom
    // properties, numbered so that equal ones share a number. A child's style
    // depends on its parent only through these, unless building it read another of
    // the parent's values (`inherit` on a property that is not inherited, declared
    // or given by var()), which is the same for every parent of one lineage and
    // the same winners. So the memos key children by their parent's lineage, and
    // cousins under parents that differ only in margins or display meet; a style
    // whose build read past the lineage is kept under the parent's storage.
    // lineage_of_parent: none when the parent is not one of results_ (the plain
    // path built it).
    std::uint32_t lineage_of_parent(const ComputedStyle& parent);
    std::uint32_t lineage_of(std::uint32_t result);
    // Whether building `built` from candidates_ read more of the parent than its
    // lineage; true when that cannot be told.
    bool read_past_lineage(const ComputedStyle& built) const;
    bool any_read_past_lineage_ = false;            // some build of the walk did
    FlatIndex results_by_values_;                   // values storage to a result holding it
    std::vector<std::uint32_t> same_values_hash_;   // by result: the one before with its hash
    std::vector<std::uint32_t> lineage_by_result_;  // by result: its lineage, none until asked
    std::vector<std::uint32_t> lineage_first_;      // by lineage: a result that has it
    std::vector<std::uint32_t> lineage_before_;     // by lineage: the one before with its hash
    FlatIndex lineages_by_hash_;

    // A style attribute's text read into candidates, once per text: pages repeat
    // the same few style attributes, and reading one costs more than the cascade
    // of the element.
    struct InlineStyle {
        TextOwner text;
        std::vector<Candidate> candidates;
        std::uint32_t number;  // in the order the texts were first read
        bool ranked;           // every candidate's name is declared in the sheets
    };
    // Whether the element's style attribute can join the winners of select_winners,
    // so that the style goes through the winners' memo like any other.
    bool inline_joins_winners(const InlineStyle& style) const {
        return keys_.packed && keys_.one_word && style.ranked;
    }
    // select_packed_winners' scratch: by rank, the position of the style attribute's
    // candidate leading it, or none; and the positions that won, in rank order.
    std::vector<std::uint32_t> inline_leader_;
    std::vector<std::uint32_t> inline_winners_;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    const InlineStyle& inline_style_of(std::string_view style);
    std::unordered_map<std::string, InlineStyle, TextHash, std::equal_to<>> inline_styles_;

    const Prepared& prepared_;
    const dom::Document& document_;
    const Interaction& interaction_;
    StyleReuse reuse_;
    CascadeCounts counts_;
    std::vector<Open> open_;
    StackMatcher matcher_;  // holds the same elements as open_

    // By declaration, none until asked; sized with the packed tables, before any
    // winner is asked about.
    std::vector<std::uint32_t> canonical_of_;
    // By declaration, what repeats_base compares, when the tables are not packed
    // (the packed tables keep it by key); all worked out when the first winner is
    // chosen, which such absurd sheets seldom reach.
    static bool same_value(std::string_view base, const PlainValue& plain);
    std::vector<PlainValue> plain_values_;
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> canonical_by_value_;
    std::vector<std::uint32_t> matched_;  // the rules that matched the element, in order
    // The winners' canonical declarations, the first winner_count_ of them; sized
    // for the most a list can have, so that the winners' loop stores without a
    // test of room.
    std::vector<std::uint32_t> winners_;
    std::size_t winner_count_ = 0;
    std::span<const std::uint32_t> winners_key() const { return {winners_.data(), winner_count_}; }
    // select_winners' scratch: the winner so far by name rank; and the winners as
    // candidates, to build.
    struct Leader {
        std::uint64_t key;  // the packed priority, when keys_.packed
        std::uint32_t rule;
        std::uint32_t i;  // of the rule's declarations
        std::uint32_t name_rank;
    };
    Priority priority(const Leader& leader) const;  // when not keys_.packed
    // Valid where ranks_present_ has its bit; key 0 elsewhere, between elements.
    std::vector<Leader> leader_of_rank_;
    std::vector<std::uint64_t> ranks_present_;  // a bit per name rank, none between elements
    // Each declaration's priority packed into one number, when every part fits:
    // built with the shared tables, read by every walk over them.
    const PackedPriorities& keys_;
    // Sizes the tables below, the first time a winner is chosen.
    void size_winner_tables();
    bool winner_tables_sized_ = false;
    // The packed loop's leaders by name rank: the key so far (0 between elements,
    // which every key ties) and where in keys_.keys it is. Two arrays of plain
    // numbers, so that taking the lead stores twelve bytes, not a Leader.
    std::vector<std::uint64_t> lead_key_;
    std::vector<std::uint32_t> lead_at_;
    // When keys_.packed, the winners in name order as their positions in
    // keys_.keys, or a style attribute's candidate as style_candidate_bit and its
    // position: the first leader_count_ of them. Only a list the winners' memo does
    // not know is turned into candidates. Sized as winners_.
    std::vector<std::uint32_t> leader_at_;
    std::size_t leader_count_ = 0;
    // Or, after the one-word loop without a style attribute (most lists), the ranks
    // that won, each winner's position still in lead_at_: none of them is stored
    // again for the few lists that are built.
    std::uint64_t leaders_present_ = 0;
    bool leaders_in_lead_at_ = false;
    // Otherwise a winning declaration of one name, with the rule that gave it.
    struct Winner {
        std::uint32_t rule;
        std::uint32_t declaration;  // in Prepared::declarations
    };
    std::vector<Winner> leaders_;  // in name order
    std::vector<Candidate> candidates_;
    Memo by_rules_;
    Memo by_winners_;
    // Every distinct result the memos and siblings hand out, kept for the walk: the
    // memos and siblings hold positions in it, and copy a style out only to return it.
    std::vector<std::expected<ComputedStyle, Error>> results_;
    VarResults var_results_;
    FlatIndex interned_by_hash_;                // content hash to the latest style with it
    std::vector<std::uint32_t> interned_next_;  // by style: the one before with its hash
};

}  // namespace tavnor::css
