// The infix operators' codes and what they compute.
#include "js/operators.h"

#include <cmath>
#include <string>

namespace tavnor::js {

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
    if (l.size() > engine.budgets.charge || r.size() > engine.budgets.charge)
        return fail("memory limit");
    if (auto charged = engine.allocate(l.size() + r.size()); !charged)
        return pass(std::move(charged));
    std::string joined;
    joined.reserve(l.size() + r.size());
    joined += l;
    joined += r;
    return Value::string(std::move(joined));
}

}  // namespace

// The operator of an Infix node, from its token text, by length and bytes rather
// than by a chain of string comparisons.
Op op_code(std::string_view op) {
    if (op.size() == 1) {
        switch (op[0]) {
            case '=':
                return Op::Assign;
            case '+':
                return Op::Add;
            case '-':
                return Op::Sub;
            case '*':
                return Op::Mul;
            case '/':
                return Op::Div;
            case '%':
                return Op::Rem;
            case '<':
                return Op::Less;
            case '>':
                return Op::Greater;
            default:
                return Op::Unknown;
        }
    }
    if (op.size() == 2) {
        if (op[1] == '=') {
            switch (op[0]) {
                case '+':
                    return Op::AddAssign;
                case '-':
                    return Op::SubAssign;
                case '<':
                    return Op::LessEqual;
                case '>':
                    return Op::GreaterEqual;
                case '=':
                    return Op::Equal;
                case '!':
                    return Op::NotEqual;
                default:
                    return Op::Unknown;
            }
        }
        if (op == "&&") return Op::And;
        if (op == "||") return Op::Or;
        return Op::Unknown;
    }
    if (op == "===") return Op::Equal;
    if (op == "!==") return Op::NotEqual;
    return Op::Unknown;
}

// The arithmetic, comparison and equality operators, both sides evaluated.
Outcome<Value> binary(Engine& engine, Op op, const Value& a, const Value& b) {
    // Both numbers: the common case of loops and counters, without conversions.
    const Value::Number* x = a.get_if<Value::Number>();
    const Value::Number* y = b.get_if<Value::Number>();
    const double l = x ? x->value : 0, r = y ? y->value : 0;
    const bool numbers = x && y;
    switch (op) {
        case Op::Add:
            return numbers ? Value::number(l + r) : add(engine, a, b);
        case Op::Sub:
            return Value::number(numbers ? l - r : number(a) - number(b));
        case Op::Mul:
            return Value::number(numbers ? l * r : number(a) * number(b));
        case Op::Div:
            return Value::number(numbers ? l / r : number(a) / number(b));
        case Op::Rem:
            return Value::number(numbers ? std::fmod(l, r) : std::fmod(number(a), number(b)));
        case Op::Less:
            return Value::boolean(numbers ? l < r : number(a) < number(b));
        case Op::Greater:
            return Value::boolean(numbers ? l > r : number(a) > number(b));
        case Op::LessEqual:
            return Value::boolean(numbers ? l <= r : number(a) <= number(b));
        case Op::GreaterEqual:
            return Value::boolean(numbers ? l >= r : number(a) >= number(b));
        case Op::Equal:
            return Value::boolean(numbers ? l == r : equal(a, b));
        case Op::NotEqual:
            return Value::boolean(numbers ? l != r : !equal(a, b));
        default:
            return fail("operator");
    }
}

}  // namespace tavnor::js
