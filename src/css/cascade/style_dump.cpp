#include "css/cascade/style_dump.h"

#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "css/walk/cascader.h"

namespace tavnor::css {

namespace {

// What is held before it goes to the stream: lines are gathered into blocks of
// about this size, and a longer value goes out as it stands.
constexpr std::size_t flush_size = 64 * 1024;
// Values at least this long are looked at once per place they live in: elements
// that share a value share its bytes.
constexpr std::size_t long_value = 4096;

bool needs_escape(char c) {
    return c == '\n' || c == '\r' || c == '\t';
}

class StyleWriter {
  public:
    explicit StyleWriter(std::ostream& out) : out_(out) { buffer_.reserve(flush_size * 2); }
    ~StyleWriter() { flush(); }
    StyleWriter(const StyleWriter&) = delete;
    StyleWriter& operator=(const StyleWriter&) = delete;

    void text(std::string_view s) { buffer_ += s; }
    void entries(const std::string& indent, const PropertyMap& map) {
        for (const auto& [name, value] : map) {
            buffer_ += indent;
            buffer_ += name;
            buffer_ += ": ";
            this->value(map, value);
            buffer_ += '\n';
        }
        if (buffer_.size() >= flush_size) flush();
    }
    void flush() {
        if (buffer_.empty()) return;
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

  private:
    void value(const PropertyMap& map, std::string_view value) {
        if (value.size() < long_value) {
            escaped(value);
            return;
        }
        if (!plain(map, value)) {
            escaped(value);
            flush();
            return;
        }
        flush();
        out_.write(value.data(), static_cast<std::streamsize>(value.size()));
    }
    void escaped(std::string_view value) {
        for (char c : value) {
            switch (c) {
                case '\n':
                    buffer_ += "\\n";
                    break;
                case '\r':
                    buffer_ += "\\r";
                    break;
                case '\t':
                    buffer_ += "\\t";
                    break;
                default:
                    buffer_ += c;
            }
        }
    }
    // Whether a long value has nothing to escape. The last long value looked at is
    // remembered by where its bytes are, with a copy of its map: the copy shares the
    // map's text, so those bytes stay the same value while they are remembered.
    bool plain(const PropertyMap& map, std::string_view value) {
        if (last_ && last_->data == value.data() && last_->size == value.size()) {
            return last_->plain;
        }
        bool plain = true;
        for (char c : value) plain &= !needs_escape(c);
        last_ = Checked{map, value.data(), value.size(), plain};
        return plain;
    }

    struct Checked {
        PropertyMap keeps_text;
        const char* data;
        std::size_t size;
        bool plain;
    };
    std::ostream& out_;
    std::string buffer_;
    std::optional<Checked> last_;
};

}  // namespace

void write_styles(std::ostream& out, const Prepared& prepared, const dom::Document& document,
                  const Interaction& interaction) {
    auto order = document.preorder(document.root());
    if (!order) return;

    struct Open {
        dom::NodeId id;
        ComputedStyle style;
    };
    // The open elements of the walk: a node's element ancestors, nearest last.
    std::vector<Open> open;
    Cascader cascader(prepared, document, interaction);
    StyleWriter writer(out);
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        const dom::NodeKind::Element* element = node ? node->kind.element() : nullptr;
        if (element == nullptr) continue;
        while (!open.empty() && (!node->parent || open.back().id != *node->parent)) open.pop_back();

        const ComputedStyle* parent = open.empty() ? nullptr : &open.back().style;
        auto computed = cascader.compute(id, parent);

        std::string indent(2 * open.size(), ' ');
        writer.text(indent + "<" + element->name + ">\n");
        indent += "  ";
        if (computed) {
            writer.entries(indent, computed->values);
            writer.entries(indent, computed->custom);
        } else {
            writer.text(indent + "#failed " + std::string(to_string(computed.error())) + "\n");
        }
        open.push_back(Open{id, computed ? std::move(*computed) : ComputedStyle{}});
    }
}

std::string dump_styles(const Prepared& prepared, const dom::Document& document,
                        const Interaction& interaction) {
    std::ostringstream out;
    write_styles(out, prepared, document, interaction);
    return std::move(out).str();
}

}  // namespace tavnor::css
