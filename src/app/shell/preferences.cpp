/*
 * Loads and stores the settings as lines of key=value text. read starts from the defaults and lets
 * apply overwrite what the file names; save writes the text from serialise and records the outcome
 * in save_failed, which is not itself stored.
 */
#include "app/shell/preferences.h"

#include "app/shell/search_engines.h"
#include "app/shell/utf8.h"
#include "platform/app_data.h"
#include "platform/durable_file.h"
#include "platform/regular_file.h"

namespace tavnor::shell {

std::optional<std::filesystem::path> Preferences::path() {
    auto folder = platform::settings_dir();
    if (!folder) return std::nullopt;
    return *folder / "settings";
}

Preferences Preferences::read(const std::optional<std::filesystem::path>& path) {
    Preferences preferences;
    if (!path) return preferences;
    // Only a regular file is read: a device or pipe put there could block or never
    // end. The check is made on the opened file, so the path cannot change between
    // the check and the read.
    auto read = platform::read_regular_file(*path, settings_read_limit);
    if (!read) return preferences;
    const std::string& text = *read;
    // Checked before apply, so an invalid file changes nothing instead of being applied in part.
    if (!utf8::valid(text)) return preferences;
    preferences.apply(text);
    return preferences;
}

void Preferences::apply(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes the whole rest; the next
        // statement then empties text and ends the loop.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "animations") {
            // Unknown values do not fail: anything but "off" turns animations on, anything but
            // "en" selects Russian, and an unknown engine name keeps the current engine.
            animations = value != "off";
        } else if (key == "language") {
            language = value == "en" ? Language::English : Language::Russian;
        } else if (key == "search") {
            for (std::size_t i = 0; i < search_engines.size(); ++i) {
                if (value == search_engines[i].name) search_engine = static_cast<std::uint8_t>(i);
            }
        }
    }
}

std::string Preferences::serialise() const {
    std::string text = "search=";
    // The engine is stored by name, not index, so a saved choice survives a reordering of
    // search_engines but not a renaming.
    text += search_engine_at(search_engine).name;
    text += animations ? "\nanimations=on\n" : "\nanimations=off\n";
    text += language == Language::English ? "language=en\n" : "language=ru\n";
    return text;
}

void Preferences::save(const std::optional<std::filesystem::path>& path) {
    // A missing path counts as a failed save, so the settings menu reports that too.
    save_failed = !path || !platform::replace_file_durably(*path, serialise()).has_value();
}

}  // namespace tavnor::shell
