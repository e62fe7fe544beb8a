// tavnor-dump tree: not built yet.
#include <cstdio>

#include "dump/commands.h"

namespace tavnor::dump {

int tree(std::span<const std::string_view>) {
    std::fputs("tavnor-dump tree: not available yet\n", stderr);
    return 2;
}

}  // namespace tavnor::dump
