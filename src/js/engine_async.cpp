// Async function calls: the body runs as a Task, one statement at a time from its
// stack, until it finishes, fails or suspends at an `await`; a Resume job continues
// it with the statement rebuilt around the settled value. Every failure inside the
// call rejects its promise; none reaches the caller.
#include <utility>

#include "js/convert.h"
#include "js/engine.h"

namespace tavnor::js {

namespace {

constexpr std::size_t bytes_per_statement = 16;  // charged per suspension
constexpr std::size_t bytes_per_frame = 128;
constexpr std::size_t bytes_per_suspension = 128;

}  // namespace

// Creates the promise, then runs the body at once on the caller's stack, so everything up to the
// first await happens before the promise is returned. Only a failure to create the promise comes
// back as an error.
Outcome<Value> Engine::start_async(dom::Document& document, const ExprPtr& body, std::size_t scope,
                                   std::size_t depth) {
    auto created = promise();
    if (!created) return std::unexpected(std::move(created.error()));
    auto task =
        std::make_shared<Task>(Task{.statements = {body}, .promise = *created, .scope = scope});
    proceed(document, task, depth);
    return Value::Promise{*created};
}

// The back of the stack is the next statement. Blocks, branches and loops are unfolded onto it
// instead of being evaluated whole, so that an await inside them can suspend with the rest still
// stacked.
void Engine::proceed(dom::Document& document, const std::shared_ptr<Task>& task,
                     std::size_t depth) {
    std::vector<ExprPtr>& stack = task->statements;
    auto fail = [&](std::string_view message) { reject(task->promise, message); };
    for (;;) {
        if (stack.empty()) {
            settle(task->promise, Settled{false, Value{}}, false);
            return;
        }
        ExprPtr statement = std::move(stack.back());
        stack.pop_back();
        // Blocks are unfolded here without going through eval(), so each statement pays a step of
        // its own.
        if (!charge(1)) return fail("execution limit");

        if (const auto* block = statement->get_if<Expr::Block>()) {
            if (block->statements.size() + stack.size() > max_task_statements)
                return fail("async continuation limit");
            // Pushed in reverse so that the first statement ends up at the back: a, b, c go in as
            // c, b, a.
            stack.insert(stack.end(), block->statements.rbegin(), block->statements.rend());
            continue;
        }
        if (const auto* branch = statement->get_if<Expr::If>()) {
            if (auto found = locate(branch->condition)) {
                // resume() plugs the frames in order, so the If frame goes last to wrap the
                // finished condition.
                found->frames.push_back(Frame{Frame::If{branch->then, branch->otherwise}});
                return suspend(document, task, found->operand, std::move(found->frames), depth);
            }
            auto condition = eval(document, branch->condition, task->scope, depth);
            if (!condition) return fail(condition.error());
            stack.push_back(truth(*condition) ? branch->then : branch->otherwise);
            continue;
        }
        if (const auto* loop = statement->get_if<Expr::While>()) {
            if (auto found = locate(loop->condition)) {
                // Resumed as `if (value) { body; loop }`.
                ExprPtr again = make_node(Expr::Block{{loop->body, statement}});
                // A While holding the settled value would test that same value every round. The If
                // tests it once, and the block then reaches the untouched loop, which awaits
                // afresh.
                found->frames.push_back(Frame{Frame::If{std::move(again), nil()}});
                return suspend(document, task, found->operand, std::move(found->frames), depth);
            }
            auto condition = eval(document, loop->condition, task->scope, depth);
            if (!condition) return fail(condition.error());
            if (truth(*condition)) {
                // The loop goes below its body, so the condition is tested again once the body is
                // done.
                stack.push_back(statement);
                stack.push_back(loop->body);
            }
            continue;
        }
        if (const auto* infix = statement->get_if<Expr::Infix>(); infix && infix->op == "=") {
            if (const auto* member = infix->left->get_if<Expr::Member>()) {
                if (auto found = locate(infix->right)) {
                    // The object is evaluated before the right side, as it would be unsuspended.
                    auto object = eval(document, member->object, task->scope, depth);
                    if (!object) return fail(object.error());
                    // The object becomes a literal, so resuming does not evaluate it twice: `f().x
                    // = await p` calls f once, before the wait.
                    ExprPtr target =
                        make_node(Expr::Member{make_literal(std::move(*object)), member->name});
                    found->frames.push_back(Frame{Frame::Assign{std::move(target)}});
                    return suspend(document, task, found->operand, std::move(found->frames), depth);
                }
            }
        }
        if (auto found = locate(statement))
            return suspend(document, task, found->operand, std::move(found->frames), depth);

        // `returned` belongs to the engine, and this call may run in the middle of another one.
        // The outer value is set aside so that it cannot stop this statement early, and is put
        // back before errors are checked.
        std::optional<Value> outer = std::exchange(returned, std::nullopt);
        auto result = eval(document, statement, task->scope, depth);
        std::optional<Value> value = std::exchange(returned, std::move(outer));
        if (!result) return fail(result.error());
        if (value) {
            settle(task->promise, Settled{false, std::move(*value)}, false);
            return;
        }
    }
}

void Engine::suspend(dom::Document& document, const std::shared_ptr<Task>& task,
                     const ExprPtr& awaited, std::vector<Frame> frames, std::size_t depth) {
    // With 3 statements left and 2 frames this is 16 * 3 + 128 * 2 + 128 = 432 bytes, charged
    // before the operand runs.
    const std::size_t bytes = bytes_per_statement * task->statements.size() +
                              bytes_per_frame * frames.size() + bytes_per_suspension;
    if (!allocate(bytes)) return reject(task->promise, "memory limit");
    auto value = eval(document, awaited, task->scope, depth);
    if (!value) return reject(task->promise, value.error());
    Reaction resume{Reaction::Resume{task, std::move(frames)}};
    if (const Value::Promise* waited = value->get_if<Value::Promise>()) {
        subscribe(waited->index, std::move(resume));
    } else {
        // A plain value is queued as already fulfilled, so awaiting it still does not continue the
        // body synchronously.
        async_state.jobs.push_back(Job{std::move(resume), Settled{false, std::move(*value)}});
    }
}

void Engine::resume(dom::Document& document, Reaction::Resume resume, Settled result) {
    // A rejected await ends the call with the same reason; the statements left on the stack do not
    // run.
    if (result.rejected) {
        settle(resume.task->promise, std::move(result), false);
        return;
    }
    ExprPtr statement = make_literal(std::move(result.value));
    for (const Frame& frame : resume.frames) statement = Frame::plug(frame, std::move(statement));
    resume.task->statements.push_back(std::move(statement));
    // The rebuilt statement is on top, so it runs before the rest. Depth restarts at 0 because the
    // suspended call's depth is not kept.
    proceed(document, resume.task, 0);
}

}  // namespace tavnor::js
