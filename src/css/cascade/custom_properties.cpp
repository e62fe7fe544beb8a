/*
 * Finds var() calls in a value's text and replaces them with what an element's custom properties
 * resolve to. The dependency walk and the resolver both read a text through vars and then
 * argument. cyclic_names turns the references of a whole map into a graph and searches it for
 * cycles; VarResolver takes such a set as given and recurses between resolve_name and
 * resolve_value. Broken syntax and exceeded limits travel up as an Error, while a reference that
 * has no value comes back as an empty optional, so that a fallback can still take over.
 */
#include "css/cascade/custom_properties.h"

#include <algorithm>
#include <unordered_map>

#include "css/syntax/scanner.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// A var( right after one of these belongs to a longer name: `myvar(` is not a call.
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

std::expected<std::vector<VarCall>, Error> vars(std::string_view text) {
    std::vector<VarCall> calls;
    char quote = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char c = text[at];
        if (quote != 0) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (c == '\\') {
                ++at;
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '\\') {
            ++at;
            continue;
        }
        if (c != 'v' || text.compare(at, 4, "var(") != 0) continue;
        if (at > 0 && is_name_character(text[at - 1])) continue;
        Scanner scanner(text.substr(at + 4), var_nesting_limit);
        auto piece = scanner.until(")");
        if (!piece) return std::unexpected(piece.error());
        if (piece->stop != ')') return std::unexpected(Error::Syntax);
        // The position counts from just after the "(": in `a var(--x) b` the call starts at 2 and
        // ends at 2 + 4 + 4 = 10.
        std::size_t end = at + 4 + scanner.position();
        calls.push_back(VarCall{at, end, std::move(piece->text)});
        // The loop's increment then lands just after the call, so a var( nested in the argument is
        // not listed here; dependencies and resolve_value reach it through the fallback.
        at = end - 1;
    }
    return calls;
}

// Both results are views into `text`, which must outlive them. `--a, 1px` gives the name `--a` and
// a fallback that keeps its leading space; `--a,` gives an empty fallback, which is not the same
// as none.
std::expected<VarArgument, Error> argument(std::string_view text) {
    Scanner scanner(text, var_nesting_limit);
    auto name_piece = scanner.until(",");
    if (!name_piece) return std::unexpected(name_piece.error());
    // The name is a prefix of the argument; find it there so the view stays valid.
    std::size_t name_end = name_piece->stop ? scanner.position() - 1 : text.size();
    std::string_view name = text::trim(text.substr(0, name_end));
    if (name.size() < 3 || !name.starts_with("--")) return std::unexpected(Error::Syntax);
    VarArgument out{name, std::nullopt};
    if (name_piece->stop) out.fallback = text.substr(scanner.position());
    return out;
}

// Names are appended as they are met, repeats included: `var(--a, var(--b))` gives --a, then --b.
// A fallback's names count whether or not it would be used, so a cycle can run through one.
std::expected<void, Error> dependencies(std::string_view text, std::size_t depth,
                                        std::vector<std::string>& names) {
    if (depth > max_dependency_depth) return std::unexpected(Error::NestingLimit);
    auto calls = vars(text);
    if (!calls) return std::unexpected(calls.error());
    for (const VarCall& call : *calls) {
        auto arg = argument(call.argument);
        if (!arg) return std::unexpected(arg.error());
        names.emplace_back(arg->name);
        if (arg->fallback) {
            if (auto inner = dependencies(*arg->fallback, depth + 1, names); !inner) return inner;
        }
    }
    return {};
}

namespace {

// Tarjan's strongly connected components over the reference graph: a name is on a
// cycle when its component has more than one name or it refers to itself. Linear
// in the graph, where walking every path from every name would be exponential.
// The path limit is checked on the longest path through the components, each
// counted by its size (exact for chains and simple cycles).
class CycleFinder {
  public:
    explicit CycleFinder(std::unordered_map<std::string_view, std::vector<std::string>> edges)
        : edges_(std::move(edges)) {}

    std::expected<std::unordered_set<std::string>, Error> run() {
        for (const auto& [name, targets] : edges_) {
            if (!index_.contains(name)) {
                if (auto visited = visit(name); !visited) return std::unexpected(visited.error());
            }
        }
        return std::move(cyclic_);
    }

  private:
    std::expected<void, Error> visit(std::string_view name) {
        // A name stays on the stack while its visit runs, so this also bounds the recursion.
        if (stack_.size() >= max_dependency_path) return std::unexpected(Error::NestingLimit);
        std::size_t my_index = next_index_++;
        index_[name] = my_index;
        low_[name] = my_index;
        stack_.push_back(name);
        on_stack_.insert(name);

        const std::vector<std::string>* targets = targets_of(name);
        if (targets != nullptr) {
            for (const std::string& target : *targets) {
                std::string_view t = target;
                if (!index_.contains(t)) {
                    if (auto visited = visit(t); !visited) return visited;
                    low_[name] = std::min(low_[name], low_[t]);
                } else if (on_stack_.contains(t)) {
                    // A target seen before but no longer on the stack is in a closed component,
                    // which has no path back to this name, so it is passed over.
                    low_[name] = std::min(low_[name], index_[t]);
                }
            }
        }
        // Nothing below reached a name earlier on the stack, so this name is the root: it and
        // everything above it on the stack form one component.
        if (low_[name] == my_index) return close_component(name);
        return {};
    }

    // Pops the component rooted at `name`. Every component reachable from it has
    // been closed already, so its longest path is known here.
    std::expected<void, Error> close_component(std::string_view name) {
        auto first = std::find(stack_.begin(), stack_.end(), name);
        std::vector<std::string_view> members(first, stack_.end());
        stack_.erase(first, stack_.end());
        std::size_t id = longest_.size();
        // All members get their component before any reference is followed, because the next loop
        // looks up targets that may be members themselves.
        for (std::string_view member : members) {
            on_stack_.erase(member);
            component_[member] = id;
        }
        bool cyclic = members.size() > 1;
        std::size_t below = 0;
        for (std::string_view member : members) {
            const std::vector<std::string>* targets = targets_of(member);
            if (targets == nullptr) continue;
            for (const std::string& target : *targets) {
                std::size_t other = component_.at(target);
                if (other == id) {
                    cyclic = true;
                } else {
                    below = std::max(below, longest_[other]);
                }
            }
        }
        // If a refers to b and b to c, c closes with 1, b with 2 and a with 3. The push stores the
        // length at index `id`.
        longest_.push_back(members.size() + below);
        // The stack check does not count names already popped: 40 names leading to a closed
        // component of length 30 make 70, which is caught here.
        if (longest_.back() > max_dependency_path) return std::unexpected(Error::NestingLimit);
        if (cyclic) {
            for (std::string_view member : members) cyclic_.emplace(member);
        }
        return {};
    }

    // Null for a name that is referenced but not declared; it is a leaf and counts as one name on
    // a path.
    const std::vector<std::string>* targets_of(std::string_view name) const {
        auto it = edges_.find(name);
        return it == edges_.end() ? nullptr : &it->second;
    }

    // The views below point to these keys and target strings, so the map must not change during
    // the search. The names in cyclic_ are copies, as they outlive it.
    std::unordered_map<std::string_view, std::vector<std::string>> edges_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::unordered_map<std::string_view, std::size_t> low_;
    std::unordered_map<std::string_view, std::size_t> component_;
    std::vector<std::size_t> longest_;  // by component: most names on a path from it
    std::vector<std::string_view> stack_;
    std::unordered_set<std::string_view> on_stack_;
    std::unordered_set<std::string> cyclic_;
    std::size_t next_index_ = 0;
};

}  // namespace

// A single value whose references cannot be read fails the whole map.
std::expected<std::unordered_set<std::string>, Error> cyclic_names(const PropertyMap& raw) {
    std::unordered_map<std::string_view, std::vector<std::string>> edges;
    bool any_reference = false;
    for (const auto& [name, value] : raw) {
        std::vector<std::string> names;
        if (auto found = dependencies(value, 0, names); !found)
            return std::unexpected(found.error());
        any_reference = any_reference || !names.empty();
        edges.emplace(name, std::move(names));
    }
    if (!any_reference) return std::unordered_set<std::string>{};
    return CycleFinder(std::move(edges)).run();
}

std::expected<std::optional<std::string>, Error> VarResolver::resolve_name(std::string_view name,
                                                                           std::size_t depth) {
    std::string key(name);
    if (cyclic_.contains(key) || resolving_.contains(key)) return std::nullopt;
    const Text* raw = raw_.find(name);
    if (raw == nullptr) return std::nullopt;
    if (auto it = done_.find(key); it != done_.end()) {
        // Resolving it again here would reach just as far below this depth.
        if (depth + it->second.height >= max_resolve_depth)
            return std::unexpected(Error::NestingLimit);
        deepest_ = std::max(deepest_, depth + it->second.height);
        return it->second.value;
    }
    // deepest_ restarts at this depth to measure this name alone, and the outer maximum is merged
    // back afterwards. A plain value resolved at depth 0 reaches depth 1, so its height is 1; met
    // again at depth 64, 64 + 1 = 65 gives NestingLimit, just as resolving it there would.
    std::size_t outer_deepest = deepest_;
    deepest_ = depth;
    resolving_.insert(key);
    auto value = resolve_value(*raw, depth + 1);
    resolving_.erase(key);
    if (!value) return value;
    std::size_t height = deepest_ - depth;
    deepest_ = std::max(outer_deepest, deepest_);
    done_.emplace(std::move(key), Resolved{*value, height});
    return value;
}

std::expected<std::optional<std::string>, Error> VarResolver::resolve_value(std::string_view text,
                                                                            std::size_t depth) {
    if (depth >= max_resolve_depth) return std::unexpected(Error::NestingLimit);
    deepest_ = std::max(deepest_, depth);
    auto calls = vars(text);
    if (!calls) return std::unexpected(calls.error());
    // Without calls the text is the output, so it is refused before it is copied. With calls only
    // the output is measured, as it may be shorter than the text.
    if (text.size() > max_value_bytes && calls->empty()) return std::unexpected(Error::ValueLimit);

    std::string out;
    std::size_t copied = 0;
    auto append = [&](std::string_view piece) -> bool {
        out.append(piece);
        return out.size() <= max_value_bytes;
    };
    for (const VarCall& call : *calls) {
        if (!append(text.substr(copied, call.start - copied)))
            return std::unexpected(Error::ValueLimit);
        copied = call.end;
        auto arg = argument(call.argument);
        if (!arg) return std::unexpected(arg.error());
        auto value = resolve_name(arg->name, depth);
        if (!value) return value;
        // An empty value still counts as a value; only nothing brings in the fallback, one level
        // deeper.
        if (!*value && arg->fallback) {
            value = resolve_value(*arg->fallback, depth + 1);
            if (!value) return value;
        }
        // One reference without a value voids the whole text, whatever was already copied.
        if (!*value) return std::nullopt;
        if (!append(**value)) return std::unexpected(Error::ValueLimit);
    }
    if (!append(text.substr(copied))) return std::unexpected(Error::ValueLimit);
    return out;
}

}  // namespace tavnor::css
