// The evaluator: one switch over the syntax node kinds. Every evaluation takes one
// step and one level of depth, so that every script ends and no input can recurse
// deeper than the depth limit.
#include <cmath>
#include <memory>

#include "js/convert.h"
#include "js/engine.h"

namespace tavnor::js {

namespace {

Outcome<Value> fail(const char* message) { return std::unexpected(Message(message)); }

template <typename T>
Outcome<Value> pass(std::expected<T, Message>&& failed) {
    return std::unexpected(std::move(failed.error()));
}

}  // namespace

Outcome<Value> Engine::eval(dom::Document& document, const ExprPtr& node, std::size_t scope, std::size_t depth) {
    if (depth > budgets.depth) return fail("call depth");
    if (steps == 0) return fail("execution limit");
    --steps;
    const std::size_t inner = depth + 1;

    return std::visit(
        [&](const auto& n) -> Outcome<Value> {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Expr::Literal>) {
                return n.value;
            } else if constexpr (std::is_same_v<T, Expr::Array>) {
                if (n.elements.size() > budgets.charge / 64) return fail("memory limit");
                if (auto charged = allocate(64 * n.elements.size() + 64); !charged) return pass(std::move(charged));
                std::vector<Value> items;
                items.reserve(n.elements.size());
                for (const ExprPtr& element : n.elements) {
                    auto value = eval(document, element, scope, inner);
                    if (!value) return value;
                    items.push_back(std::move(*value));
                }
                return Value::Array{std::make_shared<const std::vector<Value>>(std::move(items))};
            } else if constexpr (std::is_same_v<T, Expr::Import>) {
                auto specifier = eval(document, n.specifier, scope, inner);
                if (!specifier) return specifier;
                // FIXME: dynamic import starts a module load against the scope's
                // referrer and yields its promise; modules come in a later change.
                return Value{};
            } else if constexpr (std::is_same_v<T, Expr::Ident>) {
                return ident(n.name, scope);
            } else if constexpr (std::is_same_v<T, Expr::Member>) {
                auto object = eval(document, n.object, scope, inner);
                if (!object) return object;
                return read(document, *object, n.name);
            } else if constexpr (std::is_same_v<T, Expr::Index>) {
                auto object = eval(document, n.object, scope, inner);
                if (!object) return object;
                auto key = eval(document, n.key, scope, inner);
                if (!key) return key;
                if (const Value::String* text = std::get_if<Value::String>(&key->data)) return read(document, *object, *text->text);
                return read(document, *object, string(*key));
            } else if constexpr (std::is_same_v<T, Expr::Call>) {
                return eval_call(document, n, scope, depth);
            } else if constexpr (std::is_same_v<T, Expr::New>) {
                auto constructor = eval(document, n.constructor, scope, inner);
                if (!constructor) return constructor;
                for (const ExprPtr& argument : n.arguments) {
                    auto value = eval(document, argument, scope, inner);
                    if (!value) return value;
                }
                // FIXME: `new Promise(executor)` comes with the promise table.
                return fail("unsupported constructor");
            } else if constexpr (std::is_same_v<T, Expr::Infix>) {
                return eval_infix(document, n, scope, depth);
            } else if constexpr (std::is_same_v<T, Expr::Unary>) {
                auto operand = eval(document, n.operand, scope, inner);
                if (!operand) return operand;
                if (n.op == "!") return Value::boolean(!truth(*operand));
                if (n.op == "-") return Value::number(-number(*operand));
                return Value::number(number(*operand));
            } else if constexpr (std::is_same_v<T, Expr::Function>) {
                return Value::Function{.scope = scope, .referrer = scopes[scope].referrer, .node = node};
            } else if constexpr (std::is_same_v<T, Expr::Await>) {
                return fail("unsupported await expression position");
            } else if constexpr (std::is_same_v<T, Expr::Let>) {
                const std::size_t hash = name_hash(n.name);
                if (const Value* bound = scopes[scope].vars.find(n.name, hash);
                    bound && std::holds_alternative<Value::ImportBinding>(bound->data))
                    return fail("cannot shadow import in module scope");
                auto value = eval(document, n.initialiser, scope, inner);
                if (!value) return value;
                if (auto charged = allocate(n.name.size() + 64); !charged) return pass(std::move(charged));
                scopes[scope].vars.set(n.name, hash, std::move(*value));
                return Value{};
            } else if constexpr (std::is_same_v<T, Expr::Return>) {
                auto value = eval(document, n.value, scope, inner);
                if (!value) return value;
                returned = std::move(*value);
                return Value{};
            } else if constexpr (std::is_same_v<T, Expr::If>) {
                auto condition = eval(document, n.condition, scope, inner);
                if (!condition) return condition;
                return eval(document, truth(*condition) ? n.then : n.otherwise, scope, inner);
            } else if constexpr (std::is_same_v<T, Expr::While>) {
                for (;;) {
                    auto condition = eval(document, n.condition, scope, inner);
                    if (!condition) return condition;
                    if (!truth(*condition)) return Value{};
                    auto body = eval(document, n.body, scope, inner);
                    if (!body) return body;
                    if (returned) return Value{};
                }
            } else if constexpr (std::is_same_v<T, Expr::Block>) {
                for (const ExprPtr& statement : n.statements) {
                    auto value = eval(document, statement, scope, inner);
                    if (!value) return value;
                    if (returned) break;
                }
                return Value{};
            }
        },
        node->data);
}

Outcome<Value> Engine::ident(const std::string& name, std::size_t scope) {
    const std::size_t hash = name_hash(name);
    const Value* value = scopes[lookup(scope, name, hash)].vars.find(name, hash);
    if (value == nullptr) return std::unexpected("unknown " + name);
    if (const Value::ImportBinding* binding = value->get_if<Value::ImportBinding>()) {
        const Value* bound = binding->scope < scopes.size() && binding->name
                                 ? scopes[binding->scope].vars.find(*binding->name)
                                 : nullptr;
        if (bound == nullptr) return fail("uninitialized import");
        return *bound;
    }
    return *value;
}

Outcome<Value> Engine::eval_call(dom::Document& document, const Expr::Call& node, std::size_t scope,
                                 std::size_t depth) {
    const std::size_t inner = depth + 1;
    std::vector<Value> arguments;
    arguments.reserve(node.arguments.size());
    auto evaluate_arguments = [&]() -> Outcome<void> {
        for (const ExprPtr& argument : node.arguments) {
            auto value = eval(document, argument, scope, inner);
            if (!value) return std::unexpected(std::move(value.error()));
            arguments.push_back(std::move(*value));
        }
        return {};
    };
    if (const auto* member = std::get_if<Expr::Member>(&node.callee->data)) {
        auto object = eval(document, member->object, scope, inner);
        if (!object) return object;
        if (auto done = evaluate_arguments(); !done) return pass(std::move(done));
        return method(document, *object, member->name, arguments, inner);
    }
    auto callee = eval(document, node.callee, scope, inner);
    if (!callee) return callee;
    if (auto done = evaluate_arguments(); !done) return pass(std::move(done));
    return call(document, *callee, arguments, document.root(), inner);
}

namespace {

// a + b: text when either side is a string, else the sum of the numbers. A text
// result is charged before it is built, so an oversized one is never made.
Outcome<Value> add(Engine& engine, const Value& a, const Value& b) {
    const Value::String* ta = a.get_if<Value::String>();
    const Value::String* tb = b.get_if<Value::String>();
    if (ta == nullptr && tb == nullptr) return Value::number(number(a) + number(b));
    std::string left = ta ? std::string() : string(a);
    std::string right = tb ? std::string() : string(b);
    const std::string& l = ta ? *ta->text : left;
    const std::string& r = tb ? *tb->text : right;
    if (l.size() > engine.budgets.charge || r.size() > engine.budgets.charge) return fail("memory limit");
    if (auto charged = engine.allocate(l.size() + r.size()); !charged) return pass(std::move(charged));
    std::string joined;
    joined.reserve(l.size() + r.size());
    joined += l;
    joined += r;
    return Value::string(std::move(joined));
}

// The arithmetic, comparison and equality operators, both sides evaluated.
Outcome<Value> binary(Engine& engine, std::string_view op, const Value& a, const Value& b) {
    if (op == "+") return add(engine, a, b);
    if (op == "-") return Value::number(number(a) - number(b));
    if (op == "*") return Value::number(number(a) * number(b));
    if (op == "/") return Value::number(number(a) / number(b));
    if (op == "%") return Value::number(std::fmod(number(a), number(b)));
    if (op == "<") return Value::boolean(number(a) < number(b));
    if (op == ">") return Value::boolean(number(a) > number(b));
    if (op == "<=") return Value::boolean(number(a) <= number(b));
    if (op == ">=") return Value::boolean(number(a) >= number(b));
    if (op == "==" || op == "===") return Value::boolean(equal(a, b));
    if (op == "!=" || op == "!==") return Value::boolean(!equal(a, b));
    return fail("operator");
}

}  // namespace

Outcome<Value> Engine::eval_infix(dom::Document& document, const Expr::Infix& infix, std::size_t scope,
                                  std::size_t depth) {
    const std::string& op = infix.op;
    if (op == "=" || op == "+=" || op == "-=") return assign(document, infix, scope, depth);
    const std::size_t inner = depth + 1;
    auto left = eval(document, infix.left, scope, inner);
    if (!left) return left;
    if (op == "&&" && !truth(*left)) return left;
    if (op == "||" && truth(*left)) return left;
    auto right = eval(document, infix.right, scope, inner);
    if (!right) return right;
    if (op == "&&" || op == "||") return right;
    return binary(*this, op, *left, *right);
}

Outcome<Value> Engine::assign(dom::Document& document, const Expr::Infix& infix, std::size_t scope,
                              std::size_t depth) {
    const std::size_t inner = depth + 1;
    const bool compound = infix.op != "=";
    auto combine = [&](Outcome<Value> current, Outcome<Value> right) -> Outcome<Value> {
        if (!compound) return right;
        if (!right) return right;
        return binary(*this, infix.op == "+=" ? "+" : "-", *current, *right);
    };

    if (const auto* target = std::get_if<Expr::Ident>(&infix.left->data)) {
        Outcome<Value> current = Value{};
        if (compound) {
            current = eval(document, infix.left, scope, inner);
            if (!current) return current;
        }
        auto value = combine(std::move(current), eval(document, infix.right, scope, inner));
        if (!value) return value;
        const std::size_t hash = name_hash(target->name);
        Vars& vars = scopes[lookup(scope, target->name, hash)].vars;
        if (const Value* bound = vars.find(target->name, hash);
            bound && std::holds_alternative<Value::ImportBinding>(bound->data))
            return fail("cannot assign to import");
        vars.set(target->name, hash, *value);
        return value;
    }
    if (const auto* target = std::get_if<Expr::Member>(&infix.left->data)) {
        auto object = eval(document, target->object, scope, inner);
        if (!object) return object;
        Outcome<Value> current = Value{};
        if (compound) {
            current = read(document, *object, target->name);
            if (!current) return current;
        }
        auto value = combine(std::move(current), eval(document, infix.right, scope, inner));
        if (!value) return value;
        if (auto written = write(document, *object, target->name, *value); !written) return pass(std::move(written));
        return value;
    }
    return fail("assignment");
}

}  // namespace tavnor::js
