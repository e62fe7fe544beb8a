#include "html/named_references.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tavnor::html {
namespace {

// Open addressing over the table's indexes. OPTIMIZATION: text with references looks one name
// up per '&' (more when the longest match is not the whole run of letters), and a
// bisection costs a compare per step where a hash costs a pass over a few bytes
// and mostly one probe. Twice as many buckets as names keep misses short too.
constexpr std::size_t bucket_count = 8192;
static_assert(bucket_count >= 2 * std::tuple_size_v<decltype(named_references)>);
constexpr std::uint16_t empty_bucket = UINT16_MAX;
// The names of up to eight bytes again, by their packed bytes: one multiply, a
// Fibonacci hash, spreads them over a quarter as many buckets as they fill.
constexpr unsigned packed_bucket_bits = 12;
constexpr std::size_t packed_bucket_count = std::size_t{1} << packed_bucket_bits;

std::size_t packed_bucket(std::uint64_t packed) {
    return static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15u) >> (64 - packed_bucket_bits));
}

// FNV-1a over the name's bytes.
std::uint32_t name_hash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

std::uint64_t pack(std::string_view bytes) {
    std::uint64_t packed = 0;
    std::memcpy(&packed, bytes.data(), std::min(bytes.size(), packed_name_bytes));
    return packed;
}

struct Buckets {
    std::uint16_t entries[bucket_count];
    std::uint16_t packed_entries[packed_bucket_count];
    // Per entry: its name packed (0 for a longer name, which no packed name of
    // letters equals) and its value packed.
    std::uint64_t names[std::tuple_size_v<decltype(named_references)>];
    std::uint64_t values[std::tuple_size_v<decltype(named_references)>];

    Buckets() {
        std::fill(std::begin(entries), std::end(entries), empty_bucket);
        std::fill(std::begin(packed_entries), std::end(packed_entries), empty_bucket);
        for (std::size_t i = 0; i < named_references.size(); ++i) {
            const NamedReference& entry = named_references[i];
            std::size_t at = name_hash(entry.name) & (bucket_count - 1);
            while (entries[at] != empty_bucket) at = (at + 1) & (bucket_count - 1);
            entries[at] = static_cast<std::uint16_t>(i);
            names[i] = entry.name.size() <= packed_name_bytes ? pack(entry.name) : 0;
            values[i] = pack(entry.value);
            if (names[i] != 0) {
                std::size_t packed_at = packed_bucket(names[i]);
                while (packed_entries[packed_at] != empty_bucket) {
                    packed_at = (packed_at + 1) & (packed_bucket_count - 1);
                }
                packed_entries[packed_at] = static_cast<std::uint16_t>(i);
            }
        }
    }
};

const Buckets& buckets() {
    static const Buckets table;
    return table;
}

// OPTIMIZATION: names are a few bytes long: comparing them in line is cheaper than a call to
// memcmp for each probe.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

const NamedReference* find_named_reference(std::string_view name) {
    const std::uint32_t hash = name_hash(name);
    const Buckets& table = buckets();
    for (std::size_t at = hash & (bucket_count - 1);; at = (at + 1) & (bucket_count - 1)) {
        const std::uint16_t entry = table.entries[at];
        if (entry == empty_bucket) return nullptr;
        if (same_name(named_references[entry].name, name)) return &named_references[entry];
    }
}

std::uint64_t pack_name(std::string_view name) {
    return pack(name);
}

PackedMatch find_packed_named_reference(std::uint64_t packed) {
    const Buckets& table = buckets();
    for (std::size_t at = packed_bucket(packed);; at = (at + 1) & (packed_bucket_count - 1)) {
        const std::uint16_t entry = table.packed_entries[at];
        if (entry == empty_bucket) return {nullptr, 0};
        if (table.names[entry] == packed) return {&named_references[entry], table.values[entry]};
    }
}

}  // namespace tavnor::html
