#include "css/walk/stack_rules.h"

#include <algorithm>

#include "css/walk/ancestor_filter.h"

namespace tavnor::css {

void StackRules::add(std::uint32_t rule, const Selector& selector) {
    if (rule >= compiled_.size())
        compiled_.resize(std::max<std::size_t>(rule + 1, 2 * compiled_.size()));
    Compiled& c = compiled_[rule];
    if (c.state != Compiled::State::Unknown) return;
    // A selector that cannot be compiled leaves unused entries behind: harmless.
    c.state =
        compile(selector, c.first_compound) ? Compiled::State::Stack : Compiled::State::Document;
    c.anchor_test = anchor_test(selector);
    const std::size_t last = selector.compounds.size() - 1;
    c.anchor_then_search = c.state == Compiled::State::Stack && c.anchor_test != none && last > 0 &&
                           compounds_[c.first_compound + last].test_count == 1 &&
                           selector.links[last - 1] == Link::Descendant;
    c.last = static_cast<std::uint32_t>(last);
    if (c.state == Compiled::State::Stack) {
        c.last_left_part = compounds_[c.first_compound + last].left_part;
    }
}

void StackRules::share(std::uint32_t rule, std::uint32_t twin) {
    if (rule >= compiled_.size())
        compiled_.resize(std::max<std::size_t>(rule + 1, 2 * compiled_.size()));
    compiled_[rule] = compiled_[twin];
}

std::uint32_t StackRules::anchor_test(const Selector& selector) {
    // The simple selector Selector::anchor takes: the first id, else the first
    // class, else the first type of the last compound.
    const css::Compound& last = selector.compounds.back();
    for (std::size_t kind = 0; kind < 3; ++kind) {
        for (std::size_t i = 0; i < last.size(); ++i) {
            const Simple::Value& v = last[i].value;
            if ((kind == 0 && std::holds_alternative<Simple::Id>(v)) ||
                (kind == 1 && std::holds_alternative<Simple::Class>(v)) ||
                (kind == 2 && std::holds_alternative<Simple::Type>(v))) {
                return static_cast<std::uint32_t>(i);
            }
        }
    }
    return none;
}

bool StackRules::compile(const Selector& selector, std::uint32_t& first_compound) {
    for (Link link : selector.links) {
        if (link != Link::Descendant && link != Link::Child) return false;
    }
    // A selector's compounds, and a compound's tests, are contiguous: their places
    // are taken before any argument selector adds its own. The sizes are read once:
    // the stores into the tables below could otherwise be to them.
    const std::size_t compound_count = selector.compounds.size();
    first_compound = static_cast<std::uint32_t>(compounds_.size());
    compounds_.resize(compounds_.size() + compound_count);
    for (std::size_t k = 0; k < compound_count; ++k) {
        const css::Compound& compound = selector.compounds[k];
        const std::size_t test_count = compound.size();
        const auto first_test = static_cast<std::uint32_t>(tests_.size());
        compounds_[first_compound + k] =
            Compound{first_test, static_cast<std::uint32_t>(test_count)};
        tests_.resize(tests_.size() + test_count, Test{Test::Kind::Universal});
        for (std::size_t i = 0; i < test_count; ++i) {
            const Simple& simple = compound[i];
            Test test{Test::Kind::Universal};
            if (const auto* type = std::get_if<Simple::Type>(&simple.value)) {
                test =
                    Test{Test::Kind::Type, feature_hash(FeatureKind::Type, type->name), type->name};
            } else if (std::holds_alternative<Simple::Universal>(simple.value)) {
                test = Test{Test::Kind::Universal};
            } else if (const auto* id = std::get_if<Simple::Id>(&simple.value)) {
                test = Test{Test::Kind::Id, feature_hash(FeatureKind::Id, id->name), id->name};
            } else if (const auto* cls = std::get_if<Simple::Class>(&simple.value)) {
                test =
                    Test{Test::Kind::Class, feature_hash(FeatureKind::Class, cls->name), cls->name};
            } else if (const auto* attribute = std::get_if<Simple::Attribute>(&simple.value)) {
                test = Test{Test::Kind::Attribute};
                test.attribute = attribute;
            } else {
                const auto& pseudo = std::get<Simple::Pseudo>(simple.value).pseudo.value;
                const std::vector<Selector>* arguments = nullptr;
                if (const auto* p = std::get_if<PseudoClass::Not>(&pseudo)) {
                    test = Test{Test::Kind::Not};
                    arguments = &p->selectors;
                } else if (const auto* p = std::get_if<PseudoClass::Is>(&pseudo)) {
                    test = Test{Test::Kind::Is};
                    arguments = &p->selectors;
                } else if (const auto* p = std::get_if<PseudoClass::Where>(&pseudo)) {
                    test = Test{Test::Kind::Is};  // matched alike; only specificity differs
                    arguments = &p->selectors;
                } else if (std::holds_alternative<PseudoClass::Root>(pseudo)) {
                    tests_[first_test + i] = Test{Test::Kind::Root};
                    continue;
                } else if (const auto* p = std::get_if<PseudoClass::Nth>(&pseudo)) {
                    // The element's place among its siblings, which the matcher reads
                    // from the document as match_at does.
                    test = Test{Test::Kind::Nth};
                    test.nth = p;
                    tests_[first_test + i] = test;
                    continue;
                } else {
                    return false;  // structural and state pseudo-classes need the document
                }
                test.first_nested = static_cast<std::uint32_t>(nested_.size());
                test.nested_count = static_cast<std::uint32_t>(arguments->size());
                nested_.resize(nested_.size() + arguments->size());
                for (std::size_t a = 0; a < arguments->size(); ++a) {
                    std::uint32_t nested_first = 0;
                    if (!compile((*arguments)[a], nested_first)) return false;
                    nested_[test.first_nested + a] = Nested{&(*arguments)[a], nested_first};
                }
            }
            tests_[first_test + i] = test;
        }
    }
    for (std::size_t k = 1; k < compound_count; ++k) {
        const std::uint32_t before = k == 1 ? none : compounds_[first_compound + k - 1].left_part;
        compounds_[first_compound + k].left_part =
            left_part_number(selector, first_compound, k, before);
    }
    return true;
}

std::uint32_t StackRules::left_part_number(const Selector& selector, std::uint32_t first_compound,
                                           std::size_t k, std::uint32_t before) {
    // The number of the left part of compound k - 1, then compound k - 1 and the
    // combinator after it: equal keys, equal left parts, each written out once.
    // Type, id and class tests are written out by name; the others, which point
    // into their own selector, by where they are kept, so that only their own
    // selector shares them. Keys are words: a name is its length and its bytes eight
    // to a word, and appending a word is a store where appending bytes to a string
    // was a call.
    std::vector<std::uint64_t>& key = left_part_key_;
    key.clear();
    key.push_back(before);
    const Compound& compound = compounds_[first_compound + k - 1];
    key.push_back(compound.test_count);
    for (std::uint32_t i = 0; i < compound.test_count; ++i) {
        const Test& test = tests_[compound.first_test + i];
        key.push_back(static_cast<std::uint64_t>(test.kind));
        switch (test.kind) {
            case Test::Kind::Type:
            case Test::Kind::Id:
            case Test::Kind::Class: {
                const std::string_view name = test.name;
                key.push_back(name.size());
                for (std::size_t at = 0; at < name.size(); at += 8) {
                    std::uint64_t word = 0;
                    for (std::size_t b = 0; b < 8 && at + b < name.size(); ++b) {
                        word |= std::uint64_t{static_cast<unsigned char>(name[at + b])} << (8 * b);
                    }
                    key.push_back(word);
                }
                break;
            }
            case Test::Kind::Universal:
            case Test::Kind::Root:
                break;
            case Test::Kind::Nth:
                // By value: `li:nth-child(2n+1) a` and `li:nth-child(2n+1) em` share
                // their left part, as rules of one list item's children do.
                key.push_back(static_cast<std::uint64_t>(test.nth->a));
                key.push_back(static_cast<std::uint64_t>(test.nth->b));
                key.push_back((test.nth->from_end ? 1u : 0u) | (test.nth->of_type ? 2u : 0u));
                break;
            case Test::Kind::Attribute:
            case Test::Kind::Not:
            case Test::Kind::Is:
                key.push_back(compound.first_test + i);
                break;
        }
    }
    key.push_back(static_cast<std::uint64_t>(selector.links[k - 1]));
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t word : key) hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
    const std::uint32_t latest = left_parts_.find(hash);
    for (std::uint32_t n = latest; n != FlatIndex::none; n = left_part_keys_[n].previous) {
        const LeftPartKey& known = left_part_keys_[n];
        if (known.size == key.size() &&
            std::equal(key.begin(), key.end(), left_part_words_.begin() + known.at)) {
            return n;
        }
    }
    const auto number = static_cast<std::uint32_t>(left_part_keys_.size());
    left_part_keys_.push_back(LeftPartKey{static_cast<std::uint32_t>(left_part_words_.size()),
                                          static_cast<std::uint32_t>(key.size()), latest});
    left_part_words_.insert(left_part_words_.end(), key.begin(), key.end());
    left_parts_.exchange(hash, number);
    return number;
}

}  // namespace tavnor::css
