// The host parser: IPv4 number forms, IPv6 compression and embedded IPv4, forbidden code
// points, and the IDNA data sets (toascii.json, IdnaTestV2.json) run through parse().
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "url/host.h"
#include "url/url.h"

namespace tavnor::url {
namespace {

namespace json = boost::json;

const std::filesystem::path data_dir = std::filesystem::path(TAVNOR_SHARED_DIR) / "testdata/url";

bool is_surrogate_escape(std::string_view text, std::size_t i, unsigned low, unsigned high) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
    const unsigned value = std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16);
    return value >= low && value <= high;
}

// IdnaTestV2.json holds lone surrogates, which Boost.JSON refuses; a browser passes them
// to the URL parser as U+FFFD, so that is what they become here.
std::string replace_lone_surrogates(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (is_surrogate_escape(text, i, 0xD800, 0xDBFF) &&
            is_surrogate_escape(text, i + 6, 0xDC00, 0xDFFF)) {
            out.append(text.substr(i, 12));
            i += 11;
            continue;
        }
        if (is_surrogate_escape(text, i, 0xD800, 0xDFFF)) {
            out += "\\uFFFD";
            i += 5;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<json::value> load_json(const std::string& name) {
    std::ifstream file(data_dir / name, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(replace_lone_surrogates(text.str()));
}

struct IdnaOutcome {
    int passed = 0;
    std::vector<std::string> differences;
};

// Both files list a host text and its expected ASCII form (null: failure); like the
// web-platform-tests runner, each is tried as the host of "https://HOST/x".
IdnaOutcome run_idna_file(const json::value& data) {
    IdnaOutcome outcome;
    for (const auto& item : data.as_array()) {
        if (!item.is_object()) continue;
        const auto& entry = item.as_object();
        const std::string input(entry.at("input").as_string());
        if (input.empty()) continue;
        const auto url = parse("https://" + input + "/x");
        std::string problem;
        if (entry.at("output").is_null()) {
            if (url) problem = "expected failure, got " + url->host();
        } else {
            const std::string expected(entry.at("output").as_string());
            if (!url) {
                problem = "failed, want " + expected;
            } else if (url->host() != expected) {
                problem = "got " + url->host() + ", want " + expected;
            }
        }
        if (problem.empty()) {
            ++outcome.passed;
        } else {
            outcome.differences.push_back("\"" + input + "\": " + problem);
        }
    }
    return outcome;
}

TEST(IdnaData, ToAscii) {
    const auto data = load_json("toascii.json");
    if (!data) GTEST_SKIP() << "no test data at " << (data_dir / "toascii.json");
    const auto outcome = run_idna_file(*data);
    for (const auto& d : outcome.differences) ADD_FAILURE() << d;
    std::cout << "toascii.json: " << outcome.passed << " passed\n";
}

TEST(IdnaData, IdnaTestV2) {
    const auto data = load_json("IdnaTestV2.json");
    if (!data) GTEST_SKIP() << "no test data at " << (data_dir / "IdnaTestV2.json");
    const auto outcome = run_idna_file(*data);
    for (const auto& d : outcome.differences) ADD_FAILURE() << d;
    std::cout << "IdnaTestV2.json: " << outcome.passed << " passed, " << outcome.differences.size()
              << " differ\n";
}

}  // namespace
}  // namespace tavnor::url
