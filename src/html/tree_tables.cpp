// The simplified table model: table-structure start and end tags while a table is
// open, with implied tbody, tr and colgroup, the end of a column group and a form
// directly in a table part. Everything else in a table goes through the body
// rules, where foster parenting moves it before the table.
#include "html/element_sets.h"
#include "html/tree_builder.h"

namespace tavnor::html {

using dom::NodeId;

namespace {

bool is_section(ElementId element) {
    return element == el::tbody || element == el::thead || element == el::tfoot;
}
bool is_cell(ElementId element) {
    return element == el::td || element == el::th;
}

bool is_table_end(ElementId element) {
    return is_cell(element) || is_section(element) || element == el::tr || element == el::table ||
           element == el::caption || element == el::colgroup;
}

}  // namespace

void Builder::close_cell() {
    // Only a cell of the innermost table counts: a table nested in a cell must not
    // close the cell that holds it.
    for (std::size_t i = open.size(); i-- > 0;) {
        if (open[i].is(kTable)) return;
        if (open[i].is(kCell)) {
            open.truncate(i);
            clear_to_marker();
            return;
        }
    }
}

void Builder::close_fostered() {
    // What sits above the innermost table part on the stack was fostered out of it
    // (with what it holds); the table's structure goes on in the part, as after the
    // HTML standard's "clear the stack back to a table context" (§13.2.6.4.9, "in
    // table"). Content of a cell or a caption is left to the rules below.
    for (std::size_t i = open.size(); i-- > 0;) {
        const OpenElement& at = open[i];
        if (at.is(kFosterTarget)) {
            open.truncate(i + 1);
            return;
        }
        if (at.is(kCell | kTableIsh) || at.element == el::caption) return;
    }
}

Step Builder::insert_table_part(ElementId part) {
    auto inserted = element(std::string(element_name(part)), part, {}, true);
    if (!inserted) return std::unexpected(inserted.error());
    return {};
}

std::expected<bool, dom::Error> Builder::table_rules(Token& token) {
    if (StartTag* tag = std::get_if<StartTag>(&token)) {
        return table_start(tag->element, tag->name, std::move(tag->attributes), tag->self_closing);
    }
    if (const EndTag* end = std::get_if<EndTag>(&token)) return table_end(end->element);
    return false;
}

template <typename Name>
std::expected<bool, dom::Error> Builder::part_content_start(ElementId kind, Name& name,
                                                            dom::Attributes&& attributes,
                                                            bool self_closing) {
    // A column group holds only columns: what else follows it belongs to the table
    // (fostered before it), not inside it.
    if (current_element() == el::colgroup) open.pop();
    if (kind == el::form && (current_flags() & kFosterTarget)) {
        // A form directly in a table part stays there, empty, as the HTML standard
        // has it: pushed and fostered, it would take the rows after it out of the
        // table.
        if (self_closing) report("non-void-html-element-start-tag-with-trailing-solidus");
        auto inserted = element(name_for_element(name), kind, std::move(attributes), false);
        if (!inserted) return std::unexpected(inserted.error());
        return true;
    }
    return false;
}

template <typename Name>
std::expected<bool, dom::Error> Builder::table_start(ElementId kind, Name& name,
                                                     dom::Attributes&& attributes,
                                                     bool self_closing) {
    {
        const bool cell = is_cell(kind);
        const bool row = kind == el::tr;
        const bool part = is_section(kind) || kind == el::caption || kind == el::colgroup;
        if (!cell && !row && !part && kind != el::col) {
            // Content of a cell, nearly always; else directly in a table part.
            if (!(current_flags() & kTableIsh)) return false;
            return part_content_start(kind, name, std::move(attributes), self_closing);
        }
        // A column group holds only columns: rows, cells and sections that follow it
        // belong to the table, not inside it.
        if (kind != el::col && current_element() == el::colgroup) open.pop();
        // What was fostered out of a table part ends where its rows go on.
        if (!(current_flags() & (kTableIsh | kCell))) close_fostered();

        if (cell) {
            close_cell();
            if (current_flags() & kTable) {
                if (auto s = insert_table_part(el::tbody); !s) return std::unexpected(s.error());
            }
            if (current_flags() & kSection) {
                if (auto s = insert_table_part(el::tr); !s) return std::unexpected(s.error());
            }
        } else if (row || part) {
            if (current_flags() & kCell) {
                open.pop();
                clear_to_marker();
            }
            if (current_element() == el::tr) open.pop();
            if (row && (current_flags() & kTable)) {
                if (auto s = insert_table_part(el::tbody); !s) return std::unexpected(s.error());
            }
            if (part && (current_flags() & kSection)) open.pop();
        } else if (current_flags() & kTable) {  // col
            if (auto s = insert_table_part(el::colgroup); !s) return std::unexpected(s.error());
        }

        const bool push = kind != el::col;
        const bool marker = cell || kind == el::caption;
        if (self_closing && push) report("non-void-html-element-start-tag-with-trailing-solidus");
        auto inserted = element(name_for_element(name), kind, std::move(attributes), push);
        if (!inserted) return std::unexpected(inserted.error());
        if (marker) active.emplace_back(std::nullopt);
        return true;
    }
}

bool Builder::table_end(ElementId kind) {
    if (!is_table_end(kind)) {
        // An end tag but the column group's own ends an open column group (the
        // table-structure ones below find what they close the same with it open).
        if (kind != el::col && current_element() == el::colgroup) open.pop();
        return false;
    }
    const std::optional<std::size_t> at = open.topmost(kind, {});
    if (!at) {
        report("unexpected-table-end-tag");
        return true;
    }
    // For these the element found is where pop_to would stop.
    if (is_cell(kind) || kind == el::caption) {
        open.truncate(*at);
        clear_to_marker();
    } else if (kind == el::colgroup) {
        open.truncate(*at);
    } else {
        close_cell();
        pop_to(kind);
    }
    return true;
}

template std::expected<bool, dom::Error> Builder::table_start(ElementId, std::string&,
                                                              dom::Attributes&&, bool);
template std::expected<bool, dom::Error> Builder::table_start(ElementId, TokenBytes&,
                                                              dom::Attributes&&, bool);

}  // namespace tavnor::html
