// Pages through `tavnor-dump tree --loaded`: the whole page pipeline runs the
// page's classic scripts, and the dump shows what they left in the document.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "run_script.h"

namespace tavnor::js::testing {
namespace {

namespace fs = std::filesystem;

// The output of `tavnor-dump COMMAND --loaded` for a page file with this markup.
std::string loaded(const std::string& command_name, const std::string& html) {
    static int counter = 0;
    const fs::path file =
        fs::temp_directory_path() /
        ("tavnor-loaded-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".html");
    std::ofstream(file) << html;
    const std::string command =
        std::string(TAVNOR_DUMP) + " " + command_name + " --loaded '" + file.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove(file);
    return out;
}

// The body part of `tavnor-dump tree --loaded`.
std::string loaded_body(const std::string& html) {
    const std::string out = loaded("tree", html);
    const std::size_t at = out.find("|   <body>\n");
    return at == std::string::npos ? out : out.substr(at + 11);
}

struct LoadedCase {
    std::string html;
    std::string body;  // the dump below <body>
};

TEST(Loaded, ScriptsChangeTheDocumentBeforeItIsShown) {
    const std::string script_a = "|     <script>\n|       \"";
    const std::vector<LoadedCase> cases = {
        {"<p id=t>Script did NOT run</p><script>document.getElementById('t').textContent = "
         "'ran'</script>",
         "|     <p>\n|       id=\"t\"\n|       \"ran\"\n" + script_a +
             "document.getElementById('t').textContent = 'ran'\"\n"},
        // A script that spends its whole budget ends; the next one still runs.
        {"<p id=t>x</p><script>while (true) {}</script><script>document.getElementById('t').title "
         "= 'next'</script>",
         "|     <p>\n|       id=\"t\"\n|       title=\"next\"\n|       \"x\"\n" + script_a +
             "while (true) {}\"\n" + script_a + "document.getElementById('t').title = 'next'\"\n"},
        // Errors are silent; scripts that are not classic do not run.
        {"<script>nothing()</script><script type=text/plain>document.body.title = 1</script>"
         "<script type=' text/javascript '>document.body.className = 'c'</script>",
         // (scripts before any content sit in the head)
         "|     class=\"c\"\n"},
        // Style, classList and created elements.
        {"<p id=p style='color: blue'>a</p><script>let p = document.getElementById('p'); "
         "p.style.color = 'red';"
         "p.style.marginTop = '2px'; p.classList.add('k'); let e = document.createElement('b');"
         "e.textContent = 'bold'; p.appendChild(e);</script>",
         "|     <p>\n|       class=\"k\"\n|       id=\"p\"\n|       "
         "style=\"color:red;margin-top:2px;\"\n|       \"a\"\n"
         "|       <b>\n|         \"bold\"\n" +
             script_a +
             "let p = document.getElementById('p'); p.style.color = 'red';p.style.marginTop = "
             "'2px'; "
             "p.classList.add('k'); let e = document.createElement('b');e.textContent = 'bold'; "
             "p.appendChild(e);\"\n"},
        // A script removing itself and later markup it cannot see yet.
        {"<script>document.querySelector('script').remove(); n = "
         "document.querySelector('p')</script>"
         "<p>later</p><script>document.body.title = '' + n</script>",
         // The whole document is parsed before any script runs.
         "|     title=\"[object Object]\"\n|     <p>\n|       \"later\"\n" + script_a +
             "document.body.title = '' + n\"\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded_body(c.html), c.body) << c.html;
}

TEST(Loaded, OnlyTheFirst32ScriptsRun) {
    std::string html = "<p id=t></p>";
    for (int i = 0; i < 33; ++i)
        html += "<script>document.getElementById('t').title = '" + std::to_string(i) + "'</script>";
    const std::string body = loaded_body(html);
    EXPECT_NE(body.find("title=\"31\""), std::string::npos) << body.substr(0, 200);
}

TEST(Loaded, AScriptOfOverTheSourceLimitDoesNotRun) {
    const std::string big = "document.body.title = 'big';//" + std::string(140'000, 'x');
    const std::string body = loaded_body(
        "<script>" + big + "</script><script>document.body.className = 'small'</script>");
    EXPECT_EQ(body, "|     class=\"small\"\n");
}

TEST(Loaded, StyleAndLayoutDumpsSeeWhatScriptsWrote) {
    const std::string html =
        "<div id=d></div><script>let d = document.getElementById('d');"
        "d.style.height = '37px'; d.style.color = 'red';</script>";
    const std::string style = loaded("style", html);
    const std::size_t div = style.find("    <div>\n");
    ASSERT_NE(div, std::string::npos) << style;
    const std::string div_style = style.substr(div, style.find("    <script>") - div);
    EXPECT_NE(div_style.find("      color: red\n"), std::string::npos) << div_style;
    EXPECT_NE(div_style.find("      height: 37px\n"), std::string::npos) << div_style;
    EXPECT_NE(loaded("layout", html).find("box 8 8 1374 37 content 8 8 1374 37"),
              std::string::npos);
}

}  // namespace
}  // namespace tavnor::js::testing
