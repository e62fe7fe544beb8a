// Prepared function bodies against the tree walker. Every script of the table runs in
// two fresh engines over the same document, one with prepared bodies and one without,
// and everything the run can show or leave behind must match: the outcome, the steps
// left, the memory charged, the scopes made, what each scope still reachable binds
// (reachable_scopes.h), the promise table, the listeners and the document. The comparison is made
// at the page's budgets and again at every step budget up to the script's full run (so that a fused
// fast path that takes its steps in another order, or fails at another moment, shows), at every
// depth budget, and at memory and scope budgets around where the script fails.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reachable_scopes.h"
#include "run_script.h"

namespace tavnor::js::testing {
namespace {

// Turns a whole run of a script into one text and compares the texts of the two ways of running
// it. For each table entry, compare collects the names to look for, measures one tree-walker run,
// and uses its step, memory and scope totals to choose the budgets to sweep. At each budget
// same_both_ways calls observe twice, and differences prints the lines that disagree. Every
// observation builds its own page from this markup, so no state passes from one budget or way to
// the next. Small generators write the bodies that are too long to spell out.
const char* const page_html =
    "<p id=a class='x y'>one</p><div id=b><span>two</span><i onclick='clicks = "
    "(this == this) + 1'>i</i></div>";

// Table entries fill these fields in order, so the two with defaults can be left off. An empty
// `expected` means that the outcome is compared between the two ways but not pinned to a message.
struct DiffCase {
    std::string name;
    std::string script;
    // The first run's outcome and the global `r` it leaves, as the tree walker gives
    // them: proof that the case reaches the path it is named after.
    std::string expected;
    int runs = 2;  // how often the script runs in the same engine, each run parsed anew
    // How many budgets each sweep tries when the script is too long to try them all;
    // lowered for the one case whose every run parses and runs thousands of nodes.
    std::size_t samples = 400;
};

// A function's scope by its rank among the scopes still reachable (reachable_scopes.h).
std::string describe(const Value& value, const ReachableScopes& scopes, int nesting = 0) {
    // The kind comes first and the value's own text last, with an identity in between for kinds
    // whose text may not tell two values apart. Two closures from the same source, for instance,
    // differ here by the scope they captured.
    std::string text(kind_name(value.kind()));
    if (const auto* function = value.get_if<Value::Function>()) {
        text += "@" + scopes.rank(function->scope);
    } else if (const auto* promise = value.get_if<Value::Promise>()) {
        // The index in the promise table is used as it is, so both ways must create their promises
        // in the same order.
        text += "#" + std::to_string(promise->index);
    } else if (const auto* node = value.get_if<Value::NodeRef>()) {
        text += "#" + std::to_string(node->node.index);
    } else if (const auto* event = value.get_if<Value::Event>()) {
        // Both nodes are written because they differ while an event bubbles: for a click on the
        // span, the target stays the span while the current target can be #b.
        text += "#" + std::to_string(event->target.index) + "/" +
                std::to_string(event->current_target.index);
    } else if (const auto* builtin = value.get_if<Value::Builtin>()) {
        text += "#" + std::to_string(static_cast<int>(builtin->sub_kind)) + "/" +
                std::to_string(builtin->reject) + "/" + std::to_string(builtin->promise);
    } else if (const auto* array = value.get_if<Value::Array>()) {
        // Elements are described in turn, so a function or promise inside an array is compared by
        // identity too. The depth starts at 0 and stops below 4, so an array nested inside four
        // others shows as empty brackets, which bounds the recursion and the length of the text.
        text += "[";
        if (nesting < 4) {
            for (const Value& element : *array->elements)
                text += describe(element, scopes, nesting + 1) + ",";
        }
        text += "]";
    }
    return text + " " + string(value);
}

// The names a script can make a scope bind: its identifiers and the engine's own.
std::vector<std::string> names_of(const std::string& script) {
    // A set drops repeated names and keeps them sorted, which gives the scope lines one fixed
    // order. The names listed here can be bound without the script spelling them.
    std::set<std::string> names{"this", "event", "document", "Promise", "fetch", "r"};
    for (std::size_t i = 0; i < script.size();) {
        // The cast is needed because std::isalpha is undefined for a negative char, which a byte
        // above 127 can be.
        const auto c = static_cast<unsigned char>(script[i]);
        // A digit may continue a name but not start one: `v10 = p + 10` yields `v10` and `p`, and
        // the last 10 is skipped. Keywords and words inside string literals are collected as well.
        // The keywords do no harm, since looking them up finds nothing, and the strings matter
        // because one case sets an inline handler whose code declares `k`.
        if (std::isalpha(c) || c == '_' || c == '$') {
            std::size_t end = i;
            while (end < script.size() && (std::isalnum(static_cast<unsigned char>(script[end])) ||
                                           script[end] == '_' || script[end] == '$'))
                ++end;
            names.insert(script.substr(i, end - i));
            i = end;
        } else {
            ++i;
        }
    }
    return {names.begin(), names.end()};
}

// Only `text` decides whether two runs agree. The three totals tell compare how far its sweeps
// must go.
struct Observed {
    std::string text;              // everything, one fact a line
    std::uint32_t most_steps = 0;  // the most steps one run took (page budgets only)
    std::size_t memory = 0;
    std::size_t scopes = 0;
};

// Runs the script, its jobs and then the clicks, noting the counters after each phase, and
// afterwards writes down the state that is left. Counters per phase matter because two runs could
// end alike after spending their budgets differently on the way. The outcome of a failed phase is
// recorded like any other and does not end the observation, so a budget of 0 also yields a full
// text.
Observed observe(const DiffCase& c, const std::vector<std::string>& names, Budgets budgets,
                 bool prepare) {
    Page page(page_html, budgets);
    Engine& engine = page.engine;
    // This has to be set before the first script runs, so that all calls in this engine are made
    // under the same setting.
    engine.prepare_calls = prepare;
    Observed seen;
    std::ostringstream out;
    const auto counters = [&](const char* phase, const std::string& outcome) {
        out << phase << ": " << outcome << " | steps " << engine.steps << " | memory "
            << engine.memory_used << " | scopes " << engine.scopes_made << " | promises "
            << engine.async_state.states.size() << " | jobs " << engine.async_state.jobs.size()
            << "\n";
        // `engine.steps` holds what is left, so the difference is what was spent: 250000 with
        // 249997 left means 3. The largest value over all phases is kept because a script run
        // starts with a fresh budget, so the sweep needs to reach the longest run and not the sum.
        seen.most_steps = std::max(seen.most_steps, budgets.steps - engine.steps);
    };
    // Jobs are run right after each script and click, so promise reactions are finished before the
    // next phase and their cost appears on a line of its own.
    const auto jobs = [&](const char* phase) {
        auto ran = engine.run_jobs(page.document);
        counters(phase, ran ? "ran " + std::to_string(*ran) : "error: " + ran.error());
    };
    // The second run finds the globals and functions of the first one still bound, which covers
    // redefinition and calls made after names have been added.
    for (int run = 0; run < c.runs; ++run) {
        counters("script", page.run(c.script));
        jobs("jobs");
    }
    // Listeners and inline handlers: a click on #a, and one on the span that bubbles
    // through #b.
    Engine probe;
    // Nodes are looked up in a second engine, so whatever a lookup costs stays out of the counters
    // being compared, and a tiny budget under test cannot keep the nodes from being found.
    probe.start(page.document);
    // The `i` element comes last and brings in the inline handler from the markup. With its
    // comparison true, the handler sets `clicks` to 1 + 1 = 2 over whatever the script had
    // counted.
    for (const char* selector : {"#a", "span", "i"}) {
        auto found = probe.find(page.document, page.document.root(), selector);
        const Value::NodeRef* node = found ? found->get_if<Value::NodeRef>() : nullptr;
        // A script may have changed what a selector matches: `p.id -= 1` on #a leaves an id that
        // is no longer `a`. The click is then skipped, and if just one of the two ways skips it,
        // the missing line shows as a difference.
        if (node == nullptr) continue;
        const bool handled = engine.click(page.document, node->node);
        counters("click", std::string(selector) + (handled ? " handled" : " unhandled"));
        jobs("jobs");
    }

    // Ranks are taken once all scripts, jobs and clicks are over, because a later run could add
    // scopes or change which ones can be reached.
    const ReachableScopes reachable(engine, names);
    // The lambda supplies the ranks so that callers pass just a value. The call must be qualified,
    // since inside this initializer the plain name already means the lambda itself.
    const auto describe = [&](const Value& value) { return testing::describe(value, reachable); };
    for (std::size_t i : reachable.reached()) {
        const Scope& scope = engine.scopes[i];
        // Scopes are named by rank here as well, and the parent is included so that a closure hung
        // under the wrong scope shows even if its bindings agree. The number of bindings also
        // reveals a name that is not in `names` and so is not printed.
        out << "scope " << reachable.rank(i) << " parent "
            << (scope.parent ? reachable.rank(*scope.parent) : std::string("-")) << " binds "
            << scope.vars.size() << ":";
        // Walking the fixed list of names, and not the scope's own storage, keeps the order of the
        // text independent of how a scope stores its bindings.
        for (const std::string& name : names) {
            if (const Value* value = scope.vars.find(name))
                out << " " << name << "=" << describe(*value);
        }
        out << "\n";
    }
    // All promises are listed by table index, including those that no variable holds any more.
    for (std::size_t i = 0; i < engine.async_state.states.size(); ++i) {
        const State& state = engine.async_state.states[i];
        out << "promise " << i << ": ";
        if (const auto* done = std::get_if<State::Fulfilled>(&state.data)) {
            out << "fulfilled " << describe(done->value);
        } else if (const auto* failed = std::get_if<State::Rejected>(&state.data)) {
            out << "rejected " << describe(failed->reason);
        } else {
            // A promise that is neither fulfilled nor rejected must be pending, or std::get would
            // throw. The number of waiting reactions and the promise it follows tell apart two
            // promises that are both still open.
            const auto& pending = std::get<State::Pending>(state.data);
            out << "pending " << pending.reactions.size() << " reactions, follows "
                << (pending.follows ? std::to_string(*pending.follows) : std::string("-"));
        }
        out << "\n";
    }
    // Gathered into a vector first, so that the nodes can be sorted by index and the text does not
    // depend on the order in which the container yields them.
    std::vector<std::pair<std::size_t, std::string>> listeners;
    for (const auto& [node, list] : engine.listeners) {
        std::string handlers;
        // The handlers of one node stay in list order and are not sorted, so listeners registered
        // in a different order count as a difference.
        for (const Value& handler : list) {
            handlers += ' ';
            handlers += describe(handler);
        }
        listeners.emplace_back(node.index, handlers);
    }
    std::sort(listeners.begin(), listeners.end());
    for (const auto& [node, handlers] : listeners)
        out << "listeners #" << node << ":" << handlers << "\n";
    // Requests are taken once, after the last click, so those made by scripts, jobs and handlers
    // all appear in one list.
    for (const FetchRequest& request : engine.take_fetch_requests())
        out << "fetch " << request.id << " " << request.url << "\n";
    for (const ImportRequest& request : engine.take_import_requests())
        out << "import " << request.id << " " << request.specifier << " "
            << request.referrer.value_or("-") << "\n";
    // The document goes in after everything has run, so it shows the writes of click handlers and
    // promise jobs too.
    out << page.tree();
    seen.text = out.str();
    // Unlike steps, memory and scopes are not refilled between runs, so their final values are the
    // totals that the sweeps need as an upper end.
    seen.memory = engine.memory_used;
    seen.scopes = engine.scopes_made;
    return seen;
}

// The lines where the two ways differ, for the failure message.
std::string differences(const std::string& walked, const std::string& prepared) {
    // The two texts are read in step, line against line. A line present on one side only shifts
    // all that follow, so later pairs may differ just for that reason, and the first pair printed
    // is the one to trust.
    std::istringstream a(walked), b(prepared);
    std::string la, lb, text;
    int shown = 0;
    // Twelve pairs at 400 characters a side keep the message readable when a shift makes nearly
    // every later line differ.
    while (shown < 12) {
        // The explicit cast is required, because a stream does not convert to bool in a plain
        // initialization.
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a && !more_b) break;
        if (!more_a) la = "<none>";
        if (!more_b) lb = "<none>";
        if (la != lb) {
            text += "  tree walker: " + la.substr(0, 400) +
                    "\n  prepared:    " + lb.substr(0, 400) + "\n";
            ++shown;
        }
    }
    return text;
}

// Runs the case both ways under `budgets`; true when they agree.
bool same_both_ways(const DiffCase& c, const std::vector<std::string>& names, Budgets budgets,
                    const std::string& label) {
    // Both observations get the same budgets and build their own page, so the `prepare` flag is
    // the one input that differs.
    const Observed walked = observe(c, names, budgets, false);
    const Observed prepared = observe(c, names, budgets, true);
    // Comparing the text is enough, since the counter lines already contain the memory and scope
    // totals.
    if (walked.text == prepared.text) return true;
    // ADD_FAILURE does not leave the function, so the result still reaches the caller, which uses
    // it to stop its sweep instead of reporting the same fault at hundreds of budgets.
    ADD_FAILURE() << c.name << " at " << label << " differs:\n"
                  << differences(walked.text, prepared.text)
                  << "script: " << c.script.substr(0, 600);
    return false;
}

// The budgets to try up to just past `full`: every one when there are at most `cap`,
// else the first `cap / 4`, `cap` more spread evenly, and the last few.
std::vector<std::size_t> sweep_points(std::size_t full, std::size_t cap) {
    std::vector<std::size_t> points;
    // A full of 5 gives 0 to 6: the failing budgets, the exact amount, and one to spare.
    if (full <= cap) {
        for (std::size_t k = 0; k <= full + 1; ++k) points.push_back(k);
        return points;
    }
    // With a full of 1000 and a cap of 40, this takes 0 to 9, then 40 points from 10 up to 975 in
    // steps of about 25, then 997 to 1001. The dense start covers failures during set-up, and the
    // dense end covers the edge between just too little and just enough.
    const std::size_t first = cap / 4;
    for (std::size_t k = 0; k < first; ++k) points.push_back(k);
    // The multiplication comes before the division so that the remainder is not lost at each
    // point; dividing first would bunch the points together and leave the upper part of the range
    // untried.
    for (std::size_t i = 0; i < cap; ++i) points.push_back(first + (full - first) * i / cap);
    // The subtraction is unsigned and needs a full of at least 3. That holds here because this
    // branch is reached only above the cap, and the callers pass caps of 40 or more.
    for (std::size_t k = full - 3; k <= full + 1; ++k) points.push_back(k);
    return points;
}

// The whole comparison for one case: page budgets, then the step, depth, memory and
// scope sweeps. Each sweep stops at its first difference.
void compare(const DiffCase& c) {
    // The names depend on the script alone, so they are collected once and reused at all budgets.
    const std::vector<std::string> names = names_of(c.script);
    // This run of the tree walker serves both as the reference for `expected` and as the measure
    // for the sweeps.
    const Observed full = observe(c, names, page_budgets, false);
    if (!c.expected.empty()) {
        // The first line of the text belongs to the first script run, before any jobs, clicks or
        // second run could change the outcome.
        const std::string first = full.text.substr(0, full.text.find('\n'));
        // The search includes the ` |` that follows the outcome, so `ok` or a message has to match
        // to its end and not merely as the start of a longer one.
        EXPECT_NE(first.find("script: " + c.expected + " |"), std::string::npos)
            << c.name << ": the first run should end with " << c.expected << ", not " << first;
    }
    // If the two ways already differ at the page's budgets, the sweeps would mostly report the
    // same difference again, so they are skipped.
    if (!same_both_ways(c, names, page_budgets, "page budgets")) return;

    // Up to 3000 steps every budget is tried. Above that the case's `samples` is the cap: with
    // 400, a longer run is tried at 100 + 400 + 5 = 505 budgets, and with 40 at 10 + 40 + 5 = 55.
    const std::size_t step_cap = full.most_steps <= 3000 ? 3000 : c.samples;
    for (std::size_t k : sweep_points(full.most_steps, step_cap)) {
        // A new Budgets at each point changes one limit and leaves the others at their defaults,
        // so a stop can be traced to the limit being swept.
        Budgets budgets;
        budgets.steps = static_cast<std::uint32_t>(k);
        if (!same_both_ways(c, names, budgets, "steps " + std::to_string(k))) break;
    }
    // The observation does not record how deep a run went, so this sweep uses a fixed range, from
    // a depth where nothing fits up to 45.
    for (std::size_t d = 0; d <= 45; ++d) {
        Budgets budgets;
        budgets.depth = d;
        if (!same_both_ways(c, names, budgets, "depth " + std::to_string(d))) break;
    }
    // Memory totals are counted in bytes and can be large, so at most 200 points are spread over
    // them. The case with the huge bodies lowers this to its 40 samples.
    for (std::size_t m : sweep_points(full.memory, std::min<std::size_t>(200, c.samples))) {
        Budgets budgets;
        budgets.memory = m;
        if (!same_both_ways(c, names, budgets, "memory " + std::to_string(m))) break;
    }
    // Forty is enough for cases that make few scopes to be tried in full; a case that fills
    // thousands of scopes gets 10 + 40 + 5 = 55 points.
    for (std::size_t s : sweep_points(full.scopes, std::min<std::size_t>(40, c.samples))) {
        Budgets budgets;
        budgets.scopes = s;
        if (!same_both_ways(c, names, budgets, "scopes " + std::to_string(s))) break;
    }
}

// `count` statements `s=s+1;`, four nodes each.
std::string increments(int count) {
    // The body relies on its caller to declare `s`; without that, the first addition would fail on
    // an unknown name.
    std::string text;
    for (int i = 0; i < count; ++i) text += "s=s+1;";
    return text;
}

// A function `wide` whose body binds `count + 2` names (`this`, its parameter and
// `count` locals) and calls the small function `inc`.
std::string wide_function(int count) {
    // With a count of 70 the body binds 72 names, and `wide(1)` gives v0 = 1 and v69 = 70, so it
    // returns 2 + 70 = 72. The count must be at least 1, since the return statement reads v0.
    std::string text = "function inc(v) { return v + 1; } function wide(p) { ";
    for (int i = 0; i < count; ++i)
        text += "let v" + std::to_string(i) + " = p + " + std::to_string(i) + "; ";
    // Reading the first and the last local, with a call in between, makes the result depend on
    // both ends of the range of names.
    text += "return inc(v0) + v" + std::to_string(count - 1) + "; } ";
    return text;
}

// `count` assignments that each make a new global.
std::string new_globals(int count) {
    // The assignments have no `let`, so they land in the global scope even when the text is placed
    // inside a function. A first call therefore adds the names while its caller is still running,
    // and a second call finds them there and merely overwrites them.
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        text += 'g';
        text += number;
        text += " = ";
        text += number;
        text += "; ";
    }
    return text;
}

// A body whose deepest node lies `blocks + chain + 2` levels below it: a chain of
// subtractions (left-leaning, so each one is a level) returned from nested blocks.
std::string deep_body(int blocks, int chain) {
    // `deep_body(3, 31)` reaches 3 + 31 + 2 = 36 levels, and `deep(3)` then returns 3 - 31 = -28.
    // Passing one more block adds exactly one level, which lets two neighbouring cases sit on
    // either side of the depth limit.
    std::string body = "return n";
    for (int i = 0; i < chain; ++i) body += " - 1";
    // The statement has to be closed before the loop below wraps it, because the blocks enclose
    // the whole return statement.
    body += ";";
    for (int i = 0; i < blocks; ++i) body = "{ " + body + " }";
    return "function deep(n) { " + body + " } ";
}

// The table is a static local, built on the first call, because several entries are put together
// by the generators above. Returning a reference avoids copying those long scripts.
const std::vector<DiffCase>& cases() {
    // Entries at a limit come in pairs or threes, so that both sides of it are tried. 62, 63 and
    // 70 locals bind 64, 65 and 72 names. At four nodes a statement, 1015 increments make 4060
    // nodes and 1030 make 4120, around the 4096 in the case names. The case with 980 increments
    // has about 3920 nodes, which fits alone, but its 18 runs parse the body anew each time and
    // add up to more than 70000. When changing a generator, work these sums out again, or a case
    // may no longer reach the edge it is named for.
    static const std::vector<DiffCase> table = {
        // Literals and names: local, parameter, outer, global, undeclared, `this`.
        {"literals", "function f() { return [1, 'a', true, null, undefined, 2.5]; } r = f()", "ok"},
        {"names",
         "let g = 1; function o() { let m = 2; function i(p) { let l = 3; return l + p + m + g; } "
         "return i(4); } r = o()",
         "ok"},
        {"unknown name", "function f() { let a = 1; return a + missing; } r = f()",
         "error: unknown missing"},
        {"unknown call", "function f() { return nothing(); } f()", "error: unknown nothing"},
        {"this", "function f() { return this; } r = f() == document", "ok"},
        {"this parameter", "function f(this) { return this; } r = f(7)", "ok"},
        {"duplicate parameters", "function f(a, a) { return a; } r = [f(1, 2), f(3)]", "ok"},
        {"fewer and more arguments",
         "function f(a, b, c) { return [a, b, c]; } r = [f(1), f(1, 2, 3, 4, 5, 6)]", "ok"},
        {"parameter shadows global",
         "let a = 'g'; function f(a) { a = a + 1; return a; } r = [f(1), a]", "ok"},
        // Document reads and writes inside bodies.
        {"members",
         "function f(d) { let p = d.getElementById('a'); return [p.id, p.className, p.textContent, "
         "p.parentNode == d.body, d.body.style, d.documentElement.parentNode]; } r = f(document)",
         "ok"},
        {"style read fails",
         "function f(d) { let s = d.body.style; return s.color; } r = f(document)",
         "error: unknown field"},
        {"index reads",
         "function f(a, k) { return [a[k], a['length'], a['+1'], a[' 1'], a[5], 'abc'['length'], "
         "document.body['id']]; } r = f([5, 6], 1)",
         "ok"},
        {"member writes",
         "function f(n) { let p = document.getElementById('a'); p.textContent = 'x' + n; "
         "p.className += ' z'; p.id -= 1; return p.textContent; } r = f(4)",
         "ok"},
        {"member write fails", "function f() { let s = 5; s.foo = 1; } f()", ""},
        {"method calls",
         "function f() { let b = document.querySelector('#b'); let e = "
         "document.createElement('em'); e.textContent = 'new'; b.appendChild(e); "
         "b.classList.add('k'); b.setAttribute('title', 't'); return [b.hasAttribute('title'), "
         "b.getAttribute('title'), b.classList.contains('k'), ' A '.trim().toLowerCase()]; } r = "
         "f()",
         "ok"},
        {"style writes",
         "function f(c) { let p = document.getElementById('a'); p.style.color = c; "
         "p.style.fontSize = '2px'; return p.getAttribute('style'); } r = f('red')",
         "ok"},
        // Every infix operator, with every kind of operand.
        {"arithmetic",
         "function f(a, b) { return [a + b, a - b, a * b, a / b, a % b, -a % b, a / 0, 0 / 0]; } r "
         "= [f(7, 2), f(-5.5, 3), f('3', 1), f(true, undefined)]",
         "ok"},
        {"comparisons",
         "function f(a, b) { return [a < b, a > b, a <= b, a >= b, a == b, a != b, a === b, a !== "
         "b]; } r = [f(1, 2), f(2, 2), f('a', 'b'), f('2', '10'), f(null, undefined), f(0 / 0, 0 / "
         "0), f(document, document), f(1, '1')]",
         "ok"},
        {"concatenation",
         "function f(a, b) { return a + b; } r = [f('1', 2), f(2, '1'), f('', undefined), f('', "
         "0.1 + 0.2), f('', -0), f('x', [1]), f(document, '')]",
         "ok"},
        {"logical operators",
         "function f(a, b) { let l = 1; return [a && b, a || b, a && l, l || a, '' && nope, 1 || "
         "nope, a && (b || l), (a || b) && l]; } r = [f(0, 'x'), f('y', 0), f(null, undefined), "
         "f(document, 2)]",
         "ok"},
        {"every operator on every kind",
         "function ops(a, b) { return [a + b, a - b, a * b, a / b, a % b, a < b, a > b, a <= b, "
         "a >= b, a == b, a != b, a === b, a !== b, a && b, a || b, !a && b, a || -b, -a, +b, !b]; "
         "} let vals = [undefined, true, 0, -0, 2.5, '', 'x', '7', document, document.body.style, "
         "document.body.classList, ops, Promise, Promise.resolve(1), [1], 0 / 0]; let i = 0; while "
         "(i < 16) { let j = 0; while (j < 16) { last = ops(vals[i], vals[j]); j++; } i++; }",
         "ok"},
        {"logical right side fails", "function f(a) { return a && missing; } r = f(0); r = f(1)",
         "error: unknown missing"},
        {"mixed leaves",
         "function f(n) { let s = 'a'; let t = n; let u; return [n + 1, s + n, t - s, u + 1, n * "
         "t, u == undefined, t < s]; } r = f(3)",
         "ok"},
        {"unary",
         "function f(a) { return [!a, -a, +a, !!a, -(-a), +'x', -'', !document]; } r = [f(0), "
         "f('3'), f(true), f(undefined), f('')]",
         "ok"},
        // Assignments: = += -= on locals, parameters, outer names, undeclared names, members.
        {"local assignments",
         "function f(p) { let a = 1; let b = 2; a = a + b; a += 2; a -= 1; b = a * b; p += 'x'; p "
         "-= 1; let c = a = b = 9; return [a, b, c, p]; } r = f(4)",
         "ok"},
        {"outer assignments",
         "let o = 1; function f() { let i = 0; while (i < 3) { o = o + i; o += 1; o -= 0.5; i++; } "
         "return o; } r = f(); r = [r, o]",
         "ok"},
        {"undeclared assignment makes a global",
         "function f() { q = 1; q += 1; q2 = q * 3; } f(); r = [q, q2]", "ok"},
        {"undeclared compound assignment", "function f() { zz += 1; } f()", "error: unknown zz"},
        {"invalid targets", "function f() { let a = 1; 1 = a; } f()", "error: assignment"},
        {"invalid index target", "function f() { let a = [1]; a[0] = 2; } f()",
         "error: assignment"},
        {"assignment to closure variable",
         "function mk() { let c = 0; let inc = () => { c = c + 1; c += 1; return c; }; inc(); "
         "return inc; } let k = mk(); k(); r = k()",
         "ok"},
        // Declarations: let/var/const, redeclaration, reads before the let ran.
        {"redeclaration",
         "function f() { let a = 1; var a = a + 1; const a = a * 10; { let a = a + 1; } return a; "
         "} r = f()",
         "ok"},
        {"read before let falls outward",
         "let a = 'outer'; function f() { let b = a; let a = 'inner'; return [b, a]; } r = f()",
         "ok"},
        {"write before let lands outward",
         "let a = 'outer'; function f() { a = 'written'; let a = 'inner'; a = a + '!'; return a; } "
         "r = [f(), a]",
         "ok"},
        {"compound before let",
         "let a = 1; function f() { a += 1; let a = 10; a += 1; return a; } r = [f(), a]", "ok"},
        {"read before let with no outer", "function f() { let b = a; let a = 1; } f()",
         "error: unknown a"},
        {"let in loop",
         "function f() { let i = 0; let s = 0; while (i < 5) { let t = i * 2; s = s + t; i = i + "
         "1; } return [s, t]; } r = f()",
         "ok"},
        // Control flow: return in nested blocks and loops, if/else, ?:, while, for.
        {"return in nested blocks",
         "function f(n) { { { if (n > 1) { return 'big'; } } } while (true) { { return 'loop'; } } "
         "return 'no'; } r = [f(2), f(0)]",
         "ok"},
        {"return ends a loop",
         "function f() { let i = 0; while (i < 10) { i++; if (i == 4) return i; } return -1; } r = "
         "f()",
         "ok"},
        {"bare return", "function f() { return; } r = f()", "ok"},
        {"no return", "function f() { let a = 1; } r = f()", "ok"},
        {"if else chains",
         "function f(n) { if (n < 0) return 'neg'; else if (n == 0) return 'zero'; else { if (n > "
         "10) return 'big'; } return 'small'; } r = [f(-1), f(0), f(5), f(11)]",
         "ok"},
        {"conditional operator",
         "function f(a, b) { let x = a ? b : -b; return [x, a ? 'y' : 'n', b > 1 ? a || b : a && "
         "b, (a ? b : a) ? 1 : 2]; } r = [f(0, 2), f(1, 3), f('', 0)]",
         "ok"},
        {"for loops",
         "function f(n) { let s = 0; for (let i = 0; i < n; i++) { for (let j = 0; j < i; j++) s "
         "+= j; } return s; } r = f(8)",
         "ok"},
        {"while with fused condition",
         "function f(n) { let i = 0; let j = 0; while (i < n) { i = i + 1; j = i * 2; } while (j > "
         "i) j = j - 1; while (i) i = i - 1; return [i, j]; } r = f(20)",
         "ok"},
        {"condition changes kind",
         "function f() { let i = 0; let lim = 3; while (i < lim) { i = i + 1; if (i == 2) lim = "
         "'5'; if (i == 4) i = 'x'; } return [i, lim]; } r = f()",
         "ok"},
        {"local changes kind",
         "function f() { let a = 1; let b = 2; a = a + b; a = 'x'; a = a + b; b = undefined; a = b "
         "+ b; a = document; a = a + b; return a; } r = f()",
         "ok"},
        {"infinite loop", "function f() { let i = 0; while (true) { i = i + 1; } } f()",
         "error: execution limit"},
        {"blocks share the call scope",
         "function f() { let a = 1; { let a = 2; { let b = a + 1; } } return [a, b]; } r = f()",
         "ok"},
        // Functions: expressions, arrows, closures that outlive their call, redefinition.
        {"arrows and closures",
         "function mk(n) { let base = n * 10; return [x => x + base, (a, b) => a * b + n, () => "
         "base]; } let fs = mk(2); r = [fs[0](1), fs[1](3, 4), fs[2]()]",
         "ok"},
        {"closure counter",
         "function counter() { let c = 0; return () => { c = c + 1; return c; }; } let a = "
         "counter(); let b = counter(); a(); a(); b(); r = [a(), b()]",
         "ok"},
        {"function expression called once",
         "r = (function (a) { return a * 2; })(21); let i = 0; while (i < 4) { r = r + (x => x + "
         "i)(i); i++; }",
         "ok"},
        {"redefined function",
         "function f() { return 1; } r = f(); function f() { return 2; } r = r * 10 + f(); let g = "
         "f; function f(a) { return a + 3; } r = [r, g(), f(1)]",
         "ok"},
        {"function values compare",
         "function mk() { return function () {}; } function same(f) { return f == f; } r = [mk() "
         "== mk(), same(mk()), same(same)]",
         "ok"},
        {"calls not callable", "function f(a) { return a(); } f(5)", "error: not callable"},
        {"Promise called", "function f() { return Promise(); } f()",
         "error: Promise constructor requires new"},
        // Recursion and the call depth.
        {"fib",
         "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } r = fib(8)",
         "ok"},
        {"depth edge f(11)", "function f(n) { if (n == 0) return 0; return f(n - 1); } r = f(11)",
         "ok"},
        {"depth edge f(12)", "function f(n) { if (n == 0) return 0; return f(n - 1); } r = f(12)",
         "error: call depth"},
        {"depth from a nested call",
         "function g(n) { return [n, n + 1, (n * 2) - 1]; } function f(n) { if (n == 0) return "
         "g(n); return f(n - 1); } r = f(9)",
         "ok"},
        {"unbounded recursion", "function f(n) { return f(n + 1) + 1; } f(0)", "error: call depth"},
        {"mutual recursion",
         "function even(n) { if (n == 0) return true; return odd(n - 1); } function odd(n) { if (n "
         "== 0) return false; return even(n - 1); } r = [even(6), odd(7)]",
         "ok"},
        // Scopes and memory.
        {"scope limit", "function f() {} let i = 0; while (i < 4100) { f(); i++; }",
         "error: scope limit", 1},
        {"scope limit in a body",
         "function g() { return 1; } function f() { let i = 0; while (true) { g(); i = i + 1; } } "
         "f()",
         "error: scope limit", 1},
        {"memory limit by doubling", "function grow(s) { while (true) { s = s + s; } } grow('ab')",
         "error: memory limit"},
        {"memory limit in total",
         "function fill() { let s = 'x'; while (s.length < 30000) s = s + s; let t = ''; let i = "
         "0; while (i < 200) { t = s + s; i++; } return t; } r = fill()",
         "error: memory limit", 1},
        {"many lets charge memory",
         "function f() { let i = 0; while (i < 300) { let abcdefgh = i; i = i + 1; } } f(); f()",
         ""},
        // Promises, jobs, async functions, click listeners.
        {"promise handlers",
         "let log = ''; function add(v) { log = log + v; return v + 1; } let p = new Promise((res, "
         "rej) => res(1)); p.then(add).then(v => { log = log + '|' + v; return "
         "Promise.reject('no'); }).catch(e => { log = log + e; }).finally(() => { log = log + '.'; "
         "}); Promise.resolve(5).then(add); r = p",
         "ok"},
        {"promise executor fails",
         "function f() { return new Promise((res, rej) => { rej('x'); missing(); }); } r = f(); "
         "r.catch(e => { caught = e; })",
         "ok"},
        {"handler fails",
         "Promise.resolve(1).then(v => { let a = v; return a + missing; }).catch(e => { why = e; "
         "})",
         "ok"},
        {"Promise.all",
         "function f(v) { return Promise.resolve(v * 2); } Promise.all([f(1), f(2), 3]).then(a => "
         "{ r = a; })",
         "ok"},
        {"async functions",
         "async function g(n) { let a = n + 1; let v = await Promise.resolve(a); r = v * 2; return "
         "v; } let h = async x => x + 1; g(1).then(v => { done = v; }); h(4).then(v => { done2 = "
         "v; })",
         "ok"},
        {"async awaits a prepared call",
         "function plain(n) { return n * 3; } async function g() { let v = await plain(2); let w = "
         "plain(v); r = [v, w]; } g()",
         "ok"},
        {"click listeners",
         "let clicks = 0; function on(e) { clicks = clicks + 1; let t = this; seen = t; last = e; "
         "} document.getElementById('a').addEventListener('click', on); "
         "document.getElementById('b').addEventListener('click', e => { clicks = clicks * 10; "
         "this.textContent += '!'; }); document.getElementById('b').addEventListener('click', "
         "function (e) { missing(); })",
         "ok"},
        {"listener recursion",
         "function deep(n) { return n == 0 ? 0 : deep(n - 1); } "
         "document.getElementById('b').addEventListener('click', e => { r = deep(11); r2 = "
         "deep(13); })",
         "ok"},
        {"fetch from a body", "function get(u) { return fetch(u); } let p = get('/x'); r = p",
         "ok"},
        {"import from a body",
         "function load(u) { return import(u); } r = load('./m.js'); let f = () => "
         "import('./n.js'); r2 = f()",
         "ok"},
        {"await in a plain body", "function f() { let a = 1; await a; } f()",
         "error: unsupported await expression position"},
        {"new in a body",
         "function f(v) { return new Promise(res => res(v)); } r = f(1); r2 = new Promise(f)",
         "ok"},
        {"new of a non-constructor", "function f() { return new fetch(1); } f()", ""},
        // Top-level code: names found by their text, number operators on globals.
        {"top-level loop on globals",
         "let i = 0; let s = 0; while (i < 50) { s = s + i; i = i + 1; t = i * 2; u = t - s; } r = "
         "[s, t, u]",
         "ok"},
        {"top-level names change kind",
         "let a = 1; let b = 2; a = a + b; b = 'x'; a = a + b; c = a - 1; b = undefined; c = b * "
         "2; "
         "r = [a, b, c]",
         "ok"},
        {"top-level return", "r = 1; let i = 0; while (true) { i++; if (i > 3) return; } r = 2",
         "ok"},
        {"top-level this", "r = 1; r = this", "error: unknown this"},
        {"top-level redeclaration",
         "let a = 1; let a = a + 1; var a = a * 3; const b = a; r = [a, b]", "ok"},
        {"inline handler",
         "let n = 0; document.getElementById('a').setAttribute('onclick', 'n = n + 1; let k = "
         "event; "
         "r = [this, k, n * 2]');",
         "ok"},
        // A callee that rebinds the name it was called by, or adds globals while it runs.
        {"callee rebinds its global name",
         "function f(a) { f = a; return a + 1; } let x = 2; r = [f(x), f]", "ok"},
        {"callee rebinds its local name",
         "function o() { let g = (a, b) => { g = a * b; return a + b; }; let p = 3; let q = g(p, "
         "4); "
         "return [q, g]; } r = o()",
         "ok"},
        {"callee adds globals while it runs",
         "function f(a) { " + new_globals(40) + " return a; } let v = 1; r = f(v); r = f(v + 1)",
         "ok"},
        {"async callee adds globals",
         "async function f(a) { " + new_globals(40) + " await a; h1 = 1; } let v = 1; f(v); f(v)",
         "ok"},
        // Hostile shapes.
        {"more than 64 locals", wide_function(70) + "r = wide(1) + wide(2);", "ok"},
        {"64 slots", wide_function(62) + "r = wide(1) + wide(2);", "ok"},
        {"65 slots", wide_function(63) + "r = wide(1) + wide(2);", "ok"},
        {"body over 4096 nodes",
         "function big() { let s = 0; " + increments(1030) + " return s; } r = big() + big()",
         "ok"},
        {"body just under 4096 nodes",
         "function big() { let s = 0; " + increments(1015) + " return s; } r = big()", "ok"},
        {"prepared nodes run out",
         "function big() { let s = 0; " + increments(980) +
             " return s; } r = big(); function small(a) { return a + 1; } r = small(r)",
         "ok", 18, 40},
        {"prepared and unprepared bodies call each other",
         wide_function(70) +
             "function outer(k) { let s = 0; let i = 0; while (i < k) { s = s + wide(i); i++; } "
             "return s; } r = outer(3);",
         ""},
        {"deep body at the limit", deep_body(3, 31) + "r = 0; r = deep(3);", "ok"},
        {"body one level deeper", deep_body(4, 31) + "r = 0; r = deep(3);", "error: call depth"},
        {"body deeper than the limit", deep_body(20, 31) + "r = 0; r = deep(3);",
         "error: call depth"},
        {"deep body from a click",
         deep_body(5, 31) +
             "document.getElementById('a').addEventListener('click', deep); "
             "document.getElementById('a').addEventListener('click', e => { r = deep(2); });",
         "ok"},
        {"deep body called deep",
         deep_body(2, 28) + "function at(k) { return k == 0 ? deep(1) : at(k - 1); } r = [at(0), "
                            "at(1)]; r2 = at(2);",
         "error: call depth"},
        {"nested closures deep",
         "function a(x) { return function (y) { return function (z) { return (w => x + y + z + "
         "w)(4); }; }; } r = a(1)(2)(3)",
         "ok"},
        {"statements deep in a loop",
         "function f() { let i = 0; while (i < 3) { { { { if (i > 0) { { while (false) {} } } } } "
         "} i = i + 1; } return i; } r = f()",
         "ok"},
    };
    return table;
}

TEST(Prepared, BehavesLikeTheTreeWalkerAtEveryBudget) {
    for (const DiffCase& c : cases()) {
        // The trace adds the case's name to any failure raised inside compare, including one from
        // a helper whose own message lacks it.
        SCOPED_TRACE(c.name);
        // A difference ends the sweep it was found in but not this loop, so one run of the test
        // reports all the cases that disagree.
        compare(c);
    }
}

}  // namespace
}  // namespace tavnor::js::testing
