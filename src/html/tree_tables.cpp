// The simplified table model: table-structure start and end tags while a table is
// open, with implied tbody, tr and colgroup. Everything else in a table goes
// through the body rules, where foster parenting moves it before the table.
#include "html/element_sets.h"
#include "html/tree_builder.h"

namespace tavnor::html {

using dom::NodeId;

namespace {

bool is_section(std::string_view name) {
    return name == "tbody" || name == "thead" || name == "tfoot";
}
bool is_cell(std::string_view name) {
    return name == "td" || name == "th";
}

bool is_table_end(std::string_view name) {
    return is_cell(name) || is_section(name) || name == "tr" || name == "table" ||
           name == "caption" || name == "colgroup";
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

Step Builder::insert_table_part(std::string name) {
    auto inserted = element(std::move(name), {}, true);
    if (!inserted) return std::unexpected(inserted.error());
    return {};
}

std::expected<bool, dom::Error> Builder::table_rules(Token& token) {
    if (StartTag* tag = std::get_if<StartTag>(&token)) {
        const std::string_view name = tag->name;
        const bool cell = is_cell(name);
        const bool row = name == "tr";
        const bool part = is_section(name) || name == "caption" || name == "colgroup";
        if (!cell && !row && !part && name != "col") return false;
        // A column group holds only columns: rows, cells and sections that follow it
        // belong to the table, not inside it.
        if (name != "col" && current_name() == "colgroup") open.pop();

        if (cell) {
            close_cell();
            if (current_flags() & kTable) {
                if (auto s = insert_table_part("tbody"); !s) return std::unexpected(s.error());
            }
            if (current_flags() & kSection) {
                if (auto s = insert_table_part("tr"); !s) return std::unexpected(s.error());
            }
        } else if (row || part) {
            if (current_flags() & kCell) {
                open.pop();
                clear_to_marker();
            }
            if (current_name() == "tr") open.pop();
            if (row && (current_flags() & kTable)) {
                if (auto s = insert_table_part("tbody"); !s) return std::unexpected(s.error());
            }
            if (part && (current_flags() & kSection)) open.pop();
        } else if (current_flags() & kTable) {  // col
            if (auto s = insert_table_part("colgroup"); !s) return std::unexpected(s.error());
        }

        const bool push = name != "col";
        const bool marker = cell || name == "caption";
        if (tag->self_closing && push)
            report("non-void-html-element-start-tag-with-trailing-solidus");
        auto inserted = element(std::move(tag->name), std::move(tag->attributes), push);
        if (!inserted) return std::unexpected(inserted.error());
        if (marker) active.emplace_back(std::nullopt);
        return true;
    }

    const EndTag* end = std::get_if<EndTag>(&token);
    if (end == nullptr || !is_table_end(end->name)) return false;
    const std::string_view name = end->name;
    if (!open.topmost(name)) {
        report("unexpected-table-end-tag");
        return true;
    }
    if (is_cell(name) || name == "caption") {
        pop_to(name);
        clear_to_marker();
    } else if (name == "colgroup") {
        pop_to(name);
    } else {
        close_cell();
        pop_to(name);
    }
    return true;
}

}  // namespace tavnor::html
