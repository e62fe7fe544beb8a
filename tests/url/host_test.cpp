// The host parser: IPv4 number forms, IPv6 compression and embedded IPv4, forbidden code
// points, and the IDNA data sets (toascii.json, IdnaTestV2.json) run through parse().
#include "url/host.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "idna_known_differences.h"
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
        // Must come before the test for lone surrogates, which would also match the first half of
        // a valid pair. The 12 characters of the pair are kept; i moves by 11 because the loop
        // adds one more.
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

// A file that cannot be opened gives nullopt, which the tests turn into a skip; text that is not
// valid JSON makes json::parse throw.
std::optional<json::value> load_json(const std::string& name) {
    std::ifstream file(data_dir / name, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(replace_lone_surrogates(text.str()));
}

// passed counts expected results, known counts failures that are on the list of known differences.
// Each entry in differences becomes a test failure.
struct IdnaOutcome {
    int passed = 0;
    int known = 0;
    std::vector<std::string> differences;
};

const testing::KnownIdnaDifference* find_known(std::string_view input) {
    for (const auto& known : testing::known_idna_differences) {
        if (known.input == input) return &known;
    }
    return nullptr;
}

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
        // Stays empty as long as the result is the expected one, which for a null output means a
        // refusal.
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
        const bool known = find_known(input) != nullptr;
        // A listed input that now passes is reported as a difference too, so the list cannot keep
        // entries that no longer apply.
        if (problem.empty() && known) {
            outcome.differences.push_back("\"" + input +
                                          "\" now passes: drop its known difference");
        } else if (problem.empty()) {
            ++outcome.passed;
        } else if (known) {
            ++outcome.known;
        } else {
            outcome.differences.push_back("\"" + input + "\": " + problem);
        }
    }
    return outcome;
}

TEST(Host, KindsAndNumericForms) {
    const struct {
        const char* href;
        HostKind kind;
        const char* serialized;
    } cases[] = {
        {"http://EXAMPLE.com./", HostKind::Domain, "example.com."},
        {"http://0x7f.1/", HostKind::Ipv4, "127.0.0.1"},
        {"http://0300.0250.0.1/", HostKind::Ipv4, "192.168.0.1"},
        {"http://4294967295/", HostKind::Ipv4, "255.255.255.255"},
        {"http://[0:0:0:0:0:0:0:1]/", HostKind::Ipv6, "[::1]"},
        {"http://[1:0:0:2:0:0:0:3]/", HostKind::Ipv6, "[1:0:0:2::3]"},
        {"http://[::ffff:192.0.2.1]/", HostKind::Ipv6, "[::ffff:c000:201]"},
        {"sc://Opaque%41.Host/", HostKind::Opaque, "Opaque%41.Host"},
        {"sc:///p", HostKind::Empty, ""},
        {"file://localhost/p", HostKind::Empty, ""},
        // libidn2 refuses "--" in the third and fourth places; the standard does not.
        {"http://ab--\xC3\xA4.de/", HostKind::Domain, "xn--ab---ooa.de"},
    };
    for (const auto& c : cases) {
        const auto url = parse(c.href);
        ASSERT_TRUE(url) << c.href;
        ASSERT_TRUE(url->host_record()) << c.href;
        EXPECT_EQ(url->host_record()->kind, c.kind) << c.href;
        EXPECT_EQ(url->host_record()->serialized, c.serialized) << c.href;
    }
    EXPECT_EQ(parse("http://10.1.2.3/")->host_record()->ipv4, 0x0A010203u);
    const std::array<std::uint16_t, 8> pieces = {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(parse("http://[2001:DB8::1]/")->host_record()->ipv6, pieces);
    EXPECT_FALSE(parse("mailto:x")->host_record());
}

// Hostile input ends in a failure or a URL, quickly and within bounded memory.
TEST(Host, BadInputIsBounded) {
    const std::string long_label(100000, 'a');
    const auto long_ascii = parse("http://" + long_label + ".com/");
    ASSERT_TRUE(long_ascii);
    // The whole label is kept, plus 4 characters for ".com": a long ASCII host is not refused for
    // its length.
    EXPECT_EQ(long_ascii->hostname().size(), long_label.size() + 4);

    std::string long_unicode;
    for (int i = 0; i < 3000; ++i) long_unicode += "\xC3\xA4";
    // With non-ASCII letters even 3,000 characters are too many for one label, and the result is
    // an error instead of a host.
    EXPECT_EQ(parse("http://" + long_unicode + "/").error(), Error::InvalidDomain);

    EXPECT_EQ(parse("http://[" + std::string(10000, ':') + "]/").error(), Error::InvalidIpv6);
    EXPECT_EQ(parse("http://1." + std::string(10000, '9') + "/").error(), Error::InvalidIpv4);
    EXPECT_EQ(parse("http://h:" + std::string(10000, '9') + "/").error(), Error::InvalidPort);

    std::string dots = "http://h";
    // Each "/a/.." cancels itself, so 100,000 of them, about 600,000 bytes, must shrink to the
    // single "/".
    for (int i = 0; i < 100000; ++i) dots += "/a/..";
    EXPECT_EQ(parse(dots)->pathname(), "/");

    // The text has no scheme either, so getting InputTooLong shows that the length is checked
    // first.
    EXPECT_EQ(parse(std::string(max_input_bytes + 1, 'a')).error(), Error::InputTooLong);
    EXPECT_EQ(parse("\xFF\xFEhttp://h/").error(), Error::MissingScheme);
    // The invalid byte becomes U+FFFD, whose UTF-8 bytes EF BF BD are then percent-encoded.
    EXPECT_EQ(parse("http://h/\xFF")->pathname(), "/%EF%BF%BD");
}

TEST(IdnaData, ToAscii) {
    const auto data = load_json("toascii.json");
    if (!data) GTEST_SKIP() << "no test data at " << (data_dir / "toascii.json");
    const auto outcome = run_idna_file(*data);
    // ADD_FAILURE does not stop the test, so one run lists every difference. Known differences are
    // only counted in the printed line.
    for (const auto& d : outcome.differences) ADD_FAILURE() << d;
    std::cout << "toascii.json: " << outcome.passed << " passed, " << outcome.known
              << " known differences\n";
}

TEST(IdnaData, IdnaTestV2) {
    // This is the file with the lone surrogates that load_json has to replace before Boost.JSON
    // will read it.
    const auto data = load_json("IdnaTestV2.json");
    if (!data) GTEST_SKIP() << "no test data at " << (data_dir / "IdnaTestV2.json");
    const auto outcome = run_idna_file(*data);
    for (const auto& d : outcome.differences) ADD_FAILURE() << d;
    std::cout << "IdnaTestV2.json: " << outcome.passed << " passed, " << outcome.known
              << " known differences\n";
}

}  // namespace
}  // namespace tavnor::url
