// A page's classic scripts and clicks against its script engine: collecting the
// classic scripts of a document within the page's script limits, running them in
// order with silent errors, and delivering a click to the page's handlers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "dom/node_id.h"
#include "js/engine.h"
#include "url/url.h"

namespace tavnor::app {

inline constexpr std::size_t max_page_scripts = 32;             // classic and module together
inline constexpr std::size_t max_classic_script_bytes = 524'288;  // 512 KiB

struct ClassicScript {
    std::string source;
    std::string referrer;  // the script's address, or the page's for an inline one
};

// The script list of a page as it is collected: at most 32 scripts, no classic
// script over 512 KiB. `add` reports whether the script was kept.
class ScriptList {
  public:
    bool full() const { return count_ >= max_page_scripts; }
    // A module takes one of the 32 places too.
    void count_module() { ++count_; }
    bool add(std::string source, std::string referrer);
    const std::vector<ClassicScript>& classic() const { return classic_; }

  private:
    std::size_t count_ = 0;
    std::vector<ClassicScript> classic_;
};

// Whether a script element is a classic script: type absent, empty after trimming,
// "text/javascript" or "application/javascript"; and no non-blank integrity.
bool is_classic_script(const dom::Document& document, dom::NodeId element);

// The text of an external classic script of a local page: `src` resolved against
// the page's file address must name a regular file in the page's directory or
// below (symbolic links resolved first, so none leads outside), of at most 512 KiB
// of UTF-8. Nothing otherwise, and for pages that are not local files.
std::optional<ClassicScript> local_classic_script(const url::Url& page, std::string_view src);

// The classic scripts of the document in document order, within the limits of
// ScriptList and a text budget that shrinks by every script text used: inline ones
// (the concatenated text children of each) with the page address as referrer, and
// external ones of a local page (local_classic_script) with their own address.
ScriptList classic_scripts(const dom::Document& document, const url::Url& page, std::size_t& text_budget);

// Runs each script in order with its referrer, draining the job queue after each;
// a script's error is discarded and the next one runs.
void run_classic_scripts(js::Engine& engine, dom::Document& document,
                         const std::vector<ClassicScript>& scripts);

}  // namespace tavnor::app
