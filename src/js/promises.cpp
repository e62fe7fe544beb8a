// The promise table and the job queue: creating, adopting and settling promises,
// and running queued reactions until the queue is empty or the budget is spent.
#include <utility>

#include "js/engine.h"

namespace tavnor::js {

// Promises live in a table and are named by index; reactions wait on pending ones and become jobs
// once those settle. subscribe and settle put work on the queue without running any script, and
// run_jobs takes jobs from the front for run_job, which often settles a further promise and so
// queues more. A promise resolved with another promise stays pending, marked by follows, until a
// job settles it with force set. Indexes stay valid when the table grows, but references to a
// State do not.
Value reason(std::string_view text) {
    if (text.size() > max_reason) {
        std::size_t cut = max_reason;
        // Back up over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut);
    }
    return Value::string(std::string(text));
}

Outcome<std::uint32_t> Engine::promise() {
    auto& states = async_state.states;
    if (states.size() >= max_promises) return std::unexpected(Message("promise limit"));
    if (auto charged = allocate(promise_bytes); !charged)
        return std::unexpected(std::move(charged.error()));
    states.emplace_back();
    return static_cast<std::uint32_t>(states.size() - 1);
}

namespace {

// The state must already be settled: std::get throws on a pending one.
Settled settled_result(const State& state) {
    if (const auto* fulfilled = std::get_if<State::Fulfilled>(&state.data))
        return {false, fulfilled->value};
    return {true, std::get<State::Rejected>(state.data).reason};
}

}  // namespace

// A reaction to a settled promise is queued at once rather than run, so handlers run from the
// queue in both cases.
void Engine::subscribe(std::uint32_t promise, Reaction reaction) {
    State& state = async_state.states[promise];
    if (auto* pending = std::get_if<State::Pending>(&state.data)) {
        pending->reactions.push_back(std::move(reaction));
        return;
    }
    async_state.jobs.push_back(Job{std::move(reaction), settled_result(state)});
}

// Makes adopter wait for source, or returns false with nothing changed if that would close a
// cycle. If 0 already follows 1, then follow(0, 1) steps from 0 to 1, meets the adopter and
// refuses.
bool Engine::follow(std::uint32_t source, std::uint32_t adopter, Reaction reaction) {
    auto& states = async_state.states;
    if (source == adopter) return false;
    // follows links never form a cycle (this check keeps it so), so the walk ends;
    // the count bounds it all the same.
    std::uint32_t at = source;
    for (std::size_t walked = 0; walked < states.size(); ++walked) {
        const auto* pending = std::get_if<State::Pending>(&states[at].data);
        if (pending == nullptr || !pending->follows) break;
        at = *pending->follows;
        if (at == adopter) return false;
    }
    // From here on, settle ignores unforced calls for the adopter, so a later resolve or reject
    // cannot overtake the adopted promise.
    if (auto* pending = std::get_if<State::Pending>(&states[adopter].data))
        pending->follows = source;
    subscribe(source, std::move(reaction));
    return true;
}

// Without force, a promise that is settled or follows another is left alone, so the first
// resolution wins. Force gets past the follows mark but not past a settled state.
void Engine::settle(std::uint32_t promise, Settled result, bool force) {
    auto& states = async_state.states;
    auto* pending = std::get_if<State::Pending>(&states[promise].data);
    if (pending == nullptr || (!force && pending->follows)) return;
    if (!result.rejected) {
        if (const Value::Promise* adopted = result.value.get_if<Value::Promise>()) {
            // On success the promise stays pending and the Forward job settles it later. So a
            // fulfilled state does not hold a promise as its value, while a rejection reason may
            // be one.
            if (follow(adopted->index, promise, Reaction{Reaction::Forward{promise}})) return;
            result = Settled{true, reason("Promise resolution cycle")};
        }
    }
    // Taken out first, because assigning the new state destroys the Pending that owns the
    // reactions.
    std::vector<Reaction> reactions = std::move(pending->reactions);
    if (result.rejected) {
        states[promise].data = State::Rejected{result.value};
    } else {
        states[promise].data = State::Fulfilled{result.value};
    }
    for (Reaction& reaction : reactions)
        async_state.jobs.push_back(Job{std::move(reaction), result});
}

// Returns the number of jobs run, including those queued by other jobs along the way.
Outcome<std::size_t> Engine::run_jobs(dom::Document& document) {
    start(document);
    std::size_t count = 0;
    while (!async_state.jobs.empty()) {
        // Charging for each job ends a chain of jobs that keeps queuing more. The jobs left are
        // then dropped, and promises waiting on them stay pending.
        if (!charge(1)) {
            async_state.jobs.clear();
            return std::unexpected(Message("microtask execution limit"));
        }
        Job job = std::move(async_state.jobs.front());
        async_state.jobs.pop_front();
        ++count;
        run_job(document, job);
    }
    return count;
}

void Engine::run_job(dom::Document& document, Job& job) {
    // A handler's outcome as a result: its error message becomes a rejection reason.
    auto invoke = [&](const Value& handler, std::span<const Value> arguments) -> Outcome<Value> {
        return call(document, handler, arguments, document.root(), 0);
    };
    Settled& result = job.result;
    // The case numbers are the positions of the alternatives in Reaction::Data, so the two must be
    // changed together.
    switch (job.reaction.data.index()) {
        case 0: {  // Then
            auto& then = std::get<Reaction::Then>(job.reaction.data);
            const std::optional<Value>& handler =
                result.rejected ? then.on_rejected : then.on_fulfilled;
            // With no handler for this outcome, the result passes to the derived promise
            // unchanged, which is how a rejection travels down a chain to a later catch.
            if (!handler) {
                settle(then.derived, std::move(result), false);
                return;
            }
            auto value = invoke(*handler, std::span<const Value>(&result.value, 1));
            if (!value) {
                reject(then.derived, value.error());
                return;
            }
            settle(then.derived, Settled{false, std::move(*value)}, false);
            return;
        }
        case 1: {  // Forward
            settle(std::get<Reaction::Forward>(job.reaction.data).target, std::move(result), true);
            return;
        }
        case 2: {  // Finally
            auto& finally = std::get<Reaction::Finally>(job.reaction.data);
            // The callback gets no arguments, and a plain value it returns is discarded in favour
            // of the original result. An error, or a returned promise that rejects, replaces that
            // result.
            auto value = invoke(finally.callback, {});
            if (!value) {
                reject(finally.derived, value.error());
                return;
            }
            if (const Value::Promise* waited = value->get_if<Value::Promise>()) {
                const std::uint32_t derived = finally.derived;
                if (!follow(waited->index, derived,
                            Reaction{Reaction::FinallyWait{std::move(result), derived}}))
                    reject(derived, "Promise resolution cycle");
                return;
            }
            settle(finally.derived, std::move(result), false);
            return;
        }
        case 3: {  // FinallyWait
            auto& wait = std::get<Reaction::FinallyWait>(job.reaction.data);
            // derived has followed the waited promise since the Finally job, so an unforced settle
            // would be ignored.
            settle(wait.derived, result.rejected ? std::move(result) : std::move(wait.saved), true);
            return;
        }
        case 4: {  // AllElement
            auto& element = std::get<Reaction::AllElement>(job.reaction.data);
            auto found = async_state.aggregates.find(element.aggregate);
            // The entry goes at the first rejection, so the jobs of the remaining elements end
            // here.
            if (found == async_state.aggregates.end()) return;
            if (result.rejected) {
                async_state.aggregates.erase(found);
                settle(element.aggregate, std::move(result), false);
                return;
            }
            AllResults& all = found->second;
            all.values[element.position] = std::move(result.value);
            if (--all.remaining > 0) return;
            Value array =
                Value::Array{std::make_shared<const std::vector<Value>>(std::move(all.values))};
            async_state.aggregates.erase(found);
            settle(element.aggregate, Settled{false, std::move(array)}, false);
            return;
        }
        case 5: {  // Resume
            resume(document, std::move(std::get<Reaction::Resume>(job.reaction.data)),
                   std::move(result));
            return;
        }
    }
}

}  // namespace tavnor::js
