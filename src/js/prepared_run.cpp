// Running prepared nodes. Each function is the tree walker's case for its node kind
// (engine_eval.cpp), step for step, with names read through their slots or where they
// were last found. The nodes on numbers that take several steps at once are in
// prepared_numbers.cpp.
#include "js/prepared_run.h"

#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "base/compiler.h"
#include "js/convert.h"
#include "js/engine.h"
#include "js/prepared.h"

namespace tavnor::js::prepared {

namespace {

// Returning false itself lets a caller write `return fail(...)`. It is kept out of line so that
// the rare failure adds little code to the functions `step` is inlined into.
TAVNOR_NOINLINE bool fail(Frame& frame, const char* message) {
    frame.failure = message;
    return false;
}

TAVNOR_ALWAYS_INLINE inline bool step(Frame& frame) {
    // Tested before the count goes down, so it cannot drop below zero: with 1 step left this step
    // succeeds and leaves 0, and the next one fails.
    if (frame.engine.steps == 0) [[unlikely]]
        return fail(frame, "execution limit");
    --frame.engine.steps;
    return true;
}

// The value of a finished Outcome into `out`, or its message into the frame.
bool take(Frame& frame, Outcome<Value>&& result, Value& out) {
    // On failure only the frame's message is set; `out` keeps what it held, so a caller must not
    // read it after false.
    if (!result) [[unlikely]] {
        frame.failure = std::move(result.error());
        return false;
    }
    out = std::move(*result);
    return true;
}

// The same for an operation that gives no value, such as a write or an allocation charge.
bool take(Frame& frame, Outcome<void>&& result) {
    if (!result) [[unlikely]] {
        frame.failure = std::move(result.error());
        return false;
    }
    return true;
}

// Numbers take the short way through `set_number`, and every other kind goes through Value's own
// assignment.
TAVNOR_ALWAYS_INLINE inline void copy_value(Value& target, const Value& value) {
    const auto* number = value.get_if<Value::Number>();
    if (number != nullptr) {
        target.set_number(number->value);
    } else {
        target = value;
    }
}

// An operator on two numbers, as binary() computes it; false for the operators
// that need more than numbers (&&, || and the unknown ones).
TAVNOR_ALWAYS_INLINE inline bool on_numbers(Op op, double l, double r, Value& out) {
    // `out` is written only when the result is true. Division and remainder have no special case
    // for zero: 1 / 0 gives infinity and 5 % 0 gives NaN. `fmod` keeps the sign of the left side,
    // so -7 % 3 is -1.
    switch (op) {
        case Op::Add:
            out.set_number(l + r);
            return true;
        case Op::Sub:
            out.set_number(l - r);
            return true;
        case Op::Mul:
            out.set_number(l * r);
            return true;
        case Op::Div:
            out.set_number(l / r);
            return true;
        case Op::Rem:
            out.set_number(std::fmod(l, r));
            return true;
        case Op::Less:
            out.set_bool(l < r);
            return true;
        case Op::Greater:
            out.set_bool(l > r);
            return true;
        case Op::LessEqual:
            out.set_bool(l <= r);
            return true;
        case Op::GreaterEqual:
            out.set_bool(l >= r);
            return true;
        case Op::Equal:
            out.set_bool(l == r);
            return true;
        case Op::NotEqual:
            out.set_bool(l != r);
            return true;
        default:
            return false;
    }
}

bool combine(Frame& frame, Op op, const Value& left, const Value& right, Value& out) {
    const auto* l = left.get_if<Value::Number>();
    const auto* r = right.get_if<Value::Number>();
    // Two numbers are finished here without a call into the engine. A mixed pair, or an operator
    // `on_numbers` turns down, goes on to `binary`, whose failure becomes the frame's.
    if (l != nullptr && r != nullptr && on_numbers(op, l->value, r->value, out)) return true;
    return take(frame, binary(frame.engine, op, left, right), out);
}

// A name's binding as the tree walker finds it, from the call scope outwards.
bool look_up(const Node& node, Frame& frame, Value& out) {
    // The search starts at `frame.names`, so a local whose slot is not bound yet is found in the
    // scopes outside the call. Import bindings and names found nowhere are left to the engine's
    // `ident`, which gives the value or the failure message.
    if (const Value* value = find_name(node, frame);
        value != nullptr && !value->is<Value::ImportBinding>()) {
        out = *value;
        return true;
    }
    return take(frame, frame.engine.ident(*node.name, node.hash, frame.names), out);
}

// Where a name's value is kept, for a name that is bound to anything but an import;
// null otherwise.
const Value* binding_in_place(const Node& name, Frame& frame) {
    // The pointer leads into the live binding, so the caller may hold it only while nothing can
    // move or rebind that name. Null also covers a local not bound yet, which the caller then
    // resolves with `look_up`.
    const Value* value;
    if (name.leaf == Leaf::Local) {
        if ((*frame.bound >> name.slot & 1) == 0) return nullptr;
        value = &frame.slots[name.slot];
    } else {
        value = find_name(name, frame);
        if (value == nullptr) return nullptr;
    }
    return value->is<Value::ImportBinding>() ? nullptr : value;
}

// Stores into a name found by its text: where lookup finds it, else the outermost scope.
bool store_name(const Node& node, Frame& frame, const Value& value) {
    Value* bound = find_name(node, frame);
    if (bound == nullptr) {
        // `binding` moves `found` along the chain as it searches, hence the copy: `frame.names`
        // itself has to stay as it is for the rest of the call.
        std::size_t found = frame.names;
        frame.engine.binding(found, *node.name, node.hash);  // the last scope of the chain
        frame.engine.scopes[found].vars.set(*node.name, node.hash, value);
    } else if (bound->is<Value::ImportBinding>()) {
        return fail(frame, "cannot assign to import");
    } else {
        *bound = value;
    }
    return true;
}

bool store_local(const Node& node, Frame& frame, const Value& value) {
    // A clear bit means the declaration has not run yet in this call, so the store goes to an
    // outer binding: in `x = 1; let x = 2;` the first statement does not touch the slot. The mask
    // has 64 bits, so a slot number must be below 64.
    if ((*frame.bound >> node.slot & 1) == 0) return store_name(node, frame, value);
    Value& slot = frame.slots[node.slot];
    if (slot.is<Value::ImportBinding>()) return fail(frame, "cannot assign to import");
    copy_value(slot, value);
    return true;
}

// The right side of an assignment, combined with the current value for += and -=.
bool assigned_value(const Node& node, Frame& frame, const Value* current, Value& out) {
    // A null `current` marks a plain assignment, whose right side is evaluated straight into
    // `out`.
    if (current == nullptr) return node.b->run(*node.b, frame, out);
    Value right;
    if (!node.b->run(*node.b, frame, right)) return false;
    // Any operator but AddAssign is taken as a subtraction, so only += and -= may come this far.
    // With a current value of 10, `x -= 3` combines 10 and 3 with Sub and stores 7.
    return combine(frame, node.op == Op::AddAssign ? Op::Add : Op::Sub, *current, right, out);
}

// Evaluates a call's arguments left to right, then hands them to `apply`.
template <class Apply>
bool with_arguments(const Node& node, Frame& frame, Apply&& apply) {
    const std::size_t count = node.count;
    constexpr std::size_t inline_arguments = 4;
    // The first argument that fails ends the evaluation: later ones are not run, and `apply` is
    // not called.
    if (count > inline_arguments) {
        std::vector<Value> many(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!node.list[i]->run(*node.list[i], frame, many[i])) return false;
        }
        return apply(std::span<const Value>(many));
    }
    // Most calls pass a few arguments: those are made on the stack, one by one.
    alignas(Value) std::byte buffer[inline_arguments * sizeof(Value)];
    Value* arguments = reinterpret_cast<Value*>(buffer);
    std::size_t made = 0;
    bool done = true;
    while (made < count) {
        Value* argument = new (arguments + made) Value();
        // Counted before the argument is evaluated, because the Value already exists and must be
        // destroyed even when its evaluation fails. If the second of three arguments fails, `made`
        // is 2 and exactly two are destroyed.
        ++made;
        if (!node.list[made - 1]->run(*node.list[made - 1], frame, *argument)) {
            done = false;
            break;
        }
    }
    if (done) done = apply(std::span<const Value>(arguments, count));
    // The buffer is raw bytes, so nothing destroys these values by itself. It has to wait until
    // `apply` has returned, since the span it was given points at them.
    std::destroy_n(arguments, made);
    return done;
}

// Calls the callee of a call node, through the node's cache when it is a function
// with a prepared body.
bool call_callee(const Node& node, Frame& frame, const Value& callee, Value& out) {
    // The callee runs one level below the call node: with the body at depth 5 and this node at
    // level 2, that is 8.
    const std::size_t inner = frame.depth + node.level + 1;
    const Value::Function* function = callee.get_if<Value::Function>();
    if (function != nullptr && frame.engine.prepare_calls) {
        // Functions are compared by their syntax node, so closures made from the same source text
        // share one cache entry. A null body is remembered too, which spares asking the engine
        // again for a function that cannot be prepared.
        if (function->node.get() != node.callee_function) {
            node.callee_body = frame.engine.prepared_body(function->node);
            node.callee_function = function->node.get();
        }
        if (node.callee_body != nullptr) {
            return with_arguments(node, frame, [&](std::span<const Value> arguments) {
                return frame.engine.call_prepared(frame.document, *node.callee_body, *function,
                                                  arguments, frame.document.root(), inner, out,
                                                  frame.failure);
            });
        }
    }
    // Reached for callees that are not functions as well; what calling such a value means is left
    // to the engine. Only one of the two `with_arguments` calls runs, so arguments are never
    // evaluated twice.
    return with_arguments(node, frame, [&](std::span<const Value> arguments) {
        return take(
            frame,
            frame.engine.call(frame.document, callee, arguments, frame.document.root(), inner),
            out);
    });
}

}  // namespace

Value* find_name(const Node& name, Frame& frame) {
    const std::uint64_t now = binding_changes.load(std::memory_order_relaxed);
    // The scope is compared as well as the count, because closures of one body share its nodes but
    // may look outwards from different scopes. A failed search leaves `found` null, which never
    // counts as a hit, so an unbound name is searched for each time.
    if (name.found != nullptr && name.found_at == now && name.found_from == frame.names)
        return name.found;
    // A copy, since `binding` changes the scope it is given; the cache must record where the
    // search began, not where it ended.
    std::size_t scope = frame.names;
    Value* value = frame.engine.binding(scope, *name.name, name.hash);
    name.found = value;
    name.found_from = frame.names;
    name.found_at = now;
    return value;
}

// `run_if` and its like recognise a literal by this function's address, so a change to the steps
// taken here must be made there too.
bool run_literal(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    out = *node.value;
    return true;
}

bool run_local(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    // `>>` binds tighter than `&`, so this picks out the slot's own bit. A slot whose bit is clear
    // holds nothing the body may read.
    if ((*frame.bound >> node.slot & 1) != 0) {
        const Value& value = frame.slots[node.slot];
        if (!value.is<Value::ImportBinding>()) {
            copy_value(out, value);
            return true;
        }
    }
    return look_up(node, frame, out);
}

bool run_name(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    return look_up(node, frame, out);
}

bool run_infix(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    Value left;
    if (!node.a->run(*node.a, frame, left)) return false;
    // The right side runs only when the left does not decide. For `false || 5`, truth is false and
    // the operator is Or, so they differ and 5 is the result; for `false && f()` both are false,
    // so the left is kept and `f` is not called. The result is the operand itself, not a boolean
    // made from it.
    if (node.op == Op::And || node.op == Op::Or) {
        if (truth(left) == (node.op == Op::Or)) {
            out = std::move(left);
            return true;
        }
        return node.b->run(*node.b, frame, out);
    }
    Value right;
    if (!node.b->run(*node.b, frame, right)) return false;
    return combine(frame, node.op, left, right, out);
}

namespace {

// An assignment to a name: its step, then the value to store (for += and -= the name's
// current value combined with the right side).
bool name_assignment(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    if (node.op == Op::Assign) return node.b->run(*node.b, frame, out);
    // Read before the right side runs, so a change made there is not seen: with x at 1, `x += f()`
    // stores 3 when `f` sets x to 10 and returns 2. Reading through the child also takes that
    // name's own step.
    Value current;
    if (!node.a->run(*node.a, frame, current)) return false;
    return assigned_value(node, frame, &current, out);
}

}  // namespace

bool run_assign_local(const Node& node, Frame& frame, Value& out) {
    // The store happens only after the right side has succeeded, so a failure there leaves the
    // variable alone. `out` keeps the stored value, which is what the assignment gives as an
    // expression.
    return name_assignment(node, frame, out) && store_local(node, frame, out);
}

bool run_assign_name(const Node& node, Frame& frame, Value& out) {
    return name_assignment(node, frame, out) && store_name(node, frame, out);
}

bool run_assign_member(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    // The object is evaluated once, before the right side, and serves both the read and the write.
    // For `o.n += 2` with `n` at 5, the order is: evaluate `o`, read 5, evaluate 2, write 7.
    Value object;
    if (!node.a->run(*node.a, frame, object)) return false;
    if (node.op == Op::Assign) {
        if (!assigned_value(node, frame, nullptr, out)) return false;
    } else {
        Value current;
        if (!take(frame, frame.engine.read(frame.document, object, *node.name), current))
            return false;
        if (!assigned_value(node, frame, &current, out)) return false;
    }
    return take(frame, frame.engine.write(frame.document, object, *node.name, out));
}

// For a target that is neither a name nor a member: it fails after its own step, with neither side
// evaluated.
bool run_assign_other(const Node&, Frame& frame, Value&) {
    if (!step(frame)) return false;
    return fail(frame, "assignment");
}

bool run_unary(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    Value operand;
    if (!node.a->run(*node.a, frame, operand)) return false;
    // The operand has been evaluated by now whatever the operator. Any character other than `!`
    // and `-` converts it to a number and changes nothing else.
    switch (node.slot) {
        case '!':
            out = Value::boolean(!truth(operand));
            return true;
        case '-':
            out = Value::number(-number(operand));
            return true;
        default:
            out = Value::number(number(operand));
            return true;
    }
}

bool run_function(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    // The function holds its scope as an index, not a copy, so it sees later changes to the call's
    // variables. That is why the scope of a body that makes functions cannot be given back when
    // the call returns.
    out = Value::Function{.scope = frame.scope,
                          .referrer = frame.engine.scopes[frame.scope].referrer,
                          .node = *node.source};
    return true;
}

bool run_member(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    Value object;
    if (!node.a->run(*node.a, frame, object)) return false;
    return take(frame, frame.engine.read(frame.document, object, *node.name), out);
}

bool run_call(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    const Node& callee = *node.a;
    // Both ways charge the same: one step for the call and one for the callee, before any argument
    // runs. A callee that cannot be resolved fails before its arguments are evaluated.
    if (node.callee_in_place) {
        // The callee's own step, then its binding; the arguments cannot move it.
        if (!step(frame)) return false;
        if (const Value* bound = binding_in_place(callee, frame))
            return call_callee(node, frame, *bound, out);
        Value resolved;
        if (!look_up(callee, frame, resolved)) return false;
        return call_callee(node, frame, resolved, out);
    }
    // A copy, because an argument may rebind the name: `f(f = g)` still calls the old `f`.
    Value resolved;
    if (!callee.run(callee, frame, resolved)) return false;
    return call_callee(node, frame, resolved, out);
}

bool run_call_method(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    // The object is held here while the arguments run, and the engine looks the method up on it
    // only afterwards, so an argument that replaces the method affects this very call.
    Value object;
    if (!node.a->run(*node.a, frame, object)) return false;
    const std::size_t inner = frame.depth + node.level + 1;
    return with_arguments(node, frame, [&](std::span<const Value> arguments) {
        return take(frame,
                    frame.engine.method(frame.document, object, *node.name, arguments, inner), out);
    });
}

bool run_return(const Node& node, Frame& frame, Value&) {
    if (!step(frame)) return false;
    // Evaluated in place: `returned` is read only once `returning` is set.
    if (!node.a->run(*node.a, frame, frame.returned)) return false;
    // Set only once the value is complete. The node still returns true: false is kept for
    // failures, and enclosing blocks and loops notice a return by this flag.
    frame.returning = true;
    return true;
}

bool run_if(const Node& node, Frame& frame, Value& out) {
    if (!step(frame)) return false;
    Value condition;
    if (!node.a->run(*node.a, frame, condition)) return false;
    // Both branches must exist, since the chosen one is dereferenced without a check.
    const Node& branch = test(condition) ? *node.b : *node.c;
    // An `if` without `else` has an undefined literal there: taken without a call.
    if (branch.run == run_literal) {
        if (!step(frame)) return false;
        out = *branch.value;
        return true;
    }
    return branch.run(branch, frame, out);
}

namespace {

// A block's statements in order, stopping early when one returns.
TAVNOR_ALWAYS_INLINE inline bool statements(const Node& block, Frame& frame, Value& scratch) {
    for (std::size_t i = 0; i < block.count; ++i) {
        const Node& statement = *block.list[i];
        if (!statement.run(statement, frame, scratch)) return false;
        // Checked after each statement, so nothing behind a `return` runs or is charged. An empty
        // block simply succeeds.
        if (frame.returning) break;
    }
    return true;
}

}  // namespace

bool run_while(const Node& node, Frame& frame, Value&) {
    if (!step(frame)) return false;
    const Node& condition = *node.a;
    const Node& body = *node.b;
    // A braced body is run here, its step taken as its own run would.
    const bool block = body.run == run_block;
    Value scratch;
    for (;;) {
        // The condition takes at least one step on every round, so even a loop with an empty body
        // ends with "execution limit" at last.
        if (!condition.run(condition, frame, scratch)) return false;
        if (!test(scratch)) break;
        if (block) {
            if (!step(frame) || !statements(body, frame, scratch)) return false;
        } else if (!body.run(body, frame, scratch)) {
            return false;
        }
        // Leaves before the condition is evaluated again, so a `return` in the body costs no
        // further steps and causes no further effects.
        if (frame.returning) break;
    }
    return true;
}

bool run_block(const Node& node, Frame& frame, Value&) {
    if (!step(frame)) return false;
    Value scratch;
    return statements(node, frame, scratch);
}

bool run_let(const Node& node, Frame& frame, Value&) {
    if (!step(frame)) return false;
    if ((*frame.bound >> node.slot & 1) != 0 && frame.slots[node.slot].is<Value::ImportBinding>())
        return fail(frame, "cannot shadow import in module scope");
    // The initialiser runs while the slot is still as it was, so on its first run `let x = x`
    // reads an outer `x`.
    Value value;
    if (!node.a->run(*node.a, frame, value)) return false;
    // Charged after the initialiser and before the slot changes, so a refused charge leaves the
    // variable unbound. A five-letter name asks for 5 + 64 = 69.
    if (!take(frame, frame.engine.allocate(node.name->size() + 64))) return false;
    frame.slots[node.slot] = std::move(value);
    // Only a first binding can change what a name resolves to, so only then are the cached lookups
    // in `find_name` made stale. A `let` run again in a loop overwrites the same slot, and
    // pointers to it stay good.
    if ((*frame.bound >> node.slot & 1) == 0) note_binding_change();
    *frame.bound |= std::uint64_t{1} << node.slot;
    return true;
}

bool run_let_name(const Node& node, Frame& frame, Value&) {
    if (!step(frame)) return false;
    // The form for a declaration without a slot, kept in the scope's table by its text. The
    // pointer found here is used for this check alone and not held across the initialiser.
    if (const Value* bound = frame.engine.scopes[frame.scope].vars.find(*node.name, node.hash);
        bound != nullptr && bound->is<Value::ImportBinding>())
        return fail(frame, "cannot shadow import in module scope");
    Value value;
    if (!node.a->run(*node.a, frame, value)) return false;
    if (!take(frame, frame.engine.allocate(node.name->size() + 64))) return false;
    // The scope is found again: the initialiser may have appended scopes.
    frame.engine.scopes[frame.scope].vars.set(*node.name, node.hash, std::move(value));
    return true;
}

// The tree walker gets the call scope itself, not `frame.names`, so it sees the call's own
// variables; a body with such a node therefore needs a real scope entry. The true depth is passed
// on so that its depth check counts from the right place.
bool run_tree(const Node& node, Frame& frame, Value& out) {
    return take(
        frame,
        frame.engine.eval(frame.document, *node.source, frame.scope, frame.depth + node.level),
        out);
}

}  // namespace tavnor::js::prepared
