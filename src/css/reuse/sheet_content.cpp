#include "css/reuse/sheet_content.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/compiler.h"
namespace tavnor::css {

namespace {

// What a missing sheet is recorded as, in place of its origin.
constexpr std::uint8_t no_sheet = 0xFF;

// A declaration's importance rides in the top bit of its value's size, which no
// size reaches: one word fewer to compare for each of the sheets' declarations.
constexpr std::uint64_t important_bit = std::uint64_t{1} << 63;

// Whether `n` bytes at `a` and `b` are equal, by words: most texts are a few bytes
// (names, values), and a call into the library's compare costs more than the whole
// test for them. Inline: it runs for every name, value and selector of the sheets.
TAVNOR_ALWAYS_INLINE inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        std::uint64_t x = 0, y = 0;
        for (std::size_t at = 0; at + 8 < n; at += 8) {
            std::memcpy(&x, a + at, 8);
            std::memcpy(&y, b + at, 8);
            if (x != y) return false;
        }
        // The last eight bytes, overlapping the words before when n is not a
        // multiple of eight.
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {  // two overlapping four-byte words
        std::uint32_t x = 0, y = 0, x_end = 0, y_end = 0;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&x_end, a + n - 4, 4);
        std::memcpy(&y_end, b + n - 4, 4);
        return x == y && x_end == y_end;
    }
    // One to three bytes: the first, the middle and the last are all of them.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// Copies `n` bytes from `from` to `to` by words, as same_bytes compares them: the
// library's copy is a call for each of the sheets' texts, most of them a few bytes.
TAVNOR_ALWAYS_INLINE inline void copy_bytes(char* to, const char* from, std::size_t n) {
    if (n >= 8) {
        std::uint64_t x = 0;
        for (std::size_t at = 0; at + 8 < n; at += 8) {
            std::memcpy(&x, from + at, 8);
            std::memcpy(to + at, &x, 8);
        }
        std::memcpy(&x, from + n - 8, 8);
        std::memcpy(to + n - 8, &x, 8);
        return;
    }
    if (n >= 4) {
        std::uint32_t x = 0, x_end = 0;
        std::memcpy(&x, from, 4);
        std::memcpy(&x_end, from + n - 4, 4);
        std::memcpy(to, &x, 4);
        std::memcpy(to + n - 4, &x_end, 4);
        return;
    }
    if (n > 0) {
        const char first = from[0], middle = from[n / 2], last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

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
    bool rule(const Rule& r) {
        bytes += 3 * sizeof(std::uint64_t) + r.selector.size();
        return true;
    }
    bool declaration(const Declaration& d) {
        bytes += 2 * sizeof(std::uint64_t) + d.name.size() + d.value.size();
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
        bytes(t);
        return true;
    }
    // A rule's counts and selector size together, then the selector's bytes.
    bool rule(const Rule& r) {
        count(r.media.size());
        count(r.selector.size());
        count(r.declarations.size());
        bytes(r.selector);
        return true;
    }
    // Both sizes together, then both texts.
    bool declaration(const Declaration& d) {
        count(d.name.size());
        count(d.value.size() | (d.important ? important_bit : 0));
        bytes(d.name);
        bytes(d.value);
        return true;
    }

  private:
    void bytes(std::string_view t) {
        copy_bytes(at_, t.data(), t.size());
        at_ += t.size();
    }
    char* at_;
};

// Reads the record back, comparing as it goes. It reads the items in the order they
// were written and stops at the first that differs, so each read finds the item it
// expects: the counts before it were equal, and a text's bytes are read only after
// its size compared equal. No read goes past the record's end.
class Reader {
  public:
    explicit Reader(const std::string& record) : at_(record.data()) {}
    bool count(std::size_t n) { return word() == n; }
    bool byte(std::uint8_t b) { return static_cast<std::uint8_t>(*at_++) == b; }
    bool text(std::string_view t) { return count(t.size()) && bytes(t); }
    bool rule(const Rule& r) {
        const std::uint64_t media = word(), selector = word(), declarations = word();
        // One branch for the three: they differ only where the sheets changed.
        if (((media ^ r.media.size()) | (selector ^ r.selector.size()) |
             (declarations ^ r.declarations.size())) != 0) {
            return false;
        }
        return bytes(r.selector);
    }
    bool declaration(const Declaration& d) {
        const std::uint64_t name = word(), value = word();
        if (((name ^ d.name.size()) |
             (value ^ (d.value.size() | (d.important ? important_bit : 0)))) != 0) {
            return false;
        }
        return bytes(d.name) && bytes(d.value);
    }

  private:
    std::uint64_t word() {
        std::uint64_t held = 0;
        std::memcpy(&held, at_, sizeof held);
        at_ += sizeof held;
        return held;
    }
    // The next t.size() bytes, whose count already compared equal.
    bool bytes(std::string_view t) {
        const char* held = at_;
        at_ += t.size();
        return same_bytes(held, t.data(), t.size());
    }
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
            if (!visit.rule(rule)) return false;
            for (const std::string& condition : rule.media) {
                if (!visit.text(condition)) return false;
            }
            for (const Declaration& d : rule.declarations) {
                if (!visit.declaration(d)) return false;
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
