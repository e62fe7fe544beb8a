// Golden-file tests shared by the packages: each DIR/input/NAME.html has its expected
// dump in DIR/expected/NAME.txt. TAVNOR_REBASELINE=1 rewrites the expectations from
// the current output instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavnor::golden {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The case names (input file stems) of a golden folder, sorted.
inline std::vector<std::string> cases(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "input")) {
        if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string input(const std::filesystem::path& dir, const std::string& name) {
    return read_file(dir / "input" / (name + ".html"));
}

// A case name as a test name: anything but letters and digits becomes '_'.
inline std::string test_name(std::string name) {
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// Compares `actual` with the case's expected dump, or rewrites it when rebaselining.
inline void expect_matches(const std::filesystem::path& dir, const std::string& name,
                           const std::string& actual) {
    const std::filesystem::path expected = dir / "expected" / (name + ".txt");
    const char* rebaseline = std::getenv("TAVNOR_REBASELINE");
    if (rebaseline != nullptr && std::string_view(rebaseline) == "1") {
        std::ofstream(expected, std::ios::binary) << actual;
        GTEST_SKIP() << "rebaselined " << expected;
    }
    ASSERT_TRUE(std::filesystem::exists(expected)) << "missing " << expected;
    EXPECT_EQ(actual, read_file(expected));
}

}  // namespace tavnor::golden
