// TextPool: where a Document keeps the bytes of the texts its tree builder adds.
// Each text is copied once into the current chunk; nothing is handed back one by
// one (a text replaced or removed leaves its bytes until the document goes), and
// the chunks are released all at once with the document. Only the builder's appends
// fill it, so its size is bounded by the parsed page.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tavnor::dom {

class TextPool {
  public:
    TextPool() = default;
    // The chunks go with the move; the source is left empty, not pointing into them.
    TextPool(TextPool&& other) noexcept { *this = std::move(other); }
    TextPool& operator=(TextPool&& other) noexcept {
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        bump_ = std::exchange(other.bump_, nullptr);
        left_ = std::exchange(other.left_, 0);
        return *this;
    }
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // A copy of the bytes that stays where it is while the pool lives. Inline: the
    // builder copies some 60,000 texts a page; only a new chunk is out of line.
    const char* copy(std::string_view bytes) {
        if (left_ < bytes.size()) return copy_to_new_chunk(bytes);
        char* at = bump_;
        copy_bytes(at, bytes.data(), bytes.size());
        bump_ += bytes.size();
        left_ -= bytes.size();
        return at;
    }

  private:
    const char* copy_to_new_chunk(std::string_view bytes);

    // Three texts in four that come here are 16 to 64 bytes long: copied as
    // sixteen-byte blocks, the last one overlapping, without a library call.
    static void copy_bytes(char* to, const char* from, std::size_t size) {
        if (size >= 16 && size <= 64) {
            const std::size_t last = size - 16;
            std::memcpy(to, from, 16);
            if (size > 32) {
                std::memcpy(to + 16, from + 16, 16);
                std::memcpy(to + last - 16, from + last - 16, 16);
            }
            std::memcpy(to + last, from + last, 16);
        } else {
            std::memcpy(to, from, size);
        }
    }

    std::vector<std::unique_ptr<char[]>> chunks_;
    char* bump_ = nullptr;  // next unused byte of the newest chunk
    std::size_t left_ = 0;  // bytes left after bump_
};

}  // namespace tavnor::dom
