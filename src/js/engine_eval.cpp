// The evaluator: one switch over the syntax node kinds. Every evaluation takes one
// step and one level of depth, so that every script ends and no input can recurse
// deeper than the depth limit.
#include <array>
#include <cmath>
#include <memory>
#include <span>

#include "js/convert.h"
#include "js/engine.h"
#include "js/operators.h"

namespace tavnor::js {

namespace {

// The node kinds that loops and calls rarely meet, kept out of eval() so that its
// frame stays small. Takes the node after eval() has spent its step.
[[gnu::noinline]] Outcome<Value> eval_other(Engine& engine, dom::Document& document,
                                            const ExprPtr& node, std::size_t scope,
                                            std::size_t inner) {
    switch (node->kind()) {
        case Expr::Kind::Array: {
            const auto& n = *std::get_if<Expr::Array>(&node->data);
            // Dividing the budget, rather than multiplying the count, keeps the size calculation
            // below from overflowing.
            if (n.elements.size() > engine.budgets.charge / 64) return fail("memory limit");
            // Charged before any element is evaluated: 3 elements cost 64 * 3 + 64 = 256 bytes,
            // and an empty array costs 64.
            if (auto charged = engine.allocate(64 * n.elements.size() + 64); !charged)
                return pass(std::move(charged));
            std::vector<Value> items;
            items.reserve(n.elements.size());
            for (const ExprPtr& element : n.elements) {
                auto value = engine.eval(document, element, scope, inner);
                if (!value) return value;
                items.push_back(std::move(*value));
            }
            return Value::Array{std::make_shared<const std::vector<Value>>(std::move(items))};
        }
        case Expr::Kind::Import: {
            const auto& n = *std::get_if<Expr::Import>(&node->data);
            auto specifier = engine.eval(document, n.specifier, scope, inner);
            if (!specifier) return specifier;
            // The referrer comes from the scope the import expression is evaluated in, not from
            // the specifier.
            return engine.dynamic_import(string(*specifier), engine.scopes[scope].referrer);
        }
        case Expr::Kind::Member: {
            const auto& n = *std::get_if<Expr::Member>(&node->data);
            auto object = engine.eval(document, n.object, scope, inner);
            if (!object) return object;
            return engine.read(document, *object, n.name);
        }
        case Expr::Kind::Index: {
            const auto& n = *std::get_if<Expr::Index>(&node->data);
            auto object = engine.eval(document, n.object, scope, inner);
            if (!object) return object;
            auto key = engine.eval(document, n.key, scope, inner);
            if (!key) return key;
            // A key that is already a string is passed on as it stands; other keys are converted
            // to text first.
            if (const Value::String* text = key->get_if<Value::String>())
                return engine.read(document, *object, *text->text);
            return engine.read(document, *object, string(*key));
        }
        case Expr::Kind::New: {
            const auto& n = *std::get_if<Expr::New>(&node->data);
            auto constructor = engine.eval(document, n.constructor, scope, inner);
            if (!constructor) return constructor;
            std::vector<Value> arguments;
            arguments.reserve(n.arguments.size());
            for (const ExprPtr& argument : n.arguments) {
                auto value = engine.eval(document, argument, scope, inner);
                if (!value) return value;
                arguments.push_back(std::move(*value));
            }
            // The constructor is evaluated before the arguments, and those from left to right; the
            // first failure ends the expression before anything is constructed.
            return engine.construct(document, *constructor, arguments, inner);
        }
        case Expr::Kind::Unary: {
            const auto& n = *std::get_if<Expr::Unary>(&node->data);
            auto operand = engine.eval(document, n.operand, scope, inner);
            if (!operand) return operand;
            if (n.op == "!") return Value::boolean(!truth(*operand));
            if (n.op == "-") return Value::number(-number(*operand));
            // Reached for every operator other than `!` and `-`: the result is the operand
            // converted to a number.
            return Value::number(number(*operand));
        }
        case Expr::Kind::Function: {
            // The body is not evaluated here. The value keeps the scope's index and the node, so a
            // later call can find both the variables and the code.
            return Value::Function{
                .scope = scope, .referrer = engine.scopes[scope].referrer, .node = node};
        }
        case Expr::Kind::Await: {
            // proceed() takes out the awaits that locate() finds before it calls eval(). One that
            // still arrives here is in a place where the body cannot be suspended.
            return fail("unsupported await expression position");
        }
        case Expr::Kind::Let: {
            const auto& n = *std::get_if<Expr::Let>(&node->data);
            const std::size_t hash = name_hash(n.name);
            // Tested before the initialiser runs, so a refused `let` has no side effects. Only
            // this scope's own variables are searched, and `bound` is not used after the test
            // because the initialiser may change the scope.
            if (const Value* bound = engine.scopes[scope].vars.find(n.name, hash);
                bound && bound->is<Value::ImportBinding>())
                return fail("cannot shadow import in module scope");
            auto value = engine.eval(document, n.initialiser, scope, inner);
            if (!value) return value;
            // A five-letter name costs 5 + 64 = 69 bytes. A refused charge leaves the variable
            // unset, though the initialiser has already run.
            if (auto charged = engine.allocate(n.name.size() + 64); !charged)
                return pass(std::move(charged));
            engine.scopes[scope].vars.set(n.name, hash, std::move(*value));
            return Value{};
        }
        default:
            break;
    }
    return fail("operator");  // not reached: eval() handles every other kind
}

}  // namespace

// Both limits are tested before the step is spent. A depth equal to the budget still runs: with a
// budget of 100, depth 100 is accepted and 101 fails. Testing for zero first keeps the step
// counter from going below it.
Outcome<Value> Engine::eval(dom::Document& document, const ExprPtr& node, std::size_t scope,
                            std::size_t depth) {
    if (depth > budgets.depth) return fail("call depth");
    if (steps == 0) return fail("execution limit");
    --steps;
    const std::size_t inner = depth + 1;

    switch (node->kind()) {
        case Expr::Kind::Literal: {
            const auto& n = *std::get_if<Expr::Literal>(&node->data);
            return n.value;
        }
        case Expr::Kind::Ident: {
            const auto& n = *std::get_if<Expr::Ident>(&node->data);
            return ident(n.name, name_hash(n.name), scope);
        }
        case Expr::Kind::Call: {
            const auto& n = *std::get_if<Expr::Call>(&node->data);
            // Calls and infix nodes receive `depth`, not `inner`, because they add the level
            // themselves; passing `inner` would count it twice.
            return eval_call(document, n, scope, depth);
        }
        case Expr::Kind::Infix: {
            const auto& n = *std::get_if<Expr::Infix>(&node->data);
            return eval_infix(document, n, scope, depth);
        }
        case Expr::Kind::Return: {
            const auto& n = *std::get_if<Expr::Return>(&node->data);
            auto value = eval(document, n.value, scope, inner);
            if (!value) return value;
            // The value travels in `returned`, not in the result, which is an empty Value.
            // Enclosing blocks and loops see the slot filled and stop, even when the returned
            // value is itself empty.
            returned = std::move(*value);
            return Value{};
        }
        case Expr::Kind::If: {
            const auto& n = *std::get_if<Expr::If>(&node->data);
            auto condition = eval(document, n.condition, scope, inner);
            if (!condition) return condition;
            return eval(document, test(*condition) ? n.then : n.otherwise, scope, inner);
        }
        case Expr::Kind::While: {
            const auto& n = *std::get_if<Expr::While>(&node->data);
            // The loop has no counter of its own. Each round evaluates the condition, which costs
            // at least one step, so an endless loop ends with "execution limit".
            for (;;) {
                auto condition = eval(document, n.condition, scope, inner);
                if (!condition) return condition;
                if (!test(*condition)) return Value{};
                auto body = eval(document, n.body, scope, inner);
                if (!body) return body;
                // Without this test a `return` in the body would be followed by another round.
                if (returned) return Value{};
            }
        }
        case Expr::Kind::Block: {
            const auto& n = *std::get_if<Expr::Block>(&node->data);
            for (const ExprPtr& statement : n.statements) {
                auto value = eval(document, statement, scope, inner);
                if (!value) return value;
                // Skips the statements after a `return`; the value stays in the slot for whoever
                // runs the function body.
                if (returned) break;
            }
            return Value{};
        }
        default:
            break;
    }
    // The step is already spent and `inner` already counted, so eval_other() repeats neither
    // check.
    return eval_other(*this, document, node, scope, inner);
}

// An import binding stores a scope index and a name rather than a value. It is followed on every
// read, so an importer sees the exporting scope's current value. The index is checked against the
// scope count before use, and a name not yet set there is an error, not an empty value.
Outcome<Value> Engine::ident(std::string_view name, std::size_t hash, std::size_t scope) {
    const Value* value = binding(scope, name, hash);
    if (value == nullptr) return std::unexpected("unknown " + std::string(name));
    if (const Value::ImportBinding* binding = value->get_if<Value::ImportBinding>()) {
        const Value* bound = binding->scope < scopes.size() && binding->name
                                 ? scopes[binding->scope].vars.find(*binding->name)
                                 : nullptr;
        if (bound == nullptr) return fail("uninitialized import");
        return *bound;
    }
    return *value;
}

// Evaluates the callee, or the object of a member callee, then the arguments from left to right,
// then makes the call. A failure at any point leaves the later parts unevaluated.
Outcome<Value> Engine::eval_call(dom::Document& document, const Expr::Call& node, std::size_t scope,
                                 std::size_t depth) {
    const std::size_t inner = depth + 1;
    // Most calls pass a few arguments: those stay on the stack.
    constexpr std::size_t inline_arguments = 4;
    std::array<Value, inline_arguments> few;
    std::vector<Value> many;
    const std::size_t count = node.arguments.size();
    if (count > inline_arguments) many.resize(count);
    // The span hides which store is in use: 3 arguments lie in `few`, 5 in `many`. Its length is
    // the real count, so unused slots of `few` are not passed on.
    const std::span<Value> arguments(count > inline_arguments ? many.data() : few.data(), count);
    auto evaluate_arguments = [&]() -> Outcome<void> {
        for (std::size_t i = 0; i < count; ++i) {
            auto value = eval(document, node.arguments[i], scope, inner);
            if (!value) return std::unexpected(std::move(value.error()));
            arguments[i] = std::move(*value);
        }
        return {};
    };
    if (const auto* member = std::get_if<Expr::Member>(&node.callee->data)) {
        auto object = eval(document, member->object, scope, inner);
        if (!object) return object;
        if (auto done = evaluate_arguments(); !done) return pass(std::move(done));
        // The member itself is not read here: method() gets the object and the name, so it knows
        // what the call was made on. The object expression is evaluated only once.
        return method(document, *object, member->name, arguments, inner);
    }
    auto callee = eval(document, node.callee, scope, inner);
    if (!callee) return callee;
    if (auto done = evaluate_arguments(); !done) return pass(std::move(done));
    return call(document, *callee, arguments, document.root(), inner);
}

namespace {

// What eval() does for a name or a literal, without copying the value: the same
// depth and step checks, the same one step, and a pointer to the value where the
// scope or the syntax node keeps it. Null for any other node, with nothing spent;
// null with `failure` set where eval() would have failed. The pointer is good only
// until the next change to a scope, so it is used before anything else is evaluated.
const Value* peek(Engine& engine, const Expr& node, std::size_t scope, std::size_t depth,
                  Message& failure) {
    const Expr::Ident* name = node.get_if<Expr::Ident>();
    const Expr::Literal* literal = name ? nullptr : node.get_if<Expr::Literal>();
    // Null with `failure` left empty. eval_infix() avoids this case by testing is_leaf() first,
    // and so can treat every null as an error.
    if (name == nullptr && literal == nullptr) return nullptr;
    if (depth > engine.budgets.depth) {
        failure = "call depth";
        return nullptr;
    }
    if (engine.steps == 0) {
        failure = "execution limit";
        return nullptr;
    }
    --engine.steps;
    if (literal) return &literal->value;
    const Value* value = engine.binding(scope, name->name, name_hash(name->name));
    if (value == nullptr) {
        failure = "unknown " + name->name;
        return nullptr;
    }
    // The same import rule as in ident(); the two must change together, or `a + b` would read a
    // name differently from `a` alone.
    if (const Value::ImportBinding* import = value->get_if<Value::ImportBinding>()) {
        const Value* bound = import->scope < engine.scopes.size() && import->name
                                 ? engine.scopes[import->scope].vars.find(*import->name)
                                 : nullptr;
        if (bound == nullptr) failure = "uninitialized import";
        return bound;
    }
    return value;
}

// Must accept only kinds that peek() handles. One added here alone would make eval_infix() fail
// with an empty message.
bool is_leaf(const Expr& node) {
    return node.is<Expr::Ident>() || node.is<Expr::Literal>();
}

}  // namespace

Outcome<Value> Engine::eval_infix(dom::Document& document, const Expr::Infix& infix,
                                  std::size_t scope, std::size_t depth) {
    // Assignments leave first, because their left side is a target and must not be read as an
    // ordinary operand.
    const Op op = op_code(infix.op);
    if (op == Op::Assign || op == Op::AddAssign || op == Op::SubAssign)
        return assign(document, infix, scope, depth);
    const std::size_t inner = depth + 1;
    const bool leaf_right = is_leaf(*infix.right);
    // Names and literals on both sides (i < n, s + i): read where they are kept; the
    // left one stays valid because the right one changes nothing.
    if (leaf_right && is_leaf(*infix.left)) {
        Message failure;
        const Value* left = peek(*this, *infix.left, scope, inner, failure);
        if (left == nullptr) return std::unexpected(std::move(failure));
        // The right side is not touched after a short circuit: `0 && x` gives 0, spends no step on
        // x and does not fail if x is unknown.
        if (op == Op::And && !truth(*left)) return *left;
        if (op == Op::Or && truth(*left)) return *left;
        const Value* right = peek(*this, *infix.right, scope, inner, failure);
        if (right == nullptr) return std::unexpected(std::move(failure));
        // The logical operators yield an operand, not a boolean: `5 && "a"` gives "a".
        if (op == Op::And || op == Op::Or) return *right;
        return binary(*this, op, *left, *right);
    }
    // Here the left value is a copy, because evaluating the right side may change the variable it
    // came from: in `i + f()`, an f that assigns i does not alter the left operand.
    auto left = eval(document, infix.left, scope, inner);
    if (!left) return left;
    if (op == Op::And && !truth(*left)) return left;
    if (op == Op::Or && truth(*left)) return left;
    if (leaf_right) {
        Message failure;
        // Peeked only after the left side has run, so `f() + i` sees what f did to i. Nothing is
        // evaluated between this and the use of the pointer.
        const Value* right = peek(*this, *infix.right, scope, inner, failure);
        if (right == nullptr) return std::unexpected(std::move(failure));
        if (op == Op::And || op == Op::Or) return *right;
        return binary(*this, op, *left, *right);
    }
    auto right = eval(document, infix.right, scope, inner);
    if (!right) return right;
    if (op == Op::And || op == Op::Or) return right;
    return binary(*this, op, *left, *right);
}

// Yields the assigned value, so assignments can be chained as in `a = b = 1`.
Outcome<Value> Engine::assign(dom::Document& document, const Expr::Infix& infix, std::size_t scope,
                              std::size_t depth) {
    const std::size_t inner = depth + 1;
    const Op op = op_code(infix.op);
    // The right side, combined with the current value for += and -=.
    auto right_side = [&](const Value* current) -> Outcome<Value> {
        // The current value was read before this runs. If x is 1 and f sets x to 5 and returns 2,
        // `x += f()` stores 3.
        auto right = eval(document, infix.right, scope, inner);
        if (!right || current == nullptr) return right;
        return binary(*this, op == Op::AddAssign ? Op::Add : Op::Sub, *current, *right);
    };

    if (const auto* target = std::get_if<Expr::Ident>(&infix.left->data)) {
        // Built in place: no Outcome is moved or assigned on the way.
        Outcome<Value> value = [&]() -> Outcome<Value> {
            if (op == Op::Assign) return eval(document, infix.right, scope, inner);
            // Reading through eval() follows imports and rejects unknown names, so `x += 1` fails
            // on an undeclared x where `x = 1` creates it.
            auto current = eval(document, infix.left, scope, inner);
            if (!current) return current;
            return right_side(&*current);
        }();
        if (!value) return value;
        const std::size_t hash = name_hash(target->name);
        std::size_t found = scope;
        // Looked up only after the right side has run, since that may add or change variables and
        // leave an earlier pointer stale.
        Value* bound = binding(found, target->name, hash);
        if (bound == nullptr) {
            scopes[found].vars.set(target->name, hash, *value);
        } else if (bound->is<Value::ImportBinding>()) {
            // Found only after the right side was evaluated, so its side effects remain although
            // the assignment fails.
            return fail("cannot assign to import");
        } else {
            *bound = *value;
        }
        return value;
    }
    if (const auto* target = std::get_if<Expr::Member>(&infix.left->data)) {
        // Evaluated once and used for both the read and the write: `f().n += 1` calls f a single
        // time. The order is object, current value, right side, write.
        auto object = eval(document, target->object, scope, inner);
        if (!object) return object;
        Outcome<Value> value = Value{};
        if (op == Op::Assign) {
            value = right_side(nullptr);
        } else {
            auto current = read(document, *object, target->name);
            if (!current) return current;
            value = right_side(&*current);
        }
        if (!value) return value;
        if (auto written = write(document, *object, target->name, *value); !written)
            return pass(std::move(written));
        // The result is the value computed here; the member is not read back after the write.
        return value;
    }
    // A left side that is neither a name nor a member is refused before either side is evaluated.
    return fail("assignment");
}

}  // namespace tavnor::js
