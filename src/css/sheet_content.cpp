#include "css/sheet_content.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "css/short_text_hash.h"

namespace tavnor::css {

namespace {

// What a missing sheet is recorded as, in place of its origin.
constexpr std::uint8_t no_sheet = 0xFF;

// The record's size, found first so that it is allocated once. Its steps answer as
// the Reader's do, always going on; so do the Writer's.
class Measure {
  public:
    bool count(std::size_t) {
        bytes += sizeof(std::size_t);
        return true;
    }
    bool byte(std::uint8_t) {
        ++bytes;
        return true;
    }
    bool text(std::string_view t) {
        bytes += sizeof(std::size_t) + t.size();
        return true;
    }
    std::size_t bytes = 0;
};

// Fills a record of the measured size.
class Writer {
  public:
    explicit Writer(char* out) : at_(out) {}
    bool count(std::size_t n) {
        std::memcpy(at_, &n, sizeof n);
        at_ += sizeof n;
        return true;
    }
    bool byte(std::uint8_t b) {
        *at_++ = static_cast<char>(b);
        return true;
    }
    bool text(std::string_view t) {
        count(t.size());
        if (!t.empty()) std::memcpy(at_, t.data(), t.size());
        at_ += t.size();
        return true;
    }

  private:
    char* at_;
};

// Reads the record back, comparing as it goes. It reads the items in the order they
// were written and stops at the first that differs, so each read finds the item it
// expects: the counts before it were equal, and a text's bytes are read only after
// its size compared equal. No read goes past the record's end.
class Reader {
  public:
    explicit Reader(const std::string& record) : at_(record.data()) {}
    bool count(std::size_t n) {
        std::size_t held = 0;
        std::memcpy(&held, at_, sizeof held);
        at_ += sizeof held;
        return held == n;
    }
    bool byte(std::uint8_t b) { return static_cast<std::uint8_t>(*at_++) == b; }
    bool text(std::string_view t) {
        if (!count(t.size())) return false;
        const std::string_view held(at_, t.size());
        at_ += t.size();
        // Most texts are a few bytes (names, values): compared by words inline.
        constexpr std::size_t short_text = 64;
        return t.size() <= short_text ? same_short_text(held, t)
                                      : std::memcmp(held.data(), t.data(), t.size()) == 0;
    }

  private:
    const char* at_;
};

// Measures, writes or compares the content of `sheets`, in one order for all: `visit`
// is a Measure, a Writer or a Reader; with a Reader it stops at the first difference.
template <typename Visit>
bool walk(std::span<const CascadeSheet> sheets, Visit& visit) {
    if (!visit.count(sheets.size())) return false;
    for (const CascadeSheet& source : sheets) {
        if (source.sheet == nullptr) {
            if (!visit.byte(no_sheet)) return false;
            continue;
        }
        if (!visit.byte(static_cast<std::uint8_t>(source.origin)) ||
            !visit.count(source.sheet->rules.size())) {
            return false;
        }
        for (const Rule& rule : source.sheet->rules) {
            if (!visit.count(rule.media.size())) return false;
            for (const std::string& condition : rule.media) {
                if (!visit.text(condition)) return false;
            }
            if (!visit.text(rule.selector) || !visit.count(rule.declarations.size())) return false;
            for (const Declaration& d : rule.declarations) {
                if (!visit.text(d.name) || !visit.text(d.value) || !visit.byte(d.important ? 1 : 0)) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

SheetContent::SheetContent(std::span<const CascadeSheet> sheets) {
    Measure measure;
    walk(sheets, measure);
    record_.resize(measure.bytes);
    Writer writer(record_.data());
    walk(sheets, writer);
}

bool SheetContent::same_as(std::span<const CascadeSheet> sheets) const {
    Reader reader(record_);
    return walk(sheets, reader);
}

}  // namespace tavnor::css
