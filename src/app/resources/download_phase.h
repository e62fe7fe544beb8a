// The download phase of a page load: every discovered sub-resource downloaded at most
// once, a few at a time, under one deadline and one byte budget for all of them.
// Whatever still runs at the deadline, or when the load itself is abandoned, is
// stopped and its result never used.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "app/net/transport.h"
#include "app/resources/kind.h"
#include "url/url.h"

namespace tavnor::app::resources {

struct DownloadLimits {
    std::size_t in_flight = 6;
    std::chrono::milliseconds deadline{8'000};
    std::size_t budget = 25'165'824;  // 24 MiB kept from all downloads together
};

// Downloads `list` in its order, starting the next one as soon as one finishes. A body
// longer than what is left of the budget is dropped.
net::Task<Stored> download_all(net::Transport transport, url::Url page, std::vector<Resolved> list,
                               DownloadLimits limits);

}  // namespace tavnor::app::resources
