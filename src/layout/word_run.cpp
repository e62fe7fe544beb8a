#include "layout/word_run.h"

#include "layout/text_measure.h"
#include "render/renderer.h"

namespace tavnor::layout {

RunEnd extend_run(std::string_view text, RunEnd run, const std::int32_t* whole, float space,
                  float left, float right_edge) {
    // OPTIMIZATION: locals, written back once: the loop keeps them in registers.
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t pos = run.pos;
    float cursor = run.cursor;
    float width = run.width;
    while (pos + 1 < size && bytes[pos] == ' ' && cursor > left) {
        const std::size_t start = pos + 1;
        std::size_t end = start;
        std::int64_t total = 0;  // exact while below exact_float_sum, as in MeasuredWords
        std::int32_t advance = TextMeasure::word_end;
        while (end < size) {
            const unsigned char c = static_cast<unsigned char>(bytes[end]);
            advance = whole[c];
            if (advance < 0) break;
            total += advance;
            ++end;
        }
        // A second separator, a character without a whole advance, or a word the
        // renderer may refuse: the general path's.
        if (end == start) break;
        if (end < size && advance != TextMeasure::word_end) break;
        if (end - start > render::max_text_bytes || total >= TextMeasure::exact_float_sum) break;
        const float w = static_cast<float>(total);
        if (cursor + space + w > right_edge) break;
        cursor += space + w;
        width += space + w;
        pos = end;
    }
    return {pos, cursor, width};
}

}  // namespace tavnor::layout
