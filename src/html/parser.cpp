#include "html/parser.h"

#include <cstring>

#include "base/compiler.h"
#include "html/tree.h"
#include "text/utf8.h"

namespace tavnor::html {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

void Parser::emit(std::string_view valid) {
    if (valid.empty()) return;
    if (at_start_) {
        at_start_ = false;
        if (valid.starts_with(byte_order_mark)) valid.remove_prefix(byte_order_mark.size());
    }
    if (pending_cr_ && !valid.empty()) {
        pending_cr_ = false;
        text_.push_back('\n');
        if (valid.front() == '\n') valid.remove_prefix(1);
    }
    while (!valid.empty()) {
        const void* cr = std::memchr(valid.data(), '\r', valid.size());
        if (cr == nullptr) {
            text_.append(valid);
            return;
        }
        std::size_t at = static_cast<const char*>(cr) - valid.data();
        text_.append(valid.substr(0, at));
        if (at + 1 == valid.size()) {
            pending_cr_ = true;  // its LF, if any, comes with the next chunk
            return;
        }
        text_.push_back('\n');
        valid.remove_prefix(valid[at + 1] == '\n' ? at + 2 : at + 1);
    }
}

std::expected<void, Error> Parser::push(std::string_view bytes) {
    if (failed_) return std::unexpected(Error::Kind::Failed);
    std::size_t total = 0;
    if (base::add_overflows(received_, bytes.size(), &total) || total > options_.max_input_bytes) {
        return fail(Error::Kind::InputLimit);
    }
    received_ = total;

    // First finish a character cut off at the end of the previous chunk.
    if (!pending_.empty()) {
        std::string joined(pending_.begin(), pending_.end());
        std::size_t take = std::min<std::size_t>(bytes.size(), 4 - joined.size());
        joined.append(bytes.substr(0, take));
        text::Scan head = text::scan(joined);
        if (!head.valid) return fail(Error::Kind::InvalidUtf8);
        if (head.complete == 0) {  // still cut off: the chunk was too short to finish it
            pending_.assign(joined.begin(), joined.end());
            return {};
        }
        std::size_t used = head.complete - pending_.size();
        pending_.clear();
        emit(std::string_view(joined).substr(0, head.complete));
        bytes.remove_prefix(used);
    }

    text::Scan body = text::scan(bytes);
    if (!body.valid) return fail(Error::Kind::InvalidUtf8);
    if (text_.capacity() < text_.size() + body.complete)
        text_.reserve(text_.size() + body.complete);
    emit(bytes.substr(0, body.complete));
    pending_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body.complete), bytes.end());
    return {};
}

std::expected<ParseResult, Error> Parser::finish() && {
    if (failed_) return std::unexpected(Error::Kind::Failed);
    if (!pending_.empty()) return std::unexpected(Error::Kind::IncompleteUtf8);
    if (pending_cr_) text_.push_back('\n');
    return build(text_, options_);
}

std::expected<ParseResult, Error> parse(std::string_view text, const ParseOptions& options) {
    // OPTIMIZATION: most pages need no normalising: those are built straight from
    // the caller's bytes, sparing a copy of the whole page. Any other page, and every
    // error, takes the path of a parser fed in one chunk.
    if (text.size() <= options.max_input_bytes && !text.starts_with(byte_order_mark) &&
        std::memchr(text.data(), '\r', text.size()) == nullptr) {
        const text::Scan scan = text::scan(text);
        if (scan.valid && scan.complete == text.size()) return build(text, options);
    }
    Parser parser(options);
    if (auto pushed = parser.push(text); !pushed) return std::unexpected(pushed.error());
    return std::move(parser).finish();
}

}  // namespace tavnor::html
