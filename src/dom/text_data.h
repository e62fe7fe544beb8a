// TextData: the character data of a Text node, read like a string (a string_view
// converts from it; size, data, comparisons, concatenation). OPTIMIZATION: a page has
// some 60,000 texts too long for a string's in-place buffer; kept as heap strings, each
// one was a block that the document's drop freed again, a third of the drop's cost. The
// tree builder's texts are therefore copied into the document's BytePool, whose chunks
// go all at once with it. A text built outside the document, copied out of it, or
// changed afterwards owns a string instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tavnor::dom {

class TextData {
  public:
    TextData() = default;
    TextData(std::string text) : owned_(std::move(text)) {}
    TextData(const char* text) : owned_(text) {}
    // A copy owns its bytes: it may outlive the document whose pool the source
    // points into.
    TextData(const TextData& other) : owned_(other.view()) {}
    // A move keeps pooled bytes where they are, as a moved children list keeps its
    // arena block: both stay valid while their document lives.
    TextData(TextData&& other) noexcept
        : owned_(std::move(other.owned_)),
          pooled_(std::exchange(other.pooled_, nullptr)),
          pooled_size_(std::exchange(other.pooled_size_, 0)) {}
    TextData& operator=(const TextData& other) {
        if (this != &other) assign(std::string(other.view()));
        return *this;
    }
    TextData& operator=(TextData&& other) noexcept {
        owned_ = std::move(other.owned_);
        pooled_ = std::exchange(other.pooled_, nullptr);
        pooled_size_ = std::exchange(other.pooled_size_, 0);
        return *this;
    }
    TextData& operator=(std::string text) {
        assign(std::move(text));
        return *this;
    }
    TextData& operator=(const char* text) {
        assign(std::string(text));
        return *this;
    }

    std::string_view view() const {
        return pooled_ != nullptr ? std::string_view(pooled_, pooled_size_)
                                  : std::string_view(owned_);
    }
    operator std::string_view() const { return view(); }
    // A copy, for readers that keep or return a std::string.
    operator std::string() const { return str(); }
    std::string str() const { return std::string(view()); }

    std::size_t size() const { return view().size(); }
    std::size_t length() const { return size(); }
    bool empty() const { return size() == 0; }
    const char* data() const { return view().data(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char operator[](std::size_t i) const { return data()[i]; }
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }

    // Replaces the bytes; the string is kept as it is.
    void assign(std::string text) {
        owned_ = std::move(text);
        pooled_ = nullptr;
        pooled_size_ = 0;
    }
    // Adds bytes at the end. Pooled bytes cannot grow in place: they move into an
    // owned string first, with room to spare, so that repeated appends stay linear.
    void append(std::string_view more) {
        if (pooled_ != nullptr) {
            std::string grown;
            grown.reserve(std::max(pooled_size_ + more.size(), 2 * pooled_size_));
            grown.append(pooled_, pooled_size_);
            assign(std::move(grown));
        }
        owned_.append(more);
    }
    TextData& operator+=(std::string_view more) {
        append(more);
        return *this;
    }

    friend bool operator==(const TextData& a, const TextData& b) { return a.view() == b.view(); }
    friend bool operator==(const TextData& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TextData& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const TextData& a, const char* b) { return a.view() == b; }

    friend std::string operator+(const char* a, const TextData& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(const std::string& a, const TextData& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(std::string&& a, const TextData& b) {
        return std::move(a.append(b.view()));
    }
    friend std::string operator+(const TextData& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const TextData& a, const std::string& b) {
        return a.str().append(b);
    }

  private:
    friend class Document;

    // Points the text at bytes its document keeps; the string is left as it is.
    void set_pooled(const char* bytes, std::size_t size) {
        pooled_ = bytes;
        pooled_size_ = size;
    }
    std::string& owned() { return owned_; }

    std::string owned_;             // the bytes, unless pooled_ is set
    const char* pooled_ = nullptr;  // bytes in the document's pool
    std::size_t pooled_size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const TextData& text);

}  // namespace tavnor::dom
