// An async page through `tavnor-dump tree --loaded`: the job queue runs after each
// classic script, so what an awaiting function does shows in the first frame.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "async_support.h"

namespace tavnor::js::testing {
namespace {

namespace fs = std::filesystem;

// Runs whole pages through the dump tool as a child process and checks the tree it prints.
// loaded_tree writes the HTML to a temporary file named after the process id, reads the tool's
// standard output to its end and removes the file. Both tests change their paragraph only from a
// job, so the expected text shows up only when the jobs ran before the tree was printed.
std::string loaded_tree(const std::string& html) {
    const fs::path file =
        fs::temp_directory_path() / ("tavnor-async-" + std::to_string(::getpid()) + ".html");
    std::ofstream(file) << html;
    // The single quotes keep the shell started by popen from splitting a temporary path that has
    // spaces.
    const std::string command = std::string(TAVNOR_DUMP) + " tree --loaded '" + file.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove(file);
    return out;
}

TEST(LoadedAsync, AwaitingFunctionChangesTheDocument) {
    const std::string out = loaded_tree(
        "<p id=t>before</p><script>"
        "async function show() { let text = await Promise.resolve('after'); "
        "document.getElementById('t').textContent = text; }"
        "show()</script>");
    EXPECT_NE(out.find("|       id=\"t\"\n|       \"after\"\n"), std::string::npos) << out;
    // Output left empty by a failed popen would pass this check too, so it means something only
    // together with the one above.
    EXPECT_EQ(out.find("\"before\""), std::string::npos) << out;
}

TEST(LoadedAsync, PromiseChainsSettleBeforeTheFrame) {
    const std::string out = loaded_tree(
        "<p id=t>0</p><script>"
        "Promise.resolve(1).then(v => v + 1).then(v => { document.getElementById('t').title = 'n' "
        "+ v; })"
        "</script>");
    // The first handler turns 1 into 2 and the second writes 'n' + 2, so both jobs must have run.
    EXPECT_NE(out.find("title=\"n2\""), std::string::npos) << out;
}

}  // namespace
}  // namespace tavnor::js::testing
