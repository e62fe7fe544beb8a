/*
 * Turns the raw host text of a URL into a Host whose serialized form is canonical. parse_host
 * picks the route: bracketed text goes to parse_ipv6, the opaque style is only checked and
 * percent-encoded, and the rest is percent-decoded, checked as UTF-8 and passed to
 * domain_to_ascii. The forbidden-character check and the test for a numeric last label follow that
 * step, because decoding and mapping can produce characters the raw text did not show. A numeric
 * last label commits the host to parse_ipv4, so a malformed address is an error and not a domain.
 * The functions share no state.
 */
#include "url/host.h"

#include <optional>

#include "text/utf8.h"
#include "url/idna.h"
#include "url/percent.h"

namespace tavnor::url {
namespace {

// "%" is absent here, so an opaque host may carry percent escapes; the domain check below adds it.
bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

// Runs on text that was already percent-decoded once. A "%" still present, as when "%2541" became
// "%41", is refused and not decoded a second time.
bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Requires is_hex(c): any other character would fall through to the upper-case line and give a
// meaningless value.
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Values above this are all "too big" to the IPv4 parser; keeping them saturated
// keeps arbitrarily long digit strings from overflowing.
constexpr std::uint64_t ipv4_saturated = std::uint64_t(1) << 40;

// The IPv4 number parser: decimal, 0x-prefixed hex or 0-prefixed octal; "" fails,
// a bare prefix ("0x", "0") is zero.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    unsigned radix = 10;
    // The hex prefix is tested first because it also begins with "0"; the octal branch would strip
    // the zero and then fail on the "x". A lone "0" takes neither branch and reads as decimal
    // zero.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit;
        if (radix == 16 && is_hex(c)) {
            digit = static_cast<unsigned>(hex_value(c));
        } else if (is_digit(c) && static_cast<unsigned>(c - '0') < radix) {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        // Before each step the value is at most 2^40, so multiplying by 16 stays far inside 64
        // bits. The clamped value is still above 2^32, so the range checks in parse_ipv4 refuse
        // it.
        if (value > ipv4_saturated) value = ipv4_saturated;
    }
    return value;
}

// "Ends in a number": the last label (ignoring one trailing empty label) is all digits
// or parses as an IPv4 number; such hosts must be IPv4 addresses.
bool ends_in_a_number(std::string_view domain) {
    if (domain.ends_with('.')) {
        domain.remove_suffix(1);
        if (domain.empty()) return false;
    }
    const std::size_t dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (last.empty()) return false;
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_digit(c);
    // The digit test catches labels that look numeric but do not parse: "09" is bad octal, yet it
    // must reach parse_ipv4 and fail there instead of passing as a domain.
    return all_digits || parse_ipv4_number(last).has_value();
}

std::expected<Host, Error> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
            return std::unexpected(Error::InvalidHost);
        }
    }
    Host host;
    host.kind = input.empty() ? HostKind::Empty : HostKind::Opaque;
    percent_encode_append(host.serialized, input, EncodeSet::C0Control);
    return host;
}

}  // namespace

// Accepts one to four parts, the last of which fills all the bytes left over. "127.1" gives 127 <<
// 24 plus 1, which is 127.0.0.1.
std::expected<std::uint32_t, Error> parse_ipv4(std::string_view input) {
    std::string_view parts[4];
    std::size_t count = 0;
    if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
    std::size_t start = 0;
    // Running to i == size closes the last part like the others, so count is at least 1 and
    // numbers[count - 1] below is valid.
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '.') {
            if (count == 4) return std::unexpected(Error::InvalidIpv4);
            parts[count++] = input.substr(start, i - start);
            start = i + 1;
        }
    }
    std::uint64_t numbers[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const auto number = parse_ipv4_number(parts[i]);
        if (!number) return std::unexpected(Error::InvalidIpv4);
        numbers[i] = *number;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::unexpected(Error::InvalidIpv4);
    }
    const std::uint64_t last = numbers[count - 1];
    // The limit is 2^32 for one part and 2^8 for four. In "1.256" the last part may use 24 bits,
    // so the result is 1.0.1.0.
    if (last >= (std::uint64_t(1) << (8 * (5 - count)))) return std::unexpected(Error::InvalidIpv4);
    std::uint64_t address = last;
    for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

// piece_index is the next piece to fill; compress is the index just after "::", or -1 without one.
// The pieces read after "::" are stored directly behind it and moved to the end once the total is
// known.
std::expected<std::array<std::uint16_t, 8>, Error> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    int piece_index = 0;
    int compress = -1;
    std::size_t p = 0;
    const auto fail = [] { return std::unexpected(Error::InvalidIpv6); };
    auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
    const std::size_t end = input.size();
    if (at(p) == ':') {
        if (at(p + 1) != ':') return fail();
        p += 2;
        // "::" stands for at least one zero piece, so it takes up an index itself.
        compress = ++piece_index;
    }
    while (p < end) {
        // Keeps the writes below inside the array of eight.
        if (piece_index == 8) return fail();
        if (input[p] == ':') {
            if (compress != -1) return fail();
            ++p;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        // Four digits at most keep the value within 16 bits; a fifth is neither "." nor ":" and
        // fails below.
        while (length < 4 && p < end && is_hex(input[p])) {
            value = value * 16 + static_cast<unsigned>(hex_value(input[p]));
            ++p;
            ++length;
        }
        if (p < end && input[p] == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (length == 0) return fail();
            // Steps back over digits read as hex so that they are read again as decimal.
            p -= static_cast<std::size_t>(length);
            if (piece_index > 6) return fail();
            int numbers_seen = 0;
            while (p < end) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (input[p] == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return fail();
                    }
                }
                if (p >= end || !is_digit(input[p])) return fail();
                while (p < end && is_digit(input[p])) {
                    const int number = input[p] - '0';
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        // A zero followed by another digit is refused, so "01" is not a valid part
                        // here.
                        return fail();
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) return fail();
                    ++p;
                }
                // Two decimal numbers share a piece: 192 then 168 gives 192 * 256 + 168, or
                // 0xC0A8.
                address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(
                    address[static_cast<std::size_t>(piece_index)] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return fail();
            break;
        }
        if (p < end && input[p] == ':') {
            ++p;
            // A single colon must be followed by something: "1:" fails, while "1::" goes on to the
            // compression branch.
            if (p >= end) return fail();
        } else if (p < end) {
            return fail();
        }
        address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress != -1) {
        // For "1::2", compress is 2 and piece_index 3, so one swap moves the 2 from index 2 to
        // index 7 and leaves zeros between.
        int swaps = piece_index - compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[static_cast<std::size_t>(piece_index)],
                      address[static_cast<std::size_t>(compress + swaps - 1)]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return fail();
    }
    return address;
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out.push_back('.');
    }
    return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
    // The first longest run of at least two zero pieces is compressed.
    int best_start = -1, best_length = 1;
    for (int i = 0; i < 8;) {
        if (pieces[static_cast<std::size_t>(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && pieces[static_cast<std::size_t>(j)] == 0) ++j;
        // The strict comparison keeps the first of equal runs, and the starting length of 1 rules
        // out a lone zero.
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (i == best_start) {
            // After an earlier piece one colon is already written, so a second completes the "::";
            // at the start both are needed.
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        const unsigned piece = pieces[static_cast<std::size_t>(i)];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            // Drops leading zeros but keeps the last digit, so a zero piece prints as "0".
            if (digit != 0 || started || shift == 0) {
                out.push_back(hex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    return out;
}

std::expected<Host, Error> parse_host(std::string_view input, HostStyle style) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']') || input.size() < 2) return std::unexpected(Error::InvalidIpv6);
        const auto pieces = parse_ipv6(input.substr(1, input.size() - 2));
        if (!pieces) return std::unexpected(pieces.error());
        Host host;
        host.kind = HostKind::Ipv6;
        host.ipv6 = *pieces;
        host.serialized.push_back('[');
        host.serialized += serialize_ipv6(*pieces);
        host.serialized.push_back(']');
        return host;
    }
    if (style == HostStyle::Opaque) return parse_opaque_host(input);
    if (input.empty()) return std::unexpected(Error::InvalidHost);

    // Only decode when there is something to decode: most hosts have no "%".
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
        decoded = percent_decode(input);
        domain = decoded;
    }
    // Invalid UTF-8 would decode to U+FFFD, which UTS #46 disallows.
    if (!text::is_valid(domain)) return std::unexpected(Error::InvalidDomain);
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return std::unexpected(ascii.error());
    // Must follow the decoding: "a%2Fb" holds a "/" only by now.
    for (char c : *ascii) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return std::unexpected(Error::InvalidHost);
        }
    }
    Host host;
    if (ends_in_a_number(*ascii)) {
        const auto address = parse_ipv4(*ascii);
        if (!address) return std::unexpected(address.error());
        host.kind = HostKind::Ipv4;
        host.ipv4 = *address;
        host.serialized = serialize_ipv4(*address);
        return host;
    }
    host.kind = HostKind::Domain;
    host.serialized = std::move(*ascii);
    return host;
}

}  // namespace tavnor::url
