// tavnor-dump layout: not built yet.
#include <cstdio>

#include "dump/commands.h"

namespace tavnor::dump {

int layout(std::span<const std::string_view>) {
    std::fputs("tavnor-dump layout: not available yet\n", stderr);
    return 2;
}

}  // namespace tavnor::dump
