// The tree builder's state and steps, shared by its source files (tree.cpp for the
// insertion modes and the body rules, tree_formatting.cpp for the active formatting
// elements and the adoption agency, tree_tables.cpp for tables). Internal to html.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/compiler.h"
#include "dom/document.h"
#include "html/diagnostics.h"
#include "html/open_elements.h"
#include "html/token.h"
#include "html/token_bytes.h"

namespace tavnor::html {

enum class Mode : std::uint8_t { Initial, BeforeHead, InHead, AfterHead, InBody, AfterBody };

using Step = std::expected<void, dom::Error>;

// A name for Builder::element(): a token's string is moved on, bytes still in the
// input are passed as they are.
inline std::string&& name_for_element(std::string& name) {
    return std::move(name);
}
inline const TokenBytes& name_for_element(const TokenBytes& name) {
    return name;
}

class Builder {
  public:
    explicit Builder(dom::Document document) : document(std::move(document)) {}

    // The raw-text context for the next token, from the current node.
    std::optional<RawContext> raw_context() const;
    bool in_raw_text() const {
        return !open.empty() && open.back().is(kRawText | kEscapableRawText);
    }
    Step consume(Token&& token, Diagnostics& diagnostics, std::size_t offset);
    // Where the consume_ calls below report, set once for the page.
    void report_to(Diagnostics& diagnostics) { diagnostics_ = &diagnostics; }
    // consume for the tokens that Tokenizer::next_view hands over as bytes, outside
    // raw text. In the body, nearly always, the body rules take the bytes as they
    // are and report where report_to said; elsewhere the bytes are built into
    // `token`, the loop's, and consumed with `diagnostics`.
    Step consume_text(TokenBytes data, Token& token, Diagnostics& diagnostics, std::size_t offset);
    Step consume_start_tag(TokenBytes name, ElementId element, Token& token,
                           Diagnostics& diagnostics, std::size_t offset);
    Step consume_end_tag(TokenBytes name, ElementId element, Token& token, Diagnostics& diagnostics,
                         std::size_t offset);
    std::expected<dom::NodeId, dom::Error> ensure_body();

    std::optional<dom::NodeId> html;
    std::optional<dom::NodeId> head;
    std::optional<dom::NodeId> body;
    dom::Document document;
    OpenElements open;                               // the stack of open elements
    std::vector<std::optional<dom::NodeId>> active;  // active formatting elements; empty = marker
    bool foster = false;
    bool skip_newline = false;
    bool quirks = true;
    bool doctype_seen = false;
    // Whether the page holds a NUL byte anywhere. Without one no text token can
    // hold one (references never decode to NUL), and body text is not searched
    // for it token by token.
    bool page_has_nul = true;
    Mode mode = Mode::Initial;

  private:
    // consume for a token the consume_ calls above build, in `token`, from `parts`.
    template <typename Kind, typename... Parts>
    TAVNOR_NOINLINE Step consume_built(Token& token, Diagnostics& diagnostics, std::size_t offset,
                                       Parts&&... parts);

    // Where a new node goes: at the end of `parent`, or before `before`.
    struct Place {
        dom::NodeId parent;
        std::optional<dom::NodeId> before;
    };

    // Reporting context of the token being processed.
    void report(std::string_view code) { diagnostics_->add(offset_, code); }

    // --- tree.cpp: modes and body rules
    // consume for any token that is not text or a tag in the body.
    Step consume_other(Token& token);
    Step dispatch(Token& token);
    Step in_body(Token& token);
    // Whether in_body would send a text or tag straight to its rule: no table
    // open, the current node no table part, no fostering under way.
    bool away_from_tables() const {
        return !foster && !open.has_table() && !(current_flags() & kTableIsh);
    }
    Step in_body_near_table(Token& token);  // in_body with table rules and fostering
    // The same for text and plain tags still in the input.
    Step text_near_table(TokenBytes data);
    Step start_near_table(ElementId kind, TokenBytes name);
    Step end_near_table(ElementId kind, std::string_view name);
    // Text near a table, from a token (a string) or from the input (TokenBytes).
    template <typename Data>
    Step table_text(Data& data);
    Step body_text(std::string& data);
    // The same for text still in the input, turned into a string only where it is
    // stored.
    Step body_text(TokenBytes data);
    Step body_text_steps(TokenBytes data);
    Step body_start(StartTag& tag);
    // body_start after the "image" rename, for a name held in a string or still in
    // the input (TokenBytes).
    template <typename Name>
    Step body_start_tag(ElementId kind, Name&& name, dom::Attributes&& attributes,
                        bool self_closing);
    // `name` is compared only for elements outside the sets (Other).
    Step body_end(ElementId kind, std::string_view name);

    // --- tree.cpp: creating and inserting
    std::expected<dom::NodeId, dom::Error> ensure_html();
    std::expected<dom::NodeId, dom::Error> ensure_head();
    // `kind` is the name's element id, which the caller has from the token or
    // its rule.
    std::expected<dom::NodeId, dom::Error> element(std::string&& name, ElementId kind,
                                                   dom::Attributes&& attributes, bool push);
    // The same for a name still in the input, which the stack copies from there
    // once the node exists. OPTIMIZATION: in line in the start-tag rules that take a tag's bytes:
    // nearly every element of a page is inserted here.
    TAVNOR_ALWAYS_INLINE std::expected<dom::NodeId, dom::Error> element(
        const TokenBytes& name, ElementId kind, dom::Attributes&& attributes, bool push) {
        if (foster) return placed_element(name, kind, std::move(attributes), push);
        auto created = document.append_new_element(current(), name, std::move(attributes));
        if (created && push) open.push(*created, name, kind);
        return created;
    }
    // element() while fostering: where the node goes is looked for.
    std::expected<dom::NodeId, dom::Error> placed_element(std::string&& name, ElementId kind,
                                                          dom::Attributes&& attributes, bool push);
    Step text(std::string&& data);
    Place location(dom::NodeId target) const {
        return foster ? fostered_location(target) : Place{target, std::nullopt};
    }
    Place fostered_location(dom::NodeId target) const;  // location while fostering
    Step put(const Place& place, dom::NodeId node);
    // put for a node just created (or the error of creating it): the node is removed
    // again when it cannot go there, as the document's fused appends do.
    std::expected<dom::NodeId, dom::Error> put_new(const Place& place,
                                                   std::expected<dom::NodeId, dom::Error> created);
    Step merge_attrs(dom::NodeId element, const dom::Attributes& attributes);

    // --- tree.cpp: scope and popping
    dom::NodeId current() const { return open.empty() ? document.root() : open.back().id; }
    std::string_view name_of(dom::NodeId id) const;
    std::string_view current_name() const {
        return open.empty() ? "" : std::string_view(open.back().name);
    }
    ElementId current_element() const {
        return open.empty() ? ElementId::Other : open.back().element;
    }
    std::uint16_t current_flags() const { return open.empty() ? 0 : open.back().flags; }
    // Scope tests, implied end tags and popping to an element are asked only of
    // elements of the sets, so they compare ids alone.
    bool in_scope(ElementId element) const;
    bool node_in_scope(dom::NodeId node) const;
    // Pops elements with implied end tags but `except` (Other: none spared).
    void implied(ElementId except);
    void pop_to(ElementId element);
    Step close_p();
    void generic_end(ElementId element, std::string_view name);

    // --- tree_formatting.cpp
    void add_format(dom::NodeId element);
    // Reopens the formatting elements closed since they were listed. Called for
    // nearly every text and inline tag, and mostly with nothing to do: the list's
    // last entry is a marker or still open.
    Step reconstruct() {
        if (nothing_to_reopen()) return {};
        return reopen_formatting();
    }
    bool nothing_to_reopen() const {
        return active.empty() || !active.back() || open.contains(*active.back());
    }
    Step reopen_formatting();
    void clear_to_marker();
    // The adoption agency for the end tag of a formatting element. The usual case,
    // "<em>x</em>", is decided in line: the element is the current node and the
    // list's last entry, which the steps would find first in the list, open and in
    // scope with no special element above it, and pop from both.
    Step adoption(ElementId subject) {
        if (!open.empty() && !active.empty() && active.back() && *active.back() == open.back().id &&
            open.back().element == subject) {
            open.pop();
            active.pop_back();
            return {};
        }
        return adoption_steps(subject);
    }
    Step adoption_steps(ElementId subject);
    std::optional<std::size_t> active_index(dom::NodeId node) const;

    // --- tree_tables.cpp: true when the token was a table-structure token
    std::expected<bool, dom::Error> table_rules(Token& token);
    // The same for a start tag (its name a string or bytes in the input; moved from
    // only when taken) and for an end tag, which never fails.
    template <typename Name>
    std::expected<bool, dom::Error> table_start(ElementId kind, Name& name,
                                                dom::Attributes&& attributes, bool self_closing);
    bool table_end(ElementId kind);
    // table_start for any other start tag while the current node is a table part:
    // ends a column group, takes a form.
    template <typename Name>
    std::expected<bool, dom::Error> part_content_start(ElementId kind, Name& name,
                                                       dom::Attributes&& attributes,
                                                       bool self_closing);
    Step insert_table_part(ElementId part);
    void close_cell();
    // Pops what was fostered out of the innermost table part, before a table
    // structure start tag while the current node is no table part or cell.
    void close_fostered();

    Diagnostics* diagnostics_ = nullptr;
    std::size_t offset_ = 0;
};

}  // namespace tavnor::html
