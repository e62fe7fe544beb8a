// Percent-encoding and -decoding as the URL standard defines them, byte by byte over
// UTF-8. Used by the parser for each component, by data URLs, file paths and search forms.
#pragma once

#include <string>
#include <string_view>

namespace tavnor::url {

// The standard's percent-encode sets (§1.3 "Percent-encoded bytes"); each one contains
// the sets above it.
enum class EncodeSet {
    C0Control,       // C0 controls and every byte above 0x7E
    Fragment,        // C0Control + space " < > `
    Query,           // C0Control + space " # < >
    SpecialQuery,    // Query + '
    Path,            // Query + ? ^ ` { }
    Userinfo,        // Path + / : ; = @ [ \ ] |
    Component,       // Userinfo + $ % & + ,
    FormUrlencoded,  // Component + ! ' ( ) ~ (space is handled by form_urlencode)
};

// Whether `byte` must be percent-encoded under `set`.
bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `text` to `out`, writing each byte of `set` as %XX (upper-case hex).
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set);

// The standard's percent-decode: each %XX with two hex digits becomes that byte;
// anything else, including a lone or malformed %, is kept as is.
std::string percent_decode(std::string_view text);

// application/x-www-form-urlencoded serialization of one name or value: space becomes
// "+", everything in the form set is percent-encoded. Used for search queries.
std::string form_urlencode(std::string_view text);

}  // namespace tavnor::url
