// Media queries (a subset of Media Queries Level 4): the environment they are
// evaluated against and the evaluator.
// Used by the cascade's preparation (rule conditions) and by the page pipeline.
#pragma once

#include <string_view>

namespace tavnor::css {

struct MediaEnv {
    float width = 0;              // viewport width in CSS pixels
    float height = 0;             // viewport height in CSS pixels
    bool dark = false;            // prefers a dark colour scheme
    bool print = false;           // the output is print
    bool reduced_motion = false;  // prefers reduced motion
};

// Whether a comma-separated media query list matches: any query holding is enough.
// A list that cannot be split, or is empty, matches nothing.
bool media_matches(std::string_view query_list, const MediaEnv& env);

}  // namespace tavnor::css
