// tavnor-dump style: not built yet.
#include <cstdio>

#include "dump/commands.h"

namespace tavnor::dump {

int style(std::span<const std::string_view>) {
    std::fputs("tavnor-dump style: not available yet\n", stderr);
    return 2;
}

}  // namespace tavnor::dump
