// Any bytes: the fast validator agrees with a plain decode, repaired text is valid
// and decodes to the same characters, and every valid character encodes back to
// its own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace {

void check(bool ok) {
    // Aborting makes the fuzzer record the input, and unlike assert it still works when NDEBUG is
    // defined.
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    namespace text = tavnor::text;

    // The full size also means that no ill-formed sequence has been seen, since any position
    // recorded in the loop is smaller.
    std::size_t plain_complete = bytes.size();
    bool plain_valid = true;
    std::u32string decoded;
    for (std::size_t at = 0; at < bytes.size();) {
        const text::Decoded d = text::decode(bytes, at);
        // A length of at least 1 keeps the loop moving, and the bound keeps it inside the input.
        check(d.length >= 1 && d.length <= 4 && at + d.length <= bytes.size());
        if (!d.valid && plain_complete == bytes.size()) {
            plain_complete = at;
            const auto lead = static_cast<unsigned char>(bytes[at]);
            // Only a possible lead byte whose sequence runs into the end counts as cut off:
            // "ab\xC3" gives 2 and true, "ab\x80" gives 2 and false.
            plain_valid = at + d.length == bytes.size() && lead >= 0xC2 && lead <= 0xF4;
        }
        if (d.valid) {
            std::string again;
            text::append(again, d.code_point);
            check(again == bytes.substr(at, d.length));
        }
        // Ill-formed sequences add their code point too, so the counts and the repaired text below
        // must match them one for one.
        decoded.push_back(d.code_point);
        at += d.length;
    }
    const text::Scan scan = text::scan(bytes);
    check(scan.complete == plain_complete && scan.valid == plain_valid);
    check(text::is_valid(bytes) == (plain_complete == bytes.size()));
    check(text::count_characters(bytes) == decoded.size());
    check(text::code_points(bytes) == decoded);

    const std::string repaired = text::repaired(bytes);
    check(text::is_valid(repaired));
    check(text::code_points(repaired) == decoded);
    return 0;
}
