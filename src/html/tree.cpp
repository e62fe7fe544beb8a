// Tree construction: the insertion modes, the body rules, node insertion with
// foster parenting, scope tests and popping. Modelled on the HTML standard's tree
// construction (§13.2.6; foster parenting is its "appropriate place for inserting a
// node", §13.2.6.1) with six insertion modes, one kind of scope, a simplified table
// model, and no templates, foreign content, framesets or form pointer.
#include "html/tree.h"

#include <algorithm>
#include <cstring>

#include "base/compiler.h"
#include "html/ascii.h"
#include "html/element_sets.h"
#include "html/tokenizer.h"
#include "html/tree_builder.h"

namespace tavnor::html {

using dom::NodeId;
using dom::NodeKind;

namespace {

bool is_space_text(const Token& token) {
    const Text* text = std::get_if<Text>(&token);
    return text != nullptr && ascii::only_spaces(text->data);
}

// A text's bytes, and its string to store, from a token or from the input.
std::string_view bytes_of(const std::string& data) {
    return data;
}
std::string_view bytes_of(const TokenBytes& data) {
    return data.bytes;
}
std::string taken(std::string& data) {
    return std::move(data);
}
std::string taken(const TokenBytes& data) {
    return data;
}
// The same for a text stored as it stands: a string moves, bytes are copied once.
std::string&& stored(std::string& data) {
    return std::move(data);
}
std::string_view stored(const TokenBytes& data) {
    return data.bytes;
}

const StartTag* start_named(const Token& token, ElementId element) {
    const StartTag* tag = std::get_if<StartTag>(&token);
    return tag != nullptr && tag->element == element ? tag : nullptr;
}

const EndTag* end_named(const Token& token, ElementId element) {
    const EndTag* tag = std::get_if<EndTag>(&token);
    return tag != nullptr && tag->element == element ? tag : nullptr;
}

}  // namespace

std::expected<ParseResult, Error> build(std::string_view text, const ParseOptions& options) {
    Diagnostics diagnostics(options.max_errors);
    auto document = dom::Document::make(options.limits());
    if (!document) return std::unexpected(Error(document.error()));
    Builder builder(std::move(*document));
    // Article markup averages a node per 15 to 25 bytes; reserving ahead keeps the
    // arena from being copied as it grows.
    builder.document.reserve(text.size() / 16 + 8);
    builder.page_has_nul = std::memchr(text.data(), 0, text.size()) != nullptr;
    Tokenizer tokenizer(text, options.max_token_bytes, options.max_attributes);
    // One token for the whole page, which the tokenizer fills and the builder
    // takes apart.
    Token token;
    const char* const readable_end = tokenizer.readable_end();
    // The page's one collector: the body rules below report to it without being
    // told again for every token.
    builder.report_to(diagnostics);
    for (;;) {
        const std::size_t offset = tokenizer.position();
        Step step;
        if (builder.in_raw_text()) [[unlikely]] {
            const TokenRead read = tokenizer.next(builder.raw_context(), diagnostics, token);
            if (!read) return std::unexpected(read.error());
            if (!*read) break;
            step = builder.consume(std::move(token), diagnostics, offset);
        } else {
            // Text and plain tags come as their bytes, without a token built for them.
            const TokenView view = tokenizer.next_view(diagnostics, token);
            const TokenBytes bytes{view.bytes(), view.kind() == TokenView::Kind::Decoded
                                                     ? tokenizer.decoded_end()
                                                     : readable_end};
            switch (view.kind()) {
                case TokenView::Kind::Read: {
                    const TokenRead read = view.read();
                    if (!read) return std::unexpected(read.error());
                    if (!*read) goto input_ended;
                    step = builder.consume(std::move(token), diagnostics, offset);
                    break;
                }
                case TokenView::Kind::Text:
                case TokenView::Kind::Decoded:
                    step = builder.consume_text(bytes, token, diagnostics, offset);
                    break;
                case TokenView::Kind::StartTag:
                    step = builder.consume_start_tag(bytes, view.element(), token, diagnostics,
                                                     offset);
                    break;
                case TokenView::Kind::EndTag:
                    step =
                        builder.consume_end_tag(bytes, view.element(), token, diagnostics, offset);
                    break;
            }
        }
        if (!step) return std::unexpected(Error(step.error()));
    }
input_ended:
    if (!builder.body) {
        if (auto body = builder.ensure_body(); !body) return std::unexpected(Error(body.error()));
    }
    return ParseResult{std::move(builder.document), diagnostics.take_errors(),
                       diagnostics.truncated(), builder.quirks};
}

// ---------------------------------------------------------------- names and scope

std::string_view Builder::name_of(NodeId id) const {
    const dom::Node* node = document.find(id);
    const NodeKind::Element* element = node ? node->kind.element() : nullptr;
    return element ? std::string_view(element->name) : std::string_view();
}

std::optional<RawContext> Builder::raw_context() const {
    if (open.empty()) return std::nullopt;
    const OpenElement& top = open.back();
    if (top.is(kRawText)) return RawContext{top.name, false};
    if (top.is(kEscapableRawText)) return RawContext{top.name, true};
    return std::nullopt;
}

bool Builder::in_scope(ElementId element) const {
    const bool list_item = element == el::li;
    for (std::size_t i = open.size(); i-- > 0;) {
        const OpenElement& at = open[i];
        if (at.element == element) return true;
        if (at.is(kScopeBoundary)) return false;
        if (list_item && (at.element == el::ol || at.element == el::ul)) return false;
    }
    return false;
}

bool Builder::node_in_scope(NodeId node) const {
    for (std::size_t i = open.size(); i-- > 0;) {
        if (open[i].id == node) return true;
        if (open[i].is(kScopeBoundary)) return false;
    }
    return false;
}

void Builder::implied(ElementId except) {
    // Every element with an implied end tag is of the sets: Other spares none.
    while (!open.empty()) {
        const OpenElement& top = open.back();
        if (!top.is(kImpliedEnd) || top.element == except) return;
        open.pop();
    }
}

void Builder::pop_to(ElementId element) {
    if (auto at = open.topmost(element, {})) open.truncate(*at);
}

Step Builder::close_p() {
    if (!in_scope(el::p)) {
        if (auto p = element("p", el::p, {}, true); !p) return std::unexpected(p.error());
    }
    implied(el::p);
    pop_to(el::p);
    return {};
}

void Builder::generic_end(ElementId element, std::string_view name) {
    for (std::size_t i = open.size(); i-- > 0;) {
        if (open[i].named(element, name)) {
            implied(element);
            open.truncate(i);
            return;
        }
        if (open[i].is(kSpecial)) break;
    }
    report("unexpected-end-tag");
}

// ---------------------------------------------------------------- inserting

std::expected<NodeId, dom::Error> Builder::ensure_html() {
    if (html) return *html;
    auto created = document.append_new_element(document.root(), "html", {});
    if (!created) return created;
    html = *created;
    open.clear();
    open.push(*created, "html");
    mode = Mode::BeforeHead;
    return *html;
}

std::expected<NodeId, dom::Error> Builder::ensure_head() {
    if (head) return *head;
    auto root = ensure_html();
    if (!root) return root;
    auto created = document.append_new_element(*root, "head", {});
    if (!created) return created;
    head = *created;
    return *head;
}

std::expected<NodeId, dom::Error> Builder::ensure_body() {
    if (body) return *body;
    if (auto h = ensure_head(); !h) return h;
    auto created = document.append_new_element(*html, "body", {});
    if (!created) return created;
    body = *created;
    open.clear();
    open.push(*html, "html");
    open.push(*body, "body");
    mode = Mode::InBody;
    return *body;
}

Builder::Place Builder::fostered_location(NodeId target) const {
    if (!has(name_of(target), kFosterTarget)) return Place{target, std::nullopt};
    auto table = open.topmost_with(kTable);
    if (!table) return Place{open.empty() ? document.root() : open.front().id, std::nullopt};
    NodeId table_id = open[*table].id;
    if (auto parent = document.parent(table_id)) return Place{*parent, table_id};
    // The adoption agency can leave a table on the stack without a parent.
    return Place{*table > 0 ? open[*table - 1].id : document.root(), std::nullopt};
}

Step Builder::put(const Place& place, NodeId node) {
    if (place.before) return document.insert_before(place.parent, node, *place.before);
    return document.append_created(place.parent, node);
}

std::expected<NodeId, dom::Error> Builder::put_new(const Place& place,
                                                   std::expected<NodeId, dom::Error> created) {
    if (!created) return created;
    if (auto placed = put(place, *created); !placed) {
        (void)document.remove_subtree(*created);
        return std::unexpected(placed.error());
    }
    return created;
}

std::expected<NodeId, dom::Error> Builder::element(std::string&& name, ElementId kind,
                                                   dom::Attributes&& attributes, bool push) {
    // Without fostering the node goes at the end of the current node. OPTIMIZATION:
    // the rest is out of line, so that this stays small for nearly every element.
    if (foster) return placed_element(std::move(name), kind, std::move(attributes), push);
    const NodeId parent = current();
    // The stack copies the name before the token's string moves into the node; the
    // entry gets the node's handle once it exists, and goes again if it fails.
    if (push) open.push(NodeId{}, name, kind);
    auto created = document.append_new_element(parent, std::move(name), std::move(attributes));
    if (!created) {
        if (push) open.pop();
        return created;
    }
    if (push) open.replace(open.size() - 1, *created);
    return *created;
}

TAVNOR_NOINLINE std::expected<NodeId, dom::Error> Builder::placed_element(
    std::string&& name, ElementId kind, dom::Attributes&& attributes, bool push) {
    const Place place = location(current());
    if (push) open.push(NodeId{}, name, kind);
    std::expected<NodeId, dom::Error> created;
    if (!place.before) {
        created = document.append_new_element(place.parent, std::move(name), std::move(attributes));
    } else {
        created = put_new(place, document.create_element(std::move(name), std::move(attributes)));
    }
    if (!created) {
        if (push) open.pop();
        return created;
    }
    if (push) open.replace(open.size() - 1, *created);
    return *created;
}

Step Builder::text(std::string&& data) {
    if (skip_newline) {
        skip_newline = false;
        if (!data.empty() && data.front() == '\n') data.erase(0, 1);
    }
    if (data.empty()) return {};
    // Character data joins the text node right before the insertion point.
    Place place = location(current());
    if (!place.before) return document.append_character_data(place.parent, std::move(data));
    const dom::Node* parent = document.find(place.parent);
    if (parent == nullptr) return std::unexpected(dom::Error::InvalidId);
    // From the end: the table that content is fostered before is a late child.
    const dom::NodeList& children = parent->children;
    auto at = std::find(children.rbegin(), children.rend(), *place.before);
    if (at != children.rend() && at + 1 != children.rend()) {
        const NodeId previous = *(at + 1);
        const dom::Node* node = document.find(previous);
        if (node != nullptr && node->kind.text() != nullptr) {
            return document.append_text(previous, data);
        }
    }
    if (auto placed = put_new(place, document.create_text(std::move(data))); !placed) {
        return std::unexpected(placed.error());
    }
    return {};
}

Step Builder::merge_attrs(NodeId element, const dom::Attributes& attributes) {
    for (const dom::Attribute& attribute : attributes) {
        if (document.attribute(element, attribute.name) != nullptr) continue;
        auto set = document.set_attribute(element, attribute.name, attribute.value);
        if (!set) return std::unexpected(set.error());
    }
    return {};
}

// ---------------------------------------------------------------- token dispatch

Step Builder::consume(Token&& token, Diagnostics& diagnostics, std::size_t offset) {
    diagnostics_ = &diagnostics;
    offset_ = offset;
    // Nearly every token of a page is text or a tag in the body, outside raw text:
    // it goes straight to the body rules, as consume_other would send it.
    const bool text_or_tag = std::holds_alternative<StartTag>(token) ||
                             std::holds_alternative<EndTag>(token) ||
                             std::holds_alternative<Text>(token);
    if (mode == Mode::InBody && text_or_tag &&
        !(current_flags() & (kRawText | kEscapableRawText)) && !start_named(token, el::html)) {
        return in_body(token);
    }
    return consume_other(token);
}

// OPTIMIZATION: the three below go in line into the token loop; what they do not
// take in the body is built and consumed out of line.
TAVNOR_ALWAYS_INLINE inline Step Builder::consume_text(TokenBytes data, Token& token,
                                                       Diagnostics& diagnostics,
                                                       std::size_t offset) {
    if (mode == Mode::InBody) [[likely]] {
        offset_ = offset;
        // Text never goes through the table rules: only directly in a table part
        // can it need fostering. So text in a cell takes body_text's way too.
        if (!foster && !(current_flags() & kTableIsh)) [[likely]]
            return body_text(data);
        return text_near_table(data);
    }
    return consume_built<Text>(token, diagnostics, offset, data);
}

TAVNOR_ALWAYS_INLINE inline Step Builder::consume_start_tag(TokenBytes name, ElementId element,
                                                            Token& token, Diagnostics& diagnostics,
                                                            std::size_t offset) {
    // html merges into html in every mode, and image is renamed by body_start.
    if (mode == Mode::InBody && element != el::html &&
        !(element == ElementId::Other && name.bytes == "image")) [[likely]] {
        offset_ = offset;
        if (away_from_tables()) [[likely]] {
            return body_start_tag(element, name, dom::Attributes(), false);
        }
        return start_near_table(element, name);
    }
    return consume_built<StartTag>(token, diagnostics, offset, name, dom::Attributes(), false,
                                   element);
}

TAVNOR_ALWAYS_INLINE inline Step Builder::consume_end_tag(TokenBytes name, ElementId element,
                                                          Token& token, Diagnostics& diagnostics,
                                                          std::size_t offset) {
    if (mode == Mode::InBody) [[likely]] {
        offset_ = offset;
        if (away_from_tables()) [[likely]] {
            // A formatting element's end tag is decided by the adoption agency,
            // whose usual case is in line; body_end would send it there.
            if (flags_of(element) & kFormatting) return adoption(element);
            return body_end(element, name.bytes);
        }
        return end_near_table(element, name.bytes);
    }
    return consume_built<EndTag>(token, diagnostics, offset, name, element);
}

template <typename Kind, typename... Parts>
TAVNOR_NOINLINE Step Builder::consume_built(Token& token, Diagnostics& diagnostics,
                                            std::size_t offset, Parts&&... parts) {
    token.emplace<Kind>(std::forward<Parts>(parts)...);
    return consume(std::move(token), diagnostics, offset);
}

Step Builder::consume_other(Token& token) {
    // Content of a raw-text element: its text goes straight in, its end tag pops it.
    if (current_flags() & (kRawText | kEscapableRawText)) {
        if (const EndTag* end = std::get_if<EndTag>(&token);
            end && std::string_view(end->name) == current_name()) {
            open.pop();
            return {};
        }
        if (Text* text_token = std::get_if<Text>(&token)) return text(std::move(text_token->data));
    }

    if (Comment* comment = std::get_if<Comment>(&token)) {
        NodeId parent =
            mode == Mode::Initial || mode == Mode::AfterBody ? document.root() : current();
        auto created = document.append_created_or_remove(
            parent, document.create(NodeKind::Comment{std::move(comment->data)}));
        if (!created) return std::unexpected(created.error());
        return {};
    }
    if (Doctype* doctype = std::get_if<Doctype>(&token)) {
        if (mode != Mode::Initial || doctype_seen) {
            report("unexpected-doctype");
            return {};
        }
        doctype_seen = true;
        quirks = doctype->force_quirks || doctype->name != "html";
        auto created = document.append_created_or_remove(
            document.root(), document.create(NodeKind::Doctype{std::move(doctype->name)}));
        if (!created) return std::unexpected(created.error());
        return {};
    }
    return dispatch(token);
}

Step Builder::dispatch(Token& token) {
    for (;;) {
        if (mode == Mode::Initial) {
            if (is_space_text(token)) return {};
            if (auto root = ensure_html(); !root) return std::unexpected(root.error());
            continue;  // reprocess in before-head
        }
        if (const StartTag* tag = start_named(token, el::html))
            return merge_attrs(*html, tag->attributes);

        switch (mode) {
            case Mode::Initial:
                break;  // handled above
            case Mode::BeforeHead: {
                if (is_space_text(token)) return {};
                auto created = ensure_head();
                if (!created) return std::unexpected(created.error());
                open.push(*created, "head");
                mode = Mode::InHead;
                if (const StartTag* tag = start_named(token, el::head)) {
                    return merge_attrs(*created, tag->attributes);
                }
                continue;
            }
            case Mode::InHead: {
                if (Text* text_token = std::get_if<Text>(&token);
                    text_token && ascii::only_spaces(text_token->data)) {
                    return text(std::move(text_token->data));
                }
                if (end_named(token, el::head)) {
                    if (!open.empty()) open.pop();
                    mode = Mode::AfterHead;
                    return {};
                }
                if (StartTag* tag = std::get_if<StartTag>(&token)) {
                    static constexpr ElementId head_elements[] = {
                        el::base,   el::link,    el::meta,     el::title,   el::style,
                        el::script, el::bgsound, el::basefont, el::noframes};
                    if (std::ranges::find(head_elements, tag->element) != std::end(head_elements)) {
                        bool push = !(flags_of(tag->element) & kVoid);
                        auto inserted = element(std::move(tag->name), tag->element,
                                                std::move(tag->attributes), push);
                        if (!inserted) return std::unexpected(inserted.error());
                        return {};
                    }
                    if (tag->element == el::head) {
                        report("unexpected-head");
                        return {};
                    }
                }
                if (head) open.remove(*head);
                mode = Mode::AfterHead;
                continue;
            }
            case Mode::AfterHead: {
                if (Text* text_token = std::get_if<Text>(&token);
                    text_token && ascii::only_spaces(text_token->data)) {
                    return text(std::move(text_token->data));
                }
                auto created = ensure_body();
                if (!created) return std::unexpected(created.error());
                if (const StartTag* tag = start_named(token, el::body)) {
                    return merge_attrs(*created, tag->attributes);
                }
                return in_body(token);
            }
            case Mode::InBody:
                return in_body(token);
            case Mode::AfterBody: {
                if (end_named(token, el::html)) return {};
                mode = Mode::InBody;
                return in_body(token);
            }
        }
        return {};
    }
}

Step Builder::in_body(Token& token) {
    // Away from tables (none open, the current node no table part, no fostering
    // under way) the rules below reduce to this.
    if (away_from_tables()) {
        if (Text* text_token = std::get_if<Text>(&token)) return body_text(text_token->data);
        if (StartTag* start = std::get_if<StartTag>(&token)) return body_start(*start);
        if (const EndTag* end = std::get_if<EndTag>(&token))
            return body_end(end->element, end->name);
        return {};
    }
    return in_body_near_table(token);
}

// Text whose current node may be a table part. Only there does it differ from body
// text: white space goes into the part as it is, without reopening formatting
// elements (which would put them, and the rows after them, inside the table), and
// anything else ends an open column group and is fostered before the table.
template <typename Data>
Step Builder::table_text(Data& data) {
    if (current_flags() & kTableIsh) {
        if (ascii::only_spaces(bytes_of(data))) {
            // Indentation between rows and cells, mostly: at the end of the part.
            if (skip_newline) return text(taken(data));
            if (bytes_of(data).empty()) return {};
            return document.append_character_data(current(), stored(data));
        }
        if (current_element() == el::colgroup) open.pop();
    }
    const bool saved = foster;
    foster = (current_flags() & kTableIsh) != 0;
    const Step step = body_text(data);
    foster = saved;
    return step;
}

// Out of line, so that in_body stays small enough to go inline where it is called.
TAVNOR_NOINLINE Step Builder::in_body_near_table(Token& token) {
    // The table rules take tags alone: text, most of what a table's cells hold,
    // differs from body text only directly in a table part.
    if (Text* text_token = std::get_if<Text>(&token)) return table_text(text_token->data);
    if (open.has_table()) {
        auto handled = table_rules(token);
        if (!handled) return std::unexpected(handled.error());
        if (*handled) return {};
    }
    const bool saved = foster;
    foster = (current_flags() & kTableIsh) != 0;
    Step step;
    if (StartTag* start = std::get_if<StartTag>(&token)) {
        step = body_start(*start);
    } else if (const EndTag* end = std::get_if<EndTag>(&token)) {
        step = body_end(end->element, end->name);
    }
    foster = saved;
    return step;
}

// in_body_near_table's steps for each of the three.
Step Builder::text_near_table(TokenBytes data) {
    return table_text(data);
}

Step Builder::start_near_table(ElementId kind, TokenBytes name) {
    if (open.has_table()) {
        auto handled = table_start(kind, name, dom::Attributes(), false);
        if (!handled) return std::unexpected(handled.error());
        if (*handled) return {};
    }
    const bool saved = foster;
    foster = (current_flags() & kTableIsh) != 0;
    const Step step = body_start_tag(kind, name, dom::Attributes(), false);
    foster = saved;
    return step;
}

Step Builder::end_near_table(ElementId kind, std::string_view name) {
    if (open.has_table() && table_end(kind)) return {};
    const bool saved = foster;
    foster = (current_flags() & kTableIsh) != 0;
    const Step step = body_end(kind, name);
    foster = saved;
    return step;
}

// OPTIMIZATION: in line in the token loop for nearly every text of a page: nothing to reopen,
// no NUL anywhere, its first byte kept and no fostering, it goes at the end of the
// current node. Everything else is body_text_steps.
TAVNOR_ALWAYS_INLINE inline Step Builder::body_text(TokenBytes data) {
    if (!page_has_nul && !skip_newline && !foster && !data.bytes.empty() && nothing_to_reopen())
        [[likely]] {
        return document.append_character_data(current(), data.bytes);
    }
    return body_text_steps(data);
}

TAVNOR_NOINLINE Step Builder::body_text_steps(TokenBytes data) {
    // A page with a NUL byte takes the way that looks for NULs in every text.
    if (page_has_nul) {
        std::string text = data;
        return body_text(text);
    }
    if (auto reopened = reconstruct(); !reopened) return reopened;
    if (!skip_newline && !foster && !data.bytes.empty()) {
        return document.append_character_data(current(), data.bytes);
    }
    return text(data);
}

Step Builder::body_text(std::string& data) {
    if (page_has_nul && std::memchr(data.data(), 0, data.size()) != nullptr) {
        report("unexpected-null-character");
        std::erase(data, '\0');
    }
    if (auto reopened = reconstruct(); !reopened) return reopened;
    // Nearly every run of body text keeps its first byte and goes at the end of the
    // current node: what text() would do with it, without its call and frame.
    if (!skip_newline && !foster && !data.empty()) {
        return document.append_character_data(current(), std::move(data));
    }
    return text(std::move(data));
}

Step Builder::body_start(StartTag& tag) {
    if (tag.element == ElementId::Other && std::string_view(tag.name) == "image") {
        report("unexpected-image-tag");
        tag.name = "img";
        tag.element = el::img;
    }
    return body_start_tag(tag.element, std::move(tag.name), std::move(tag.attributes),
                          tag.self_closing);
}

template <typename Name>
Step Builder::body_start_tag(ElementId kind, Name&& name, dom::Attributes&& attributes,
                             bool self_closing) {
    if (kind == el::body) {
        if (!body) return {};
        return merge_attrs(*body, attributes);
    }
    if (kind == el::head) {
        report("unexpected-start-tag");
        return {};
    }
    const std::uint16_t flags = flags_of(kind);
    if ((flags & kBlock) && in_scope(el::p)) {
        if (auto closed = close_p(); !closed) return closed;
    }
    // One jump on the element id for the rules of particular elements.
    bool marker = false;
    bool skips_newline = false;
    // Formatting elements are reopened in front of inline content. A list item is
    // not: reopened in front of it, they would take it and every later item of its
    // list inside them. Its content reopens them within the item.
    const bool reopens = !(flags & (kBlock | kListItem));
    switch (number(kind)) {
        case number(el::a): {
            bool listed = std::ranges::any_of(active, [&](const std::optional<NodeId>& entry) {
                return entry && name_of(*entry) == "a";
            });
            if (listed) {
                if (auto adopted = adoption(el::a); !adopted) return adopted;
            }
            break;
        }
        case number(el::li):
            if (in_scope(el::li)) {
                implied(el::li);
                pop_to(el::li);
            }
            if (in_scope(el::p)) {
                if (auto closed = close_p(); !closed) return closed;
            }
            break;
        case number(el::dd):
        case number(el::dt):
            for (ElementId item : {el::dd, el::dt}) {
                if (in_scope(item)) {
                    implied(item);
                    pop_to(item);
                    break;
                }
            }
            if (in_scope(el::p)) {
                if (auto closed = close_p(); !closed) return closed;
            }
            break;
        case number(el::button):
            if (in_scope(el::button)) {
                implied(ElementId::Other);
                pop_to(el::button);
            }
            break;
        case number(el::option):
            if (current_element() == el::option) open.pop();
            break;
        case number(el::optgroup):
            if (current_element() == el::option) open.pop();
            if (current_element() == el::optgroup) open.pop();
            break;
        case number(el::applet):
        case number(el::object):
        case number(el::marquee):
            marker = true;
            break;
        case number(el::pre):
        case number(el::listing):
        case number(el::textarea):
            skips_newline = true;
            break;
        default:
            if ((flags & kHeading) && (current_flags() & kHeading)) open.pop();
            break;
    }

    if (reopens) {
        if (auto reopened = reconstruct(); !reopened) return reopened;
    }
    const bool is_void = (flags & kVoid) != 0;
    if (self_closing && !is_void) {
        report("non-void-html-element-start-tag-with-trailing-solidus");
    }
    auto inserted = element(name_for_element(name), kind, std::move(attributes), !is_void);
    if (!inserted) return std::unexpected(inserted.error());
    if (flags & kFormatting) add_format(*inserted);
    if (marker) active.emplace_back(std::nullopt);
    if (skips_newline) skip_newline = true;
    return {};
}

Step Builder::body_end(ElementId kind, std::string_view name) {
    const std::uint16_t flags = flags_of(kind);
    if (kind == el::p) return close_p();
    if (kind == el::body || kind == el::html) {
        mode = Mode::AfterBody;
        return {};
    }
    if (kind == el::br) {
        report("unexpected-br-end-tag");
        if (auto reopened = reconstruct(); !reopened) return reopened;
        auto inserted = element("br", el::br, {}, false);
        if (!inserted) return std::unexpected(inserted.error());
        return {};
    }
    if (flags & kFormatting) return adoption(kind);
    if (kind == el::li || kind == el::dd || kind == el::dt) {
        if (in_scope(kind)) {
            implied(kind);
            pop_to(kind);
        } else {
            report("unexpected-end-tag");
        }
        return {};
    }
    if (flags & kHeading) {
        if (auto heading = open.topmost_with(kHeading)) {
            open.truncate(*heading);
            return {};
        }
        report("unexpected-end-tag");
        return {};
    }
    if ((flags & kBlock) || kind == el::form || kind == el::button) {
        // A block end tag closes what was left open inside the block, as the HTML
        // standard does. Stopping at the first special element instead would leave
        // "<div><p>x</div>" and "<ul><li>x</ul>" open, and a page made of such
        // blocks would nest ever deeper until it hit the depth limit.
        if (in_scope(kind)) {
            implied(kind);
            pop_to(kind);
        } else {
            report("unexpected-end-tag");
        }
        return {};
    }
    if (kind == el::applet || kind == el::object || kind == el::marquee) {
        if (in_scope(kind)) {
            pop_to(kind);
            clear_to_marker();
        }
        return {};
    }
    generic_end(kind, name);
    return {};
}

}  // namespace tavnor::html
