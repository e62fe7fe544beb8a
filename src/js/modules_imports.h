// The records a page's dynamic imports pass between the script engine and the script
// host. `import(specifier)` only appends an ImportRequest and returns a pending
// promise; the host resolves and loads the module graph and reports back through
// Modules::complete_import (modules.h), which settles that promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavnor::js {

inline constexpr std::size_t max_import_specifier = 2048;  // bytes; longer: "dynamic import limit"
inline constexpr std::uint32_t max_import_ids = 128;       // ids 0 to 127 over the engine's life
inline constexpr std::size_t max_imports_pending = 16;
inline constexpr std::size_t import_request_bytes = 96;  // charged per import, plus both texts
inline constexpr std::size_t max_registered_modules = 32;

// One import() a script started, waiting for the host.
struct ImportRequest {
    std::string specifier;                // as written in the script (1 to 2048 bytes)
    std::optional<std::string> referrer;  // the URL to resolve it against, when the code has one
    std::uint32_t id = 0;                 // 0 to 127, never reused by one engine
};

// What the host reports for one import: the URL of the evaluated module (registered
// in the page's Modules), or the error text that becomes the rejection reason.
using ImportResult = std::expected<std::string, std::string>;

// The engine's dynamic-import state.
struct Imports {
    std::vector<ImportRequest> requests;                       // waiting for the host
    std::unordered_map<std::uint32_t, std::uint32_t> pending;  // import id -> promise, in progress
    std::uint32_t next_import = 0;
};

}  // namespace tavnor::js
