// A synthetic but realistic article page for parser benchmarks: headings,
// paragraphs with links and inline formatting, entities, lists, tables, figures.
#pragma once

#include <cstddef>
#include <string>

namespace tavnor::bench {

// Deterministic markup of about `bytes` bytes (never more).
std::string article_page(std::size_t bytes);

}  // namespace tavnor::bench
