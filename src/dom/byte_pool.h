// BytePool: where a Document keeps what its tree builder adds in bulk: the bytes of
// texts too long for a string's in-place buffer, and elements' attribute lists.
// Each piece is carved from the current chunk; nothing is handed back one by one
// (a text replaced or a list that grows leaves its old piece until the document
// goes), and the chunks are released all at once with the document. Only the
// builder's appends fill it, so its size is bounded by the parsed page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tavnor::dom {

class BytePool {
  public:
    BytePool() = default;
    // The chunks go with the move; the source is left empty, not pointing into them.
    BytePool(BytePool&& other) noexcept { *this = std::move(other); }
    BytePool& operator=(BytePool&& other) noexcept {
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        bump_ = std::exchange(other.bump_, nullptr);
        left_ = std::exchange(other.left_, 0);
        return *this;
    }
    BytePool(const BytePool&) = delete;
    BytePool& operator=(const BytePool&) = delete;

    // A copy of the bytes that stays where it is while the pool lives. OPTIMIZATION: inline: the
    // builder copies some 60,000 texts a page; only a new chunk is out of line.
    const char* copy(std::string_view bytes) {
        char* at = take(bytes.size());
        copy_bytes(at, bytes.data(), bytes.size());
        return at;
    }

    // Uninitialised room for `count` objects of type T, suitably aligned.
    template <typename T>
    T* take_for(std::size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(bump_) % alignof(T);
        if (misaligned != 0 && left_ >= alignof(T) - misaligned) {
            bump_ += alignof(T) - misaligned;
            left_ -= alignof(T) - misaligned;
        } else if (misaligned != 0) {
            left_ = 0;  // a new chunk starts aligned
        }
        return reinterpret_cast<T*>(take(count * sizeof(T)));
    }

  private:
    char* take(std::size_t size) {
        if (left_ < size) return take_from_new_chunk(size);
        char* at = bump_;
        bump_ += size;
        left_ -= size;
        return at;
    }
    char* take_from_new_chunk(std::size_t size);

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
        } else if (size != 0) {
            std::memcpy(to, from, size);
        }
    }

    // Chunks come from operator new, aligned for any object.
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* bump_ = nullptr;  // next unused byte of the newest chunk
    std::size_t left_ = 0;  // bytes left after bump_
};

}  // namespace tavnor::dom
