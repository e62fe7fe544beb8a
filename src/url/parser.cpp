// The basic URL parser of the WHATWG URL standard (§4.4 "URL parsing"), as a state
// machine over the input's UTF-8 bytes. Working on bytes is equivalent to the
// standard's code points here: every byte of a non-ASCII character is in every
// percent-encode set, and hosts are handed to the host parser whole.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "text/utf8.h"
#include "url/percent.h"
#include "url/url.h"

namespace tavnor::url {
namespace detail {
namespace {

// Bytes are read as 0 to 255, so -1 cannot collide with one, not even with a NUL in the input.
constexpr int end_of_input = -1;

// Takes an int so that end_of_input can be passed straight in; it simply fails the test, as it
// does in the two helpers below that take an int.
bool is_ascii_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
// A scheme must also begin with a letter, which the SchemeStart state checks on its own.
bool is_scheme_code_point(int c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

// "A Windows drive letter is two code points, of which the first is an ASCII alpha and
// the second is either U+003A (:) or U+007C (|)"; a normalized one has ":".
bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}
// Meant for paths already stored, where finish_segment has turned a leading "C|" into "C:".
bool is_normalized_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// A drive letter followed by nothing or by one of / \ ? #.
bool starts_with_windows_drive_letter(std::string_view text) {
    // The third character matters: "C:/x" starts with a drive letter, while "C:x" is an ordinary
    // segment.
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
    if (text.size() == 2) return true;
    const char third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// `lower` must already be lower-case, since only `text` is folded.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower[i]) return false;
    }
    return true;
}

bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || equals_ignoring_case(segment, "%2e");
}

// Segments are compared as stored, without decoding, so each mix of plain and encoded dots has to
// be listed.
bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || equals_ignoring_case(segment, ".%2e") ||
           equals_ignoring_case(segment, "%2e.") || equals_ignoring_case(segment, "%2e%2e");
}

// The standard strips leading and trailing C0 control or space, then removes every
// ASCII tab or newline; both are rare, so the input is only copied when needed.
std::string_view preprocess(std::string_view input, std::string& storage) {
    // One pass finds both rare cases: non-ASCII bytes (which need a UTF-8 check) and
    // tabs or newlines (which need a copy).
    bool non_ascii = false;
    bool tab_or_newline = false;
    std::size_t i = 0;
    // Eight bytes at a time: any byte with its high bit set, or below 0x0E (which covers
    // tab, LF and CR), sends the word to the byte-by-byte check below.
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (; i + 8 <= input.size(); i += 8) {
        std::uint64_t word;
        // memcpy reads the word without any alignment requirement on the input.
        std::memcpy(&word, input.data() + i, 8);
        const bool high = (word & highs) != 0;
        // Subtracting 0x0E sets the high bit of a smaller byte: tab gives 0x09 - 0x0E = 0xFB,
        // while "a" gives 0x53. Masking with ~word drops bytes whose high bit was set to begin
        // with. Other control characters also trip this test, so the loop below looks for the
        // three that matter.
        const bool low = ((word - ones * 0x0E) & ~word & highs) != 0;
        if (!high && !low) continue;
        non_ascii |= high;
        if (low) {
            for (std::size_t k = i; k < i + 8; ++k) {
                const char c = input[k];
                tab_or_newline |= c == '\t' || c == '\n' || c == '\r';
            }
        }
    }
    // Handles the last bytes, fewer than eight, that do not fill a word.
    for (; i < input.size(); ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        non_ascii |= byte >= 0x80;
        tab_or_newline |= byte == '\t' || byte == '\n' || byte == '\r';
    }
    // Replaces malformed UTF-8 by a repaired copy; from here on `input` may be a view of `storage`
    // and no longer of the caller's text.
    if (non_ascii && !text::is_valid(input)) {
        storage = text::repaired(input);
        input = storage;
    }
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) {
        input.remove_prefix(1);
    }
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) {
        input.remove_suffix(1);
    }
    // The returned view points into the caller's input or into `storage`, so both must outlive the
    // parse.
    if (!tab_or_newline) return input;
    // Built in a separate string because `input` may already view `storage`; writing there
    // directly would overwrite the text being read.
    std::string stripped;
    stripped.reserve(input.size());
    for (char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') stripped.push_back(c);
    }
    storage = std::move(stripped);
    return storage;
}

// Characters that end a run of ordinary characters in a state; the states skip over
// everything else in one loop.
using StopTable = std::array<bool, 256>;

constexpr StopTable stops_of(std::string_view chars) {
    StopTable table{};
    // The cast matters where char is signed: a byte above 0x7F would otherwise be a negative
    // index.
    for (char c : chars) table[static_cast<unsigned char>(c)] = true;
    return table;
}

// A stop character only hands control back to the state, which may still pass over it. That is why
// "\" can be listed here and in the next table although it ends the authority of special schemes
// only.
constexpr StopTable authority_stops = stops_of("@/?#\\");
constexpr StopTable host_stops = stops_of(":/?#\\[]");
constexpr StopTable path_stops = stops_of("/?#");
constexpr StopTable special_path_stops = stops_of("/?#\\");
// Space is a stop so that the opaque-path state can look at the character after it.
constexpr StopTable opaque_path_stops = stops_of("?# ");

// The usual route is scheme, authority, host, port, path, query, fragment. References without a
// scheme enter through NoScheme and take missing parts from the base, and file URLs have their own
// states, since their host may be empty and their path may begin with a drive letter.
enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

}  // namespace

// Parses one input and is then spent, as run() moves the result out. The input text and the base
// are borrowed and must stay alive until run() returns.
class UrlParser {
  public:
    UrlParser(std::string_view input, const Url* base) : input_(input), base_(base) {}

    std::expected<Url, Error> run();

  private:
    // Checks only the upper bound, so `i` must not be negative. Positions past the end are fine,
    // which lets the states peek ahead freely.
    int at(std::ptrdiff_t i) const {
        return i < static_cast<std::ptrdiff_t>(input_.size())
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
                   : end_of_input;
    }
    // The first position from `i` on that holds a stop character, or the input's end.
    std::ptrdiff_t skip_until(std::ptrdiff_t i, const StopTable& stops) const {
        const auto size = static_cast<std::ptrdiff_t>(input_.size());
        while (i < size && !stops[static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])])
            ++i;
        return i;
    }
    // The text after position `i`, or an empty view when `i` is at or next to the end, so callers
    // can test a prefix without a bounds check.
    std::string_view remaining_after(std::ptrdiff_t i) const {
        const auto next = static_cast<std::size_t>(i + 1);
        return next < input_.size() ? input_.substr(next) : std::string_view();
    }
    std::string_view from(std::ptrdiff_t i) const {
        const auto start = static_cast<std::size_t>(i);
        return start < input_.size() ? input_.substr(start) : std::string_view();
    }
    // Needs start <= end, with start no further than the input's end; substr throws beyond that.
    std::string_view between(std::ptrdiff_t start, std::ptrdiff_t end) const {
        return input_.substr(static_cast<std::size_t>(start),
                             static_cast<std::size_t>(end - start));
    }

    // Sets the scheme and the special flag together. Slash handling, host style and encode sets
    // depend on the flag, so assigning scheme_ alone would leave them wrong.
    void set_scheme(std::string scheme) {
        url_.scheme_ = std::move(scheme);
        url_.special_ = is_special_scheme(url_.scheme_);
    }
    bool is_file() const { return url_.scheme_ == "file"; }
    bool is_slash(int c) const { return c == '/' || (url_.special_ && c == '\\'); }

    // Requires a base. Its callers are the relative states, which are entered only after base_ was
    // tested.
    void copy_authority_from_base() {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
    }

    // Removes the last path segment, except a file URL's lone drive letter.
    void shorten_path() {
        std::string& path = url_.path_;
        if (path.empty()) return;
        const std::size_t last = path.rfind('/');
        // "/C:" stays as it is, so ".." cannot climb above the drive. Otherwise "/a/b" becomes
        // "/a", and "/a" becomes empty.
        if (is_file() && last == 0 &&
            is_normalized_windows_drive_letter(std::string_view(path).substr(1))) {
            return;
        }
        path.resize(last);
    }

    // Only the first ":" separates the user name from the password; later ones belong to the
    // password. The flag is a member because the authority state calls this once for each "@" it
    // meets. For "a:b@c@h" the calls add "a:b", "%40" and "c", giving user "a" and password
    // "b%40c".
    void append_userinfo(std::string_view text) {
        for (char c : text) {
            if (c == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            std::string& target = password_token_seen_ ? url_.password_ : url_.username_;
            percent_encode_append(target, std::string_view(&c, 1), EncodeSet::Userinfo);
        }
    }

    // Ends the path segment that started at segment_start_ (its "/" is already in the
    // path), applying the dot-segment and drive-letter rules of the path state.
    void finish_segment(int c) {
        std::string& path = url_.path_;
        // The slash at segment_start_ is skipped, so an empty segment compares as empty text.
        const std::string_view segment = std::string_view(path).substr(segment_start_ + 1);
        const bool slash = is_slash(c);
        if (is_double_dot_segment(segment)) {
            // Cuts this segment with its slash, then the one before it: "/a/.." becomes "/a" and
            // then empty.
            path.resize(segment_start_);
            shorten_path();
            // When a slash follows, the next segment writes its own "/". At the end of the path
            // none will, so "/a/.." has to get its closing "/" here.
            if (!slash) path.push_back('/');
        } else if (is_single_dot_segment(segment)) {
            path.resize(segment_start_);
            if (!slash) path.push_back('/');
        } else if (is_file() && segment_start_ == 0 && is_windows_drive_letter(segment)) {
            // The slash is at index 0 and the letter at 1, so index 2 holds the ":" or "|": "/C|"
            // becomes "/C:".
            path[segment_start_ + 2] = ':';
        }
        // Marks the segment as closed, so the path state opens a new one if it runs again.
        segment_start_ = no_segment;
    }

    static constexpr std::size_t no_segment = std::string::npos;

    std::string_view input_;
    const Url* base_;
    Url url_;
    bool at_sign_seen_ = false;
    bool password_token_seen_ = false;
    // An offset into url_.path_, not into the input: the place of the open segment's "/", or
    // no_segment between segments.
    std::size_t segment_start_ = no_segment;
};

// Each turn gives one character to the current state, then ++p moves on. A state that does --p
// passes the same character to the next state, and one that has consumed a run sets p to its last
// character. The end of the input goes through the states as a character too, so each can finish
// what it collected.
std::expected<Url, Error> UrlParser::run() {
    State state = State::SchemeStart;
    std::ptrdiff_t buffer_start = 0;  // start of the text collected by the current state
    std::string scheme;
    bool inside_brackets = false;
    std::uint32_t port = 0;
    bool port_digits = false;

    for (std::ptrdiff_t p = 0;; ++p) {
        const int c = at(p);
        switch (state) {
            case State::SchemeStart:
                if (is_ascii_alpha(c)) {
                    scheme.push_back(ascii_lower(static_cast<char>(c)));
                    state = State::Scheme;
                } else {
                    state = State::NoScheme;
                    --p;
                }
                break;

            case State::Scheme:
                if (is_scheme_code_point(c)) {
                    // Take the rest of the scheme in one go.
                    std::ptrdiff_t end = p + 1;
                    while (is_scheme_code_point(at(end))) ++end;
                    // The run is lower-cased as it is copied, so later comparisons with names such
                    // as "file" can be exact.
                    for (char byte : between(p, end)) scheme.push_back(ascii_lower(byte));
                    p = end - 1;
                } else if (c == ':') {
                    set_scheme(std::move(scheme));
                    if (is_file()) {
                        // Tested before the special-scheme branches because the File state does
                        // its own work with the base.
                        state = State::File;
                    } else if (url_.special_ && base_ && base_->scheme_ == url_.scheme_) {
                        state = State::SpecialRelativeOrAuthority;
                    } else if (url_.special_) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (remaining_after(p).starts_with('/')) {
                        state = State::PathOrAuthority;
                        ++p;
                    } else {
                        // Without a slash after the colon the rest is an opaque path with no
                        // segments, as in "mailto:x".
                        url_.opaque_path_ = true;
                        state = State::OpaquePath;
                    }
                } else {
                    scheme.clear();
                    state = State::NoScheme;
                    // The text only began like a scheme, as "a/b" does. The ++p of the loop makes
                    // this 0, and the whole input is read again as a relative reference.
                    p = -1;
                }
                break;

            case State::NoScheme:
                // An opaque path has no segments to resolve against, so such a base accepts
                // nothing but a fragment.
                if (!base_ || (base_->opaque_path_ && c != '#')) {
                    return std::unexpected(Error::MissingScheme);
                }
                if (base_->opaque_path_) {
                    set_scheme(base_->scheme_);
                    url_.path_ = base_->path_;
                    url_.opaque_path_ = true;
                    url_.query_ = base_->query_;
                    url_.fragment_.emplace();
                    state = State::Fragment;
                } else if (base_->scheme_ != "file") {
                    state = State::Relative;
                    --p;
                } else {
                    state = State::File;
                    --p;
                }
                break;

            case State::SpecialRelativeOrAuthority:
                if (c == '/' && remaining_after(p).starts_with('/')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    // Both slashes are consumed here; with fewer than two the reference is
                    // relative to the base.
                    ++p;
                } else {
                    state = State::Relative;
                    --p;
                }
                break;

            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                    buffer_start = p + 1;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::Relative:
                // base_ is set on both ways into this state: NoScheme returns an error without
                // one, and the scheme state compares against it first.
                set_scheme(base_->scheme_);
                if (c == '/' || (url_.special_ && c == '\\')) {
                    state = State::RelativeSlash;
                } else {
                    copy_authority_from_base();
                    url_.path_ = base_->path_;
                    url_.query_ = base_->query_;
                    if (c == '?') {
                        // Replaces the query just copied from the base by an empty one, which the
                        // Query state then fills.
                        url_.query_.emplace();
                        state = State::Query;
                        buffer_start = p + 1;
                    } else if (c == '#') {
                        // A reference that is only a fragment keeps the base's path and query. The
                        // base's own fragment is not copied, so an empty reference gives the base
                        // without it.
                        url_.fragment_.emplace();
                        state = State::Fragment;
                    } else if (c != end_of_input) {
                        // A reference with a path drops the base's query and last segment: "c"
                        // against "/a/b?q" gives "/a/c".
                        url_.query_.reset();
                        shorten_path();
                        state = State::Path;
                        --p;
                    }
                }
                break;

            case State::RelativeSlash:
                if (url_.special_ && (c == '/' || c == '\\')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    state = State::Authority;
                    buffer_start = p + 1;
                } else {
                    // One slash keeps the base's authority but starts the path afresh; url_.path_
                    // is still empty at this point.
                    copy_authority_from_base();
                    state = State::Path;
                    --p;
                }
                break;

            case State::SpecialAuthoritySlashes:
                // Both branches lead to the same state, because special schemes tolerate missing
                // slashes: "http:h" without a matching base still names the host "h".
                state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && remaining_after(p).starts_with('/')) {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::SpecialAuthorityIgnoreSlashes:
                // Any further slashes or backslashes are skipped. The end of the input also leaves
                // this state, and the host state then reports the missing host.
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    buffer_start = p;
                    --p;
                }
                break;

            case State::Authority:
                // The authority is read to its end first, because only the last "@" separates the
                // user information from the host.
                if (c == '@') {
                    // Earlier "@"s were part of the user information after all.
                    if (at_sign_seen_) append_userinfo("%40");
                    at_sign_seen_ = true;
                    append_userinfo(between(buffer_start, p));
                    buffer_start = p + 1;
                } else if (c == end_of_input || c == '/' || c == '?' || c == '#' ||
                           (url_.special_ && c == '\\')) {
                    if (at_sign_seen_ && p == buffer_start) {
                        return std::unexpected(Error::MissingHost);
                    }
                    // The host starts after the last "@" (or where the authority started).
                    p = buffer_start - 1;
                    state = State::Host;
                    inside_brackets = false;
                } else {
                    // Stops one short of the next stop character, since the loop's ++p then lands
                    // on it.
                    p = skip_until(p + 1, authority_stops) - 1;
                }
                break;

            case State::Host:
                // Inside brackets a colon belongs to the IPv6 address: in "[::1]:80" only the last
                // one starts the port.
                if (c == ':' && !inside_brackets) {
                    if (p == buffer_start) return std::unexpected(Error::MissingHost);
                    auto host = parse_host(between(buffer_start, p),
                                           url_.special_ ? HostStyle::Special : HostStyle::Opaque);
                    if (!host) return std::unexpected(host.error());
                    url_.host_ = std::move(*host);
                    state = State::Port;
                    port = 0;
                    port_digits = false;
                } else if (c == end_of_input || c == '/' || c == '?' || c == '#' ||
                           (url_.special_ && c == '\\')) {
                    if (url_.special_ && p == buffer_start) {
                        return std::unexpected(Error::MissingHost);
                    }
                    auto host = parse_host(between(buffer_start, p),
                                           url_.special_ ? HostStyle::Special : HostStyle::Opaque);
                    if (!host) return std::unexpected(host.error());
                    url_.host_ = std::move(*host);
                    state = State::PathStart;
                    --p;
                } else if (c == '[') {
                    inside_brackets = true;
                } else if (c == ']') {
                    inside_brackets = false;
                } else {
                    // Skip ahead over ordinary host characters.
                    p = skip_until(p + 1, host_stops) - 1;
                }
                break;

            case State::Port:
                if (is_ascii_digit(c)) {
                    port = port * 10 + static_cast<std::uint32_t>(c - '0');
                    // Checked after every digit, so the value never grows past 655359 and long
                    // digit strings cannot overflow.
                    if (port > 65535) return std::unexpected(Error::InvalidPort);
                    port_digits = true;
                } else if (c == end_of_input || c == '/' || c == '?' || c == '#' ||
                           (url_.special_ && c == '\\')) {
                    if (port_digits) {
                        const auto default_for_scheme = default_port(url_.scheme_);
                        // The default port is stored as no port, so an address with it written out
                        // equals one without.
                        if (default_for_scheme && *default_for_scheme == port) {
                            url_.port_.reset();
                        } else {
                            url_.port_ = static_cast<std::uint16_t>(port);
                        }
                    }
                    state = State::PathStart;
                    --p;
                } else {
                    return std::unexpected(Error::InvalidPort);
                }
                break;

            case State::File:
                // Needed again here because a reference without a scheme arrives straight from
                // NoScheme.
                set_scheme("file");
                // A file URL has a host even when none is written: an empty one, which differs
                // from a null optional.
                url_.host_.emplace();
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else if (base_ && base_->scheme_ == "file") {
                    url_.host_ = base_->host_;
                    url_.path_ = base_->path_;
                    url_.query_ = base_->query_;
                    if (c == '?') {
                        url_.query_.emplace();
                        state = State::Query;
                        buffer_start = p + 1;
                    } else if (c == '#') {
                        url_.fragment_.emplace();
                        state = State::Fragment;
                    } else if (c != end_of_input) {
                        url_.query_.reset();
                        // A drive letter in the reference replaces the whole base path; anything
                        // else only replaces its last segment.
                        if (!starts_with_windows_drive_letter(from(p))) {
                            shorten_path();
                        } else {
                            url_.path_.clear();
                        }
                        state = State::Path;
                        --p;
                    }
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                    buffer_start = p + 1;
                } else {
                    if (base_ && base_->scheme_ == "file") {
                        url_.host_ = base_->host_;
                        const auto base_segments = base_->path_segments();
                        if (!starts_with_windows_drive_letter(from(p)) && !base_segments.empty() &&
                            is_normalized_windows_drive_letter(base_segments[0])) {
                            url_.path_ += '/';
                            url_.path_ += base_segments[0];
                        }
                    }
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileHost:
                // Other characters just advance p; the host text is the stretch from buffer_start
                // to this delimiter.
                if (c == end_of_input || c == '/' || c == '\\' || c == '?' || c == '#') {
                    const std::string_view buffer = between(buffer_start, p);
                    // Leaves the delimiter for the path states. The buffer was taken first because
                    // it depends on p.
                    --p;
                    if (is_windows_drive_letter(buffer)) {
                        // The drive letter quirk: "file://C|/x" is a path, not a host; the
                        // letter becomes the path's first segment.
                        segment_start_ = url_.path_.size();
                        // With segment_start_ already set, the path state adds no second slash,
                        // and finish_segment later turns "C|" into "C:".
                        url_.path_ += '/';
                        url_.path_ += buffer;
                        state = State::Path;
                    } else if (buffer.empty()) {
                        url_.host_.emplace();
                        state = State::PathStart;
                    } else {
                        auto host = parse_host(buffer, HostStyle::Special);
                        if (!host) return std::unexpected(host.error());
                        if (host->kind == HostKind::Domain && host->serialized == "localhost") {
                            host.emplace();
                        }
                        url_.host_ = std::move(*host);
                        state = State::PathStart;
                    }
                }
                break;

            case State::PathStart:
                if (url_.special_) {
                    state = State::Path;
                    // A slash is consumed because the path state writes its own; any other
                    // character is handed over unread.
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    url_.query_.emplace();
                    state = State::Query;
                    buffer_start = p + 1;
                } else if (c == '#') {
                    url_.fragment_.emplace();
                    state = State::Fragment;
                } else if (c != end_of_input) {
                    state = State::Path;
                    if (c != '/') --p;
                }
                break;

            case State::Path:
                // Opens a segment by writing its "/", even if no characters follow. For "/a/" this
                // yields a last, empty segment and so keeps the trailing slash.
                if (segment_start_ == no_segment) {
                    segment_start_ = url_.path_.size();
                    url_.path_.push_back('/');
                }
                if (c == end_of_input || is_slash(c) || c == '?' || c == '#') {
                    // Dot segments are resolved as each segment ends, so the stored path before it
                    // is already normalized.
                    finish_segment(c);
                    if (c == '?') {
                        url_.query_.emplace();
                        state = State::Query;
                        buffer_start = p + 1;
                    } else if (c == '#') {
                        url_.fragment_.emplace();
                        state = State::Fragment;
                    }
                } else {
                    // Encode the whole run up to the segment's end at once.
                    const std::ptrdiff_t end =
                        skip_until(p + 1, url_.special_ ? special_path_stops : path_stops);
                    percent_encode_append(url_.path_, between(p, end), EncodeSet::Path);
                    p = end - 1;
                }
                break;

            case State::OpaquePath:
                if (c == '?') {
                    url_.query_.emplace();
                    state = State::Query;
                    buffer_start = p + 1;
                } else if (c == '#') {
                    url_.fragment_.emplace();
                    state = State::Fragment;
                } else if (c == ' ') {
                    // A space just before the query or fragment is encoded so that it
                    // survives serialization round trips.
                    const int next = at(p + 1);
                    url_.path_ += (next == '?' || next == '#') ? "%20" : " ";
                } else if (c != end_of_input) {
                    const std::ptrdiff_t end = skip_until(p + 1, opaque_path_stops);
                    percent_encode_append(url_.path_, between(p, end), EncodeSet::C0Control);
                    p = end - 1;
                }
                break;

            case State::Query:
                if (c != '#' && c != end_of_input) {
                    // Jump to the end of the query; the characters between need no checks.
                    const std::size_t hash = input_.find('#', static_cast<std::size_t>(p));
                    p = hash == std::string_view::npos ? static_cast<std::ptrdiff_t>(input_.size())
                                                       : static_cast<std::ptrdiff_t>(hash);
                    // Steps back so that the next turn meets the "#" or the end and encodes the
                    // query as a whole.
                    --p;
                    break;
                }
                // buffer_start was set just after the "?", so the mark itself is not stored. The
                // encode set depends on whether the scheme is special.
                percent_encode_append(*url_.query_, between(buffer_start, p),
                                      url_.special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
                if (c == '#') {
                    url_.fragment_.emplace();
                    state = State::Fragment;
                }
                break;

            case State::Fragment:
                if (c != end_of_input) {
                    // Takes everything that is left, since a further "#" is an ordinary character
                    // inside a fragment.
                    percent_encode_append(*url_.fragment_, from(p), EncodeSet::Fragment);
                    p = static_cast<std::ptrdiff_t>(input_.size());
                }
                break;
        }
        if (c == end_of_input && p >= static_cast<std::ptrdiff_t>(input_.size())) break;
    }
    // url_ is a member, so without std::move the return would copy it.
    return std::move(url_);
}

}  // namespace detail

std::expected<Url, Error> parse(std::string_view input, const Url* base) {
    // Refuses overlong input before any scanning or copying is done.
    if (input.size() > max_input_bytes) return std::unexpected(Error::InputTooLong);
    // Declared here because `prepared` may be a view into it and the parser reads that view
    // throughout run().
    std::string storage;
    const std::string_view prepared = detail::preprocess(input, storage);
    return detail::UrlParser(prepared, base).run();
}

std::expected<Url, Error> parse(std::string_view input, const Url& base) {
    return parse(input, &base);
}

}  // namespace tavnor::url
