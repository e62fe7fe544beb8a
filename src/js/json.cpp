// JSON bodies into script values with Boost.JSON's streaming parser. The parser
// calls a handler for each token; the handler builds our values on an explicit
// stack of open containers, so no nesting depth reaches the page thread's stack.
//
// How the depth limit maps: our top value is at depth 0 and values up to depth 32
// convert. Boost's max_depth counts open containers, so it is set to 33: a text
// nested in more than 33 containers (whose innermost container would sit at depth
// 33) stops Boost at once with `too_deep`, reported as "JSON depth limit", and
// Boost's own recursion stays within 33 levels. A scalar inside exactly 33
// containers, at depth 33, is refused by the handler with the same message.
#include "js/json.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/src.hpp>  // Boost.JSON is header-only here: this is its one translation unit
#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace tavnor::js {

namespace {

namespace bj = boost::json;
using bj::error_code;
using bj::string_view;

// Builds values when `build` is set; otherwise only lets Boost check the syntax,
// which comes first so that a malformed text is "Invalid JSON response" whatever
// a partial conversion would have met.
class Builder {
  public:
    static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
    static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

    Builder(Engine& engine, bool build) : engine_(engine), build_(build) {}

    std::optional<Message> failure;
    std::optional<Value> top;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code& ec) { return open(false, ec); }
    bool on_array_end(std::size_t, error_code& ec) { return close(ec); }
    bool on_object_begin(error_code& ec) { return open(true, ec); }
    bool on_object_end(std::size_t, error_code& ec) { return close(ec); }
    bool on_string_part(string_view s, std::size_t, error_code&) { return gather(s); }
    bool on_string(string_view s, std::size_t, error_code& ec) {
        if (!build_) return true;
        if (!gather(s) || !begin_value(ec) || !charge(text_.size(), ec)) return false;
        return add(Value::string(std::exchange(text_, {})), ec);
    }
    bool on_key_part(string_view s, std::size_t, error_code&) { return gather(s); }
    bool on_key(string_view s, std::size_t, error_code& ec) {
        if (!build_) return true;
        if (!gather(s) || !charge(text_.size(), ec)) return false;
        open_.back().key = std::exchange(text_, {});
        return true;
    }
    bool on_number_part(string_view s, error_code&) { return gather(s); }
    bool on_int64(std::int64_t i, string_view s, error_code& ec) {
        return number(static_cast<double>(i), s, ec);
    }
    bool on_uint64(std::uint64_t u, string_view s, error_code& ec) {
        return number(static_cast<double>(u), s, ec);
    }
    bool on_double(double d, string_view s, error_code& ec) { return number(d, s, ec); }
    bool on_bool(bool b, error_code& ec) { return scalar(Value::boolean(b), ec); }
    bool on_null(error_code& ec) { return scalar(Value{}, ec); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

  private:
    struct Open {
        bool object = false;
        std::vector<Value> elements;
        ObjectMap entries;
        std::string key;
    };

    bool fail(Message message, error_code& ec) {
        failure = std::move(message);
        ec = bj::error::exception;  // any error stops the parser; `failure` says which
        return false;
    }
    bool charge(std::size_t bytes, error_code& ec) {
        if (auto charged = engine_.allocate(bytes); !charged) return fail(charged.error(), ec);
        return true;
    }
    // Every value: the depth test, then its 80 bytes.
    bool begin_value(error_code& ec) {
        if (open_.size() > max_json_depth) return fail("JSON depth limit", ec);
        return charge(json_value_bytes, ec);
    }
    bool gather(string_view s) {
        if (build_) text_.append(s.data(), s.size());
        return true;
    }
    bool scalar(Value value, error_code& ec) {
        if (!build_) return true;
        return begin_value(ec) && add(std::move(value), ec);
    }
    // The nearest double to the number's text (which keeps -0); Boost's own value
    // where the text is out of a double's range (1e400 is infinity, 1e-400 zero).
    bool number(double parsed, string_view s, error_code& ec) {
        if (!build_) return true;
        gather(s);
        double value = parsed;
        double exact = 0;
        auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), exact);
        if (error == std::errc() && end == text_.data() + text_.size()) value = exact;
        text_.clear();
        return scalar(Value::number(value), ec);
    }
    bool open(bool object, error_code& ec) {
        if (!build_) return true;
        if (!begin_value(ec)) return false;
        open_.push_back(Open{.object = object, .elements = {}, .entries = {}, .key = {}});
        return true;
    }
    bool close(error_code& ec) {
        if (!build_) return true;
        Open done = std::move(open_.back());
        open_.pop_back();
        if (done.object)
            return add(Value::Object{std::make_shared<const ObjectMap>(std::move(done.entries))},
                       ec);
        return add(
            Value::Array{std::make_shared<const std::vector<Value>>(std::move(done.elements))}, ec);
    }
    bool add(Value value, error_code&) {
        if (open_.empty()) {
            top = std::move(value);
        } else if (open_.back().object) {
            open_.back().entries.insert_or_assign(std::move(open_.back().key), std::move(value));
        } else {
            open_.back().elements.push_back(std::move(value));
        }
        return true;
    }

    Engine& engine_;
    bool build_;
    std::vector<Open> open_;
    std::string text_;  // the string, key or number being read
};

bj::parse_options options() {
    bj::parse_options options;
    options.max_depth = max_json_depth + 1;  // containers; see the opening comment
    options.allow_comments = false;
    options.allow_trailing_commas = false;
    options.allow_invalid_utf8 = false;
    return options;
}

}  // namespace

Outcome<Value> parse_json(Engine& engine, std::string_view text) {
    for (const bool build : {false, true}) {
        bj::basic_parser<Builder> parser(options(), engine, build);
        error_code ec;
        const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
        Builder& builder = parser.handler();
        if (builder.failure) return std::unexpected(std::move(*builder.failure));
        if (ec == bj::error::too_deep) return std::unexpected(Message("JSON depth limit"));
        if (ec || used != text.size() || (build && !builder.top))
            return std::unexpected(Message("Invalid JSON response"));
        if (build) return std::move(*builder.top);
    }
    return std::unexpected(Message("Invalid JSON response"));  // not reached
}

}  // namespace tavnor::js
