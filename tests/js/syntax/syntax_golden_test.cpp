// Golden dumps: each syntax/input/NAME.js (a classic script) or NAME.mjs (a module) has
// its expected tavnor-dump output in syntax/expected/NAME.txt. TAVNOR_REBASELINE=1
// rewrites the expectations. The tool itself is run on every case too, so that its exit
// status and "#failed" line are covered.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "js/module_syntax.h"
#include "js/parser.h"
#include "js/syntax_dump.h"
#include "js/syntax_print.h"

namespace tavnor::js {
namespace {

// Checks the parser against stored text: each file in the input directory is dumped in this
// process and compared with its expected file, then tavnor-dump is run on the same file and must
// give the same output and a fitting exit status. A second test prints each script that parses
// back to source and compares the trees. The directory listing is the list of cases, so adding a
// file adds its tests.
const std::filesystem::path golden_dir =
    std::filesystem::path(TAVNOR_SOURCE_DIR) / "tests/js/syntax";

// Gives an empty string when the file cannot be opened, the same as for an empty file, so a caller
// that must tell them apart checks existence first.
std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> case_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(golden_dir / "input"))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting keeps the order of the tests the same between
    // runs and machines.
    std::sort(names.begin(), names.end());
    return names;
}

bool is_module(const std::string& file) {
    return file.ends_with(".mjs");
}

// A failure becomes one line ending in a newline, the form the tool's output is compared with byte
// for byte.
std::string dump_of(const std::string& file) {
    std::string source = read(golden_dir / "input" / file);
    if (is_module(file)) {
        auto module = Module::parse(source);
        return module ? dump(*module) : "#failed " + module.error() + "\n";
    }
    auto program = parse(source);
    return program ? dump(**program) : "#failed " + program.error() + "\n";
}

// Runs tavnor-dump and returns its standard output and exit status.
std::pair<std::string, int> run_tool(const std::string& command,
                                     const std::filesystem::path& file) {
    // The line goes through a shell, so the quotes keep a path with spaces as one argument.
    std::string line =
        std::string(TAVNOR_BINARY_DIR) + "/tavnor-dump " + command + " '" + file.string() + "'";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return {"", -1};
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // Called after the output has been read to its end. It waits for the tool and gives a wait
    // status, not yet an exit code.
    int status = pclose(pipe);
    // A tool killed by a signal has no exit code and yields -1, which matches neither expected
    // status.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, DumpMatches) {
    const std::string& file = GetParam();
    std::string actual = dump_of(file);
    // The extension is dropped, so x.js and x.mjs would share x.txt. Input names need different
    // stems.
    std::filesystem::path expected =
        golden_dir / "expected" / (std::filesystem::path(file).stem().string() + ".txt");
    const char* rebaseline = std::getenv("TAVNOR_REBASELINE");
    if (rebaseline && std::string_view(rebaseline) == "1") {
        std::ofstream(expected, std::ios::binary) << actual;
        // The skip leaves the test, so a run that rewrites expectations compares nothing and does
        // not start the tool.
        GTEST_SKIP() << "rebaselined " << expected;
    }
    ASSERT_TRUE(std::filesystem::exists(expected)) << "missing " << expected;
    EXPECT_EQ(actual, read(expected));

    auto [out, status] =
        run_tool(is_module(file) ? "module" : "script", golden_dir / "input" / file);
    EXPECT_EQ(out, actual);
    EXPECT_EQ(status, actual.starts_with("#failed ") ? 1 : 0);
}

TEST_P(Golden, ScriptsReprintToTheSameTree) {
    const std::string& file = GetParam();
    if (is_module(file)) GTEST_SKIP() << "modules are not reprinted";
    auto program = parse(read(golden_dir / "input" / file));
    if (!program) GTEST_SKIP() << "a failing case";
    auto again = parse(print_program(**program));
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(dump(**again), dump(**program));
}

INSTANTIATE_TEST_SUITE_P(Syntax, Golden, ::testing::ValuesIn(case_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // gtest accepts only letters, digits and underscores in test names,
                             // so "a-b.js" becomes "a_b_js". Names must stay distinct after this:
                             // "a_b.js" would collide with it.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tavnor::js
