// Runs the web-platform-tests URL suite (urltestdata.json) through parse(): every entry
// must give the expected href, components and origin, or fail where failure is expected.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "url/origin.h"
#include "url/url.h"

namespace tavnor::url {
namespace {

namespace json = boost::json;

const std::filesystem::path data_dir = std::filesystem::path(TAVNOR_SHARED_DIR) / "testdata/url";

std::optional<json::value> load_json(const std::string& name) {
    std::ifstream file(data_dir / name, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

// Entries whose expectations depend on IDNA tables that libidn2 2.3.3 (Unicode 11-era,
// IDNA2008 with TR46 mapping) does not share with the URL standard's UTS #46. Each must
// still differ; an entry that starts passing should be removed from this table.
const std::map<std::string, std::string> known_differences = {
    {"ftp://%e2%98%83",
     "U+2603 is valid in UTS #46 but disallowed by IDNA2008, which libidn2 enforces"},
    {"https://%e2%98%83",
     "U+2603 is valid in UTS #46 but disallowed by IDNA2008, which libidn2 enforces"},
};

std::string str(const json::value& v) {
    return std::string(v.as_string());
}

// Compares one entry; returns the first mismatch as text, or "" when it passes.
std::string check_entry(const json::object& entry) {
    const std::string input = str(entry.at("input"));
    std::optional<Url> base;
    if (entry.contains("base") && !entry.at("base").is_null()) {
        auto parsed = parse(str(entry.at("base")));
        if (!parsed) return "base failed to parse";
        base = std::move(*parsed);
    }
    const auto result = parse(input, base ? &*base : nullptr);
    if (entry.contains("failure")) {
        if (result) return "expected failure, got " + result->href();
        return "";
    }
    if (!result) return std::string("failed: ") + std::string(message(result.error()));
    const Url& url = *result;
    const std::pair<const char*, std::string> fields[] = {
        {"href", url.href()},         {"protocol", url.protocol()}, {"username", url.username()},
        {"password", url.password()}, {"host", url.host()},         {"hostname", url.hostname()},
        {"port", url.port()},         {"pathname", url.pathname()}, {"search", url.search()},
        {"hash", url.hash()},
    };
    for (const auto& [name, actual] : fields) {
        if (!entry.contains(name)) continue;
        const std::string expected = str(entry.at(name));
        if (actual != expected)
            return std::string(name) + ": got \"" + actual + "\", want \"" + expected + "\"";
    }
    if (entry.contains("origin")) {
        const std::string expected = str(entry.at("origin"));
        const std::string actual = url.origin().serialize();
        if (actual != expected) return "origin: got \"" + actual + "\", want \"" + expected + "\"";
    }
    // The standard promises that a serialization parses back to itself.
    const auto again = parse(url.href());
    if (!again || again->href() != url.href()) return "href does not round-trip";
    return "";
}

TEST(UrlTestData, EveryEntryMatches) {
    const auto data = load_json("urltestdata.json");
    if (!data) GTEST_SKIP() << "no test data at " << (data_dir / "urltestdata.json");
    int passed = 0, failed = 0, known = 0;
    for (const auto& item : data->as_array()) {
        if (!item.is_object()) continue;
        const auto& entry = item.as_object();
        const std::string input = str(entry.at("input"));
        const std::string problem = check_entry(entry);
        const auto difference = known_differences.find(input);
        if (difference != known_differences.end()) {
            ++known;
            EXPECT_FALSE(problem.empty()) << "known difference now passes, remove it: " << input;
            continue;
        }
        if (problem.empty()) {
            ++passed;
        } else {
            ++failed;
            const std::string base = entry.contains("base") && !entry.at("base").is_null()
                                         ? str(entry.at("base"))
                                         : "(none)";
            ADD_FAILURE() << "input \"" << input << "\" base " << base << ": " << problem;
        }
    }
    std::cout << "urltestdata.json: " << passed << " passed, " << failed << " failed, " << known
              << " known differences\n";
}

}  // namespace
}  // namespace tavnor::url
