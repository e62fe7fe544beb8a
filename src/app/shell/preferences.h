// The three settings that survive between runs (search engine, hover animations,
// interface language) and the settings file they live in. Read once at start-up,
// rewritten atomically whenever one of them changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavnor::shell {

enum class Language : std::uint8_t { Russian, English };

// Only this much of the settings file is read; anything after it is ignored.
constexpr std::size_t settings_read_limit = 4096;

struct Preferences {
    std::uint8_t search_engine = 0;  // index into search_engines
    bool animations = true;
    Language language = Language::Russian;
    bool save_failed = false;  // the last save failed; the settings menu says so

    // The settings file inside the platform's settings folder, or nothing when the
    // environment names no such folder.
    static std::optional<std::filesystem::path> path();

    // Settings from the file at `path`; defaults when there is no path, the file cannot
    // be read, or its first settings_read_limit bytes are not UTF-8.
    static Preferences read(const std::optional<std::filesystem::path>& path);

    // Applies the lines of a settings text over these settings (later lines win).
    void apply(std::string_view text);

    // The file's contents: three lines, search, animations and language.
    std::string serialise() const;

    // Writes the file through a temporary file renamed over it, so that a failed write
    // never replaces a good file. Sets or clears save_failed.
    void save(const std::optional<std::filesystem::path>& path);

    bool operator==(const Preferences&) const = default;
};

}  // namespace tavnor::shell
