// fetch(): the requests the engine records for the host, the host's completions
// through complete_fetch, and the Response values with their body rules.
#include "async_support.h"

namespace tavnor::js::testing {
namespace {

// Runs the script, answers every request it made with `result`, runs the jobs;
// the global `r` described.
std::string answered(AsyncPage& page, const std::string& source, const FetchResult& result) {
    std::string outcome = page.run(source);
    if (outcome != "ok") return outcome;
    // Taking the requests also empties the engine's list, so each one is answered once. This
    // happens before the jobs run: a fetch made by a handler during run_jobs would stay unanswered
    // until the next call of this helper.
    for (const FetchRequest& request : page.engine.take_fetch_requests()) {
        if (!page.engine.complete_fetch(request.id, result)) return "complete failed";
    }
    if (auto jobs = page.engine.run_jobs(page.document); !jobs) return "jobs: " + jobs.error();
    return page.global("r");
}

// The parameters are ordered by how often the tests set them, FetchResponse by URL, body, status.
// URL and body are both strings, so swapping them would still compile.
FetchResult response(std::string body, std::uint16_t status = 200,
                     std::string url = "http://example.test/data") {
    return FetchResponse{std::move(url), std::move(body), status};
}

TEST(Fetch, RecordsRequestsForTheHost) {
    AsyncPage page;
    EXPECT_EQ(page.run("p = fetch('/a?x=1 2'); q = fetch('https://other.test/b')"), "ok");
    EXPECT_EQ(page.state_of("p"), "pending");
    auto requests = page.engine.take_fetch_requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].url, "/a?x=1 2");  // unchanged: the host interprets it
    EXPECT_EQ(requests[0].id, 0u);
    EXPECT_EQ(requests[1].url, "https://other.test/b");
    EXPECT_EQ(requests[1].id, 1u);
    // Taking hands the requests over but does not finish them: both promises stay pending and are
    // completed by id further down.
    EXPECT_TRUE(page.engine.take_fetch_requests().empty());
    // Completion order decides the order of reactions.
    ASSERT_EQ(page.run("log = ''; p.then(res => log = log + res.status); q.then(res => log = log + "
                       "res.status)"),
              "ok");
    // The second request is answered first, and the queue runs before the other answer arrives.
    // Reactions in the order of the requests would give 202201 instead.
    ASSERT_TRUE(page.engine.complete_fetch(1, response("", 201)));
    ASSERT_TRUE(page.engine.run_jobs(page.document));
    ASSERT_TRUE(page.engine.complete_fetch(0, response("", 202)));
    ASSERT_TRUE(page.engine.run_jobs(page.document));
    EXPECT_EQ(page.global("log"), "String 201202");
    // A fetch is completed once.
    auto again = page.engine.complete_fetch(0, response(""));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "unknown fetch request");
    EXPECT_EQ(page.engine.complete_fetch(7, response("")).error(), "unknown fetch request");
}

// Wrong arguments fail the call itself, so the run ends with "error:" and nothing is answered. A
// string of unacceptable length, empty or 4097 bytes, instead yields a rejected promise that the
// script can catch. In the loop case i runs from 0 to 15, which leaves 16 fetches unanswered when
// '/b' is requested.
TEST(Fetch, ArgumentsAndRequestLimits) {
    const std::vector<Case> cases = {
        {"fetch()", "error: fetch requires one URL string"},
        {"fetch(1)", "error: fetch requires one URL string"},
        {"fetch('a', 'b')", "error: fetch requires one URL string"},
        {"fetch('').catch(e => r = e)", "String Fetch request limit"},
        {"fetch('" + std::string(4097, 'u') + "').catch(e => r = e)", "String Fetch request limit"},
        {"fetch('" + std::string(4096, 'u') + "').then(res => r = res.status)", "Number 200"},
        // The 17th fetch in flight.
        {"let i = 0; while (i < 16) { fetch('/a'); i = i + 1; } fetch('/b').catch(e => r = e)",
         "String Fetch request limit"},
    };
    for (const Case& c : cases) {
        AsyncPage page;
        EXPECT_EQ(answered(page, c.script, response("")), c.expected) << c.script;
    }
    // The 129th fetch of a page, although none is in flight any more.
    AsyncPage page;
    // Each round completes its fetch before the next begins, so the limit of 16 in flight is not
    // touched and the page's total alone grows to 128.
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(answered(page, "fetch('/n').then(res => r = res.status)", response("", 200)),
                  "Number 200")
            << i;
    }
    EXPECT_EQ(answered(page, "fetch('/n').catch(e => r = e)", response("")),
              "String Fetch request limit");
}

TEST(Fetch, Responses) {
    const std::string read =
        "fetch('/x').then(res => { r = [res.ok, res.status, res.url, res.bodyUsed]; })";
    // The two edges of `ok` are covered: 299 still counts as success, 199 does not. A 404 fulfills
    // the promise as well, with `ok` false.
    const std::vector<std::pair<FetchResult, std::string>> cases = {
        {response("hi", 200),
         "Array[Bool true, Number 200, String http://example.test/data, Bool false]"},
        {response("hi", 299),
         "Array[Bool true, Number 299, String http://example.test/data, Bool false]"},
        {response("hi", 404),
         "Array[Bool false, Number 404, String http://example.test/data, Bool false]"},
        {response("hi", 199),
         "Array[Bool false, Number 199, String http://example.test/data, Bool false]"},
    };
    for (const auto& [result, expected] : cases) {
        AsyncPage page;
        EXPECT_EQ(answered(page, read, result), expected);
    }
    // Here the expected text comes first and the result second, the reverse of the table above. An
    // error text of 4097 bytes is replaced by "Fetch failed", while one of 4096 is kept but cut to
    // 1024. In the last row "é" takes bytes 1024 and 1025, so a cut at 1024 would split it; the
    // whole character is dropped and 1023 remain.
    const std::vector<std::pair<std::string, FetchResult>> failures = {
        {"String Fetch response limit", response(std::string(65537, 'b'))},
        {"String Fetch response limit", response("", 200, std::string(4097, 'u'))},
        {"String Fetch failed", std::unexpected(std::string(4097, 'e'))},
        {"String resource network error", std::unexpected(std::string("resource network error"))},
        {"Number 1024", std::unexpected(std::string(4096, 'e'))},
        // Cut at a character boundary: "é" would end at byte 1025.
        {"Number 1023", std::unexpected(std::string(1023, 'e') + "é")},
    };
    for (const auto& [expected, result] : failures) {
        AsyncPage page;
        const std::string script = expected.starts_with("Number")
                                       ? "fetch('/x').catch(e => r = e.length)"
                                       : "fetch('/x').catch(e => r = e)";
        EXPECT_EQ(answered(page, script, result), expected);
    }
    // The largest body accepted, one byte below the failing row above.
    AsyncPage limit;
    EXPECT_EQ(answered(limit, "fetch('/x').then(res => res.ok).then(v => r = v)",
                       response(std::string(65536, 'b'))),
              "Bool true");
    AsyncPage unknown;
    EXPECT_EQ(
        answered(unknown, "fetch('/x').then(res => res.headers).catch(e => r = e)", response("")),
        "String unknown field");
    EXPECT_EQ(
        answered(unknown, "fetch('/x').then(res => res.blob()).catch(e => r = e)", response("")),
        "String unknown method");
}

TEST(Fetch, BodiesAreReadOnce) {
    AsyncPage page;
    // The body counts as used from the moment text() is called, not when its promise is handled:
    // the second text() and the json() call are refused although no handler of the first has run
    // yet.
    EXPECT_EQ(answered(page,
                       "fetch('/x').then(res => { res.text().then(t => r = [t, res.bodyUsed]); "
                       "res.text().catch(e => s = e); res.json().catch(e => u = e); })",
                       response("héllo")),
              "Array[String héllo, Bool true]");
    EXPECT_EQ(page.global("s"), "String Response body has already been read");
    EXPECT_EQ(page.global("u"), "String Response body has already been read");
    AsyncPage json;
    EXPECT_EQ(answered(json, "fetch('/x').then(res => res.json()).then(v => r = v)",
                       response(R"({"a": [1, 2]})")),
              "Object{a: Array[Number 1, Number 2]}");
    AsyncPage invalid;
    EXPECT_EQ(answered(invalid, "fetch('/x').then(res => res.json()).catch(e => r = e)",
                       response("{a: 1}")),
              "String Invalid JSON response");
    // 32768 brackets each way make 65536 bytes, the largest body accepted, so the failure comes
    // from the depth and not from the response limit.
    AsyncPage deep;
    EXPECT_EQ(answered(deep, "fetch('/x').then(res => res.json()).catch(e => r = e)",
                       response(std::string(32768, '[') + std::string(32768, ']'))),
              "String JSON depth limit");
}

TEST(Fetch, MemoryWhileStoringResponses) {
    // Room for the first body but not for the second.
    Budgets small = page_budgets;
    // One body of 60,000 bytes fits, two make 120,000 and do not. The first stays charged after
    // its fetch is done, so the second fetch on the same page fails. It fails as a rejection: had
    // complete_fetch returned an error, the helper would give "complete failed".
    small.memory = 100'000;
    AsyncPage page("<p>x</p>", small);
    EXPECT_EQ(answered(page, "fetch('/x').then(res => r = res.status)",
                       response(std::string(60'000, 'b'))),
              "Number 200");
    EXPECT_EQ(answered(page, "fetch('/x').catch(e => r = e)", response(std::string(60'000, 'b'))),
              "String memory limit");
    // Reading the body charges it again.
    AsyncPage text("<p>x</p>", small);
    EXPECT_EQ(answered(text, "fetch('/x').then(res => res.text()).catch(e => r = e)",
                       response(std::string(60'000, 'b'))),
              "String memory limit");
}

TEST(Fetch, MemoryPerFetch) {
    // The promise (192), then the URL's length + 64; a failed charge fails the call.
    Budgets small = page_budgets;
    // The 2 is the length of '/a', so the budget is 258 bytes and the call uses it up exactly;
    // with 257 the same call fails.
    small.memory = 192 + 2 + 64;
    AsyncPage fits("<p>x</p>", small);
    EXPECT_EQ(fits.run("fetch('/a')"), "ok");
    EXPECT_EQ(fits.engine.take_fetch_requests().size(), 1u);
    small.memory -= 1;
    AsyncPage over("<p>x</p>", small);
    EXPECT_EQ(over.run("fetch('/a')"), "error: memory limit");
    // A call that fails on memory leaves nothing behind, neither a request for the host nor an
    // entry waiting for completion.
    EXPECT_TRUE(over.engine.take_fetch_requests().empty());
    EXPECT_TRUE(over.engine.async_state.fetches.empty());
}

}  // namespace
}  // namespace tavnor::js::testing
