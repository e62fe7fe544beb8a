/*
 * Walks or maps UTF-8 text with ICU, keeping no state between calls. Measuring and trimming decode
 * one character at a time, a negative code point marking malformed bytes. Trimming returns a view
 * into the caller's text, case mapping a new string.
 */
#include "js/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace tavnor::js {

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // A malformed sequence gives a negative c and so adds 1. "a" followed by U+1F600 gives 1 +
        // 2 = 3.
        units += c > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string_view trim(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    // Bounded by begin, so text that is all white space ends as an empty view.
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::optional<std::string> map_case(std::string_view text, Case to) {
    // ICU takes int32_t lengths; the margin leaves room for a result that grows.
    if (text.size() > INT32_MAX / 4) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map(ucasemap_open("", 0, &status),
                                                       ucasemap_close);
    if (U_FAILURE(status)) return std::nullopt;
    auto convert = [&](char* out, std::int32_t capacity, UErrorCode* error) {
        const auto size = static_cast<std::int32_t>(text.size());
        return to == Case::Upper
                   ? ucasemap_utf8ToUpper(map.get(), out, capacity, text.data(), size, error)
                   : ucasemap_utf8ToLower(map.get(), out, capacity, text.data(), size, error);
    };
    // Most mappings keep the length; a longer result is measured and mapped again.
    std::string result(text.size(), '\0');
    std::int32_t needed = convert(result.data(), static_cast<std::int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // ICU does nothing when handed a failed status, so it is cleared first. U+0149 takes two
        // bytes but its upper case three: needed is 3, and the second call fits.
        status = U_ZERO_ERROR;
        result.assign(static_cast<std::size_t>(needed), '\0');
        needed = convert(result.data(), needed, &status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    // Drops the unused tail when the result is shorter, as for U+0131, whose upper case is "I".
    result.resize(static_cast<std::size_t>(needed));
    return result;
}

}  // namespace tavnor::js
