// Promises and the job queue: each script leaves its result in the global `r`
// once the job queue has run.
#include "async_support.h"

namespace tavnor::js::testing {
namespace {

// Drives promise scripts through an in-process page and compares a text form of the global `r`, or
// of the error, with the expected one. Table cases go through check, where settle runs the script
// and then its jobs on a fresh page, so no promise, global or spent budget carries over from case
// to case. Tests that need the steps apart call run, which leaves the queue waiting, and then
// run_jobs. The limit tests fill one page step by step, so the order of their calls matters.
void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        AsyncPage page;
        EXPECT_EQ(page.settle(c.script), c.expected) << c.script;
    }
}

// Prefix for scripts that test order: add() copies the whole log into `r` each time, so `r` ends
// as the sequence in which the handlers ran.
const std::string logger = "let log = ''; function add(t) { log = log + t; r = log; } ";

TEST(Promises, HandlersRunOnlyFromTheJobQueue) {
    AsyncPage page;
    EXPECT_EQ(page.run("Promise.resolve(1).then(v => v + 1).then(v => x = v)"), "ok");
    // The promise was already fulfilled when then() was called, yet no handler may run inside the
    // script, so `x` must not exist yet.
    EXPECT_EQ(page.global("x"), "no x");
    auto jobs = page.engine.run_jobs(page.document);
    ASSERT_TRUE(jobs);
    // One call drains jobs that other jobs queue: the first handler makes 2 from 1, which queues
    // the second handler, and both are counted.
    EXPECT_EQ(*jobs, 2u);
    EXPECT_EQ(page.global("x"), "Number 2");
    // An empty queue is a success with a count of zero, not an error.
    jobs = page.engine.run_jobs(page.document);
    ASSERT_TRUE(jobs);
    EXPECT_EQ(*jobs, 0u);
}

TEST(Promises, ReactionOrder) {
    // In the first case 'a' and 'b' are queued while the script runs, but 'c' waits for the
    // promise that the 'a' handler settles, so it lands behind 'b': "sabc". In the last two cases
    // the place of go(0) decides: called after the 'x' job is queued it gives "x12", called before
    // it gives "1x".
    check({
        // Reactions run in the order they were queued, after the script.
        {logger + "let p = Promise.resolve(0); p.then(() => add('a')).then(() => add('c')); "
                  "p.then(() => add('b')); add('s')",
         "String sabc"},
        // A reaction added to a settled promise is queued at once, behind earlier jobs.
        {logger + "let p = Promise.resolve(0); p.then(() => { add('a'); p.then(() => add('c')); "
                  "}); p.then(() => add('b'))",
         "String abc"},
        // A pending promise's reactions move to the queue, in order, when it settles.
        {logger + "let go; let p = new Promise(res => { go = res; }); p.then(() => add('1')); "
                  "p.then(() => add('2')); "
                  "Promise.resolve(0).then(() => add('x')); go(0)",
         "String x12"},
        {logger +
             "let go; let p = new Promise(res => { go = res; }); p.then(() => add('1')); go(0); "
             "Promise.resolve(0).then(() => add('x'))",
         "String 1x"},
    });
}

TEST(Promises, SettleOnceAndHandlers) {
    // The first settling call wins, and a failure in the executor after res(1) is dropped for the
    // same reason. An argument to then() that is not callable lets the value pass through, so 3
    // survives then(5). resolve() hands back a promise it is given, while reject() makes a new one
    // and keeps its argument as the reason, even when that is itself a promise.
    check({
        {"new Promise((res, rej) => { res(1); rej(2); }).then(v => r = v)", "Number 1"},
        {"new Promise((res, rej) => { rej(2); res(1); }).catch(v => r = v)", "Number 2"},
        {"new Promise(res => res()).then(v => r = v)", "Undefined"},
        {"Promise.resolve(3).then().then(v => r = v)", "Number 3"},
        {"Promise.resolve(3).then(5).then(v => r = v)", "Number 3"},
        {"Promise.reject(4).then(v => r = 'no').catch(e => r = e + 1)", "Number 5"},
        {"Promise.reject(4).then(v => 0, e => r = e)", "Number 4"},
        {"Promise.resolve().then(v => r = v)", "Undefined"},
        {"Promise.reject().catch(v => r = v)", "Undefined"},
        {"Promise.resolve(1).then(v => nope).catch(e => r = e)", "String unknown nope"},
        {"new Promise(() => { nope(); }).catch(e => r = e)", "String unknown nope"},
        {"new Promise(res => { res(1); nope(); }).then(v => r = v)", "Number 1"},
        {"Promise.resolve(1).then(Promise).catch(e => r = e)",
         "String Promise constructor requires new"},
        {"let p = Promise.resolve(1); r = Promise.resolve(p) == p", "Bool true"},
        {"let p = Promise.reject(1); r = Promise.reject(p) == p", "Bool false"},
        {"Promise.reject(Promise.resolve(1)).catch(e => r = e)", "Promise"},
        // A handler's failure never ends the queue.
        {"Promise.resolve(0).then(() => nope); Promise.resolve(0).then(() => r = 'next')",
         "String next"},
    });
}

TEST(Promises, Adoption) {
    // In the last case the first handler returns a promise, so its derived promise waits for the
    // Forward job, which is queued behind add('1'). By the time that job queues add('a'), add('2')
    // is already waiting, which gives "12a34". Without adoption 'a' would come before '2'.
    check({
        {"Promise.resolve(1).then(() => Promise.resolve(5)).then(v => r = v)", "Number 5"},
        {"Promise.resolve(1).then(() => Promise.reject(6)).catch(v => r = v)", "Number 6"},
        {"let later; let q = new Promise(res => { later = res; }); new Promise(res => "
         "res(q)).then(v => r = v); later(7)",
         "Number 7"},
        // Once it follows q, its own resolving functions do nothing.
        {"let later; let q = new Promise(res => { later = res; }); "
         "new Promise((res, rej) => { res(q); res(9); rej(8); }).then(v => r = v); later(7)",
         "Number 7"},
        {"let q = Promise.reject(3); new Promise(res => res(q)).catch(v => r = v)", "Number 3"},
        // An adopted promise settles one job later than a plain one (its Forward job).
        {logger + "Promise.resolve(0).then(() => Promise.resolve(0)).then(() => add('a')); "
                  "Promise.resolve(0).then(() => add('1')).then(() => add('2')).then(() => "
                  "add('3')).then(() => add('4'))",
         "String 12a34"},
    });
}

TEST(Promises, ResolutionCycles) {
    // In the first case the handler runs after the script has bound `d`, so it returns the very
    // promise its result should settle. In the two-promise cases rb(a) is refused and rejects b; a
    // already follows b, so it is rejected with the same message. Without the check such promises
    // would stay pending for good.
    check({
        {"let d = Promise.resolve(1).then(() => d); d.catch(e => r = e)",
         "String Promise resolution cycle"},
        {"let res; let p = new Promise(x => { res = x; }); res(p); p.catch(e => r = e)",
         "String Promise resolution cycle"},
        // b follows a, a follows b: the second adoption closes the loop and is refused.
        {"let ra; let rb; let a = new Promise(x => { ra = x; }); let b = new Promise(x => { rb = "
         "x; }); "
         "ra(b); rb(a); b.catch(e => r = 'b: ' + e)",
         "String b: Promise resolution cycle"},
        {"let ra; let rb; let a = new Promise(x => { ra = x; }); let b = new Promise(x => { rb = "
         "x; }); "
         "ra(b); rb(a); a.catch(e => r = 'a: ' + e)",
         "String a: Promise resolution cycle"},
        {"let d = Promise.resolve(1).finally(() => d); d.catch(e => r = e)",
         "String Promise resolution cycle"},
    });
}

TEST(Promises, Finally) {
    // The handler gets no argument and its result is dropped: fulfilled with 1 stays 1 although
    // the handler returns 2 or a promise for 3. Only a failure or a rejected promise from the
    // handler replaces the outcome, as with reject(2). In the "abf1" case the derived promise is
    // held until 'b' has run and called go(0).
    check({
        {"Promise.resolve(1).finally(() => 2).then(v => r = v)", "Number 1"},
        {"Promise.reject(1).finally(() => 2).catch(v => r = 'caught ' + v)", "String caught 1"},
        {"Promise.resolve(1).finally(() => Promise.reject(2)).catch(v => r = v)", "Number 2"},
        {"Promise.resolve(1).finally(() => Promise.resolve(3)).then(v => r = v)", "Number 1"},
        {"Promise.reject(1).finally(() => Promise.resolve(3)).catch(v => r = v)", "Number 1"},
        {"Promise.resolve(1).finally(() => nope).catch(e => r = e)", "String unknown nope"},
        {"Promise.resolve(1).finally(7).then(v => r = v)", "Number 1"},
        {"Promise.resolve(1).finally(v => r = v)", "Undefined"},
        // finally's wait: the derived promise settles only after the returned one.
        {logger + "let go; Promise.resolve(1).finally(() => new Promise(res => { go = res; "
                  "})).then(v => add('f' + v)); "
                  "Promise.resolve(0).then(() => add('a')).then(() => { add('b'); go(0); })",
         "String abf1"},
    });
}

TEST(Promises, All) {
    std::string elements;
    // Builds "0, 1, ..., 255", 256 elements in all, which is the longest list accepted.
    for (int i = 0; i < 256; ++i) elements += (i ? ", " : "") + std::to_string(i);
    // Results keep the position of their element, not the order of settling: p settles last, but
    // its 2 still lands between 1 and 3. With two rejected elements the earlier one, 9, wins. A
    // wrong argument rejects the returned promise instead of failing the script, and exactly one
    // array is accepted, so all([1], [2]) is refused.
    check({
        {"Promise.all([]).then(v => r = v)", "Array[]"},
        {"let res; let p = new Promise(x => { res = x; }); Promise.all([1, p, 3]).then(v => r = "
         "v); "
         "Promise.resolve(0).then(() => res(2))",
         "Array[Number 1, Number 2, Number 3]"},
        {"Promise.all([Promise.resolve('a'), 'b']).then(v => r = v)", "Array[String a, String b]"},
        {"Promise.all([1, Promise.reject(9), Promise.reject(8)]).catch(e => r = e)", "Number 9"},
        // After the rejection, later results are ignored.
        {"let res; let p = new Promise(x => { res = x; }); Promise.all([p, "
         "Promise.reject(1)]).then(v => r = v, e => r = e); "
         "Promise.resolve(0).then(() => res(2))",
         "Number 1"},
        {"Promise.all(1).catch(e => r = e)", "String Promise.all requires an array"},
        {"Promise.all().catch(e => r = e)", "String Promise.all requires an array"},
        {"Promise.all([1], [2]).catch(e => r = e)", "String Promise.all requires an array"},
        {"Promise.all([" + elements + "]).then(v => r = v.length)", "Number 256"},
        {"Promise.all([[1]]).then(v => r = v[0])", "Array[Number 1]"},
    });
    // 257 elements (longer than an array literal may be) from a JSON body.
    AsyncPage page;
    // The script ends "ok" with its chain still pending: the engine only records the request, and
    // the test plays the network.
    ASSERT_EQ(
        page.run(
            "fetch('/list').then(res => res.json()).then(a => Promise.all(a)).catch(e => r = e)"),
        "ok");
    auto requests = page.engine.take_fetch_requests();
    // Must stop the test here on a mismatch, because requests[0] is read below.
    ASSERT_EQ(requests.size(), 1u);
    std::string body = "[0";
    // One "0" and 256 times ",0" make 257 elements, one more than Promise.all takes.
    for (int i = 1; i < 257; ++i) body += ",0";
    body += "]";
    ASSERT_TRUE(
        page.engine.complete_fetch(requests[0].id, FetchResponse{"http://h/list", body, 200}));
    // One call carries the chain through json(), Promise.all and the catch that stores the reason.
    ASSERT_TRUE(page.engine.run_jobs(page.document));
    EXPECT_EQ(page.global("r"), "String Promise.all array limit");
}

TEST(Promises, ConstructorAndMethodFailures) {
    // These mistakes fail the script itself, before a job could run, so `r` is never assigned and
    // settle reports both facts. That differs from a bad argument to Promise.all, which becomes a
    // rejection. The last case shows that reading a settled promise gives the promise, not its 4.
    check({
        {"r = new Promise(5)", "error: Promise executor is not callable | no r"},
        {"r = new Promise()", "error: unsupported constructor | no r"},
        {"r = new Promise(x => x, 1)", "error: unsupported constructor | no r"},
        {"r = new fetch('a')", "error: unsupported constructor | no r"},
        {"r = new Widget(1)", "error: unknown Widget | no r"},
        {"r = Promise.race([])", "error: unknown method | no r"},
        {"r = Promise.resolve(1).done()", "error: unknown method | no r"},
        {"r = Promise.resolve(1).value", "error: unknown field | no r"},
        {"r = Promise()", "error: Promise constructor requires new | no r"},
        {"let p = new Promise(res => res(4)); r = p", "Promise"},
    });
}

TEST(Promises, JobQueueBudget) {
    // A chain that never ends stops with the queue's message and drops what is left.
    AsyncPage page;
    // The inner loop of 100 turns makes each job costly, so the queue's budget runs out before the
    // promise limit is reached. Without it the promise limit would end the chain first, as with
    // the last page of this test.
    EXPECT_EQ(
        page.settle(
            "let n = 0; function loop() { let i = 0; while (i < 100) { i = i + 1; } n = n + 1; "
            "return Promise.resolve(0).then(loop); } loop()"),
        "jobs: microtask execution limit | no r");
    // If the jobs stayed queued, the next run_jobs would take up the endless chain again and use
    // up the budget of later scripts.
    EXPECT_TRUE(page.engine.async_state.jobs.empty());
    auto again = page.engine.run_jobs(page.document);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0u);
    // The page goes on working.
    EXPECT_EQ(page.settle("Promise.resolve(2).then(v => r = v)"), "Number 2");

    // Handlers share one budget: a handler that spends it fails, and the job after
    // it is dropped with the queue's message.
    AsyncPage spin;
    EXPECT_EQ(spin.settle("p = Promise.resolve(0).then(() => { while (true) {} }); "
                          "Promise.resolve(0).then(() => r = 1)"),
              "jobs: microtask execution limit | no r");
    // Two messages tell the cases apart: the handler that spent the budget rejects its own promise
    // with "execution limit", while run_jobs itself fails with the "microtask" one.
    EXPECT_EQ(spin.state_of("p"), "rejected String execution limit");

    // A chain whose handlers do no work makes promises faster than it spends steps.
    AsyncPage bare;
    // There is no "jobs:" prefix here, so the queue ended normally: once no further promise can be
    // made, the chain has nothing left to queue.
    EXPECT_EQ(bare.settle("function spin() { return Promise.resolve(0).then(spin); } q = spin()"),
              "no r");
    // Settled promises keep their state entry, so the chain fills the table although each of its
    // links is soon done.
    EXPECT_EQ(bare.engine.async_state.states.size(), max_promises);
}

TEST(Promises, ReasonsAreCutAt1024Bytes) {
    AsyncPage page;
    const std::string name(2000, 'n');
    // The reason "unknown " plus the name would be 8 + 2000 = 2008 characters; all are ASCII, so
    // the script's length equals the bytes kept.
    EXPECT_EQ(page.settle("Promise.resolve(0).then(() => " + name + ").catch(e => r = e.length)"),
              "Number 1024");
}

TEST(Promises, PromiseLimit) {
    AsyncPage page;
    // Counts i from 0 to 4094, which makes 4095 promises and leaves room for exactly one more.
    EXPECT_EQ(page.run("let i = 0; while (i < 4095) { Promise.resolve(i); i = i + 1; } r = 'made'"),
              "ok");
    EXPECT_EQ(page.run("last = Promise.resolve(0)"), "ok");
    // Promises the script no longer refers to still count towards the limit.
    EXPECT_EQ(page.engine.async_state.states.size(), 4096u);
    EXPECT_EQ(page.run("Promise.resolve(0)"), "error: promise limit");
    // An async function, fetch and then() each need a promise for their result, so all of them
    // must fail with the same error as Promise.resolve.
    EXPECT_EQ(page.run("async function f() {} f()"), "error: promise limit");
    EXPECT_EQ(page.run("fetch('/a')"), "error: promise limit");
    EXPECT_EQ(page.run("last.then(v => r = v)"), "error: promise limit");
    // Settled promises still work for what needs no new promise.
    EXPECT_EQ(page.run("r = Promise.resolve(last) == last"), "ok");
    EXPECT_EQ(page.global("r"), "Bool true");
}

TEST(Promises, MemoryPerPromise) {
    // 192 bytes each: a budget for four promises and the first statement's binding.
    Budgets small = page_budgets;
    // That is 838 bytes. Once four promises are charged at most 70 remain, fewer than the 192 a
    // fifth would need.
    small.memory = 4 * 192 + 70;
    AsyncPage page("<p>x</p>", small);
    EXPECT_EQ(page.run("let a = 1; Promise.resolve(1); Promise.resolve(2); Promise.resolve(3); "
                       "Promise.resolve(4)"),
              "ok");
    // Shows that the charge lasts across scripts on one page: this script is small, but the memory
    // was used by the one before.
    EXPECT_EQ(page.run("Promise.resolve(5)"), "error: memory limit");
}

TEST(Promises, MemoryPerAllElement) {
    // The array literal (64 per element + 64), the promise (192), then 96 per element.
    const std::size_t needed = 64 * 10 + 64 + 192 + 96 * 10;
    const std::string script = "r = Promise.all([1, 2, 3, 4, 5, 6, 7, 8, 9, 10])";
    Budgets small = page_budgets;
    // 640 + 64 + 192 + 960 = 1856 bytes. The limit is inclusive, so a script that uses exactly
    // this much still runs.
    small.memory = needed;
    AsyncPage fits("<p>x</p>", small);
    EXPECT_EQ(fits.run(script), "ok");
    // With 1855 bytes the same script must fail; the pair of checks pins the charges to the byte,
    // so a change to one of them shows here.
    small.memory = needed - 1;
    AsyncPage over("<p>x</p>", small);
    EXPECT_EQ(over.run(script), "error: memory limit");
}

}  // namespace
}  // namespace tavnor::js::testing
