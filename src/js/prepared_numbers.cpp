// Infix nodes on names and literals that hold numbers: `i < n`, `s + i`, `x = a * 2`.
// Loops spend most of their steps in these, so each operator and each kind of side
// (a literal, a local slot, a name found by its text) has a run function of its own
// with nothing left to decide at run time.
//
// When both sides hold numbers and enough steps are left, none of the node's steps
// can fail, so they are taken at once. Otherwise the general run function of the node
// does everything one step at a time, exactly as the tree walker would.
#include <cmath>

#include "base/compiler.h"
#include "js/engine.h"
#include "js/prepared_run.h"

namespace tavnor::js::prepared {

namespace {

// The number a side holds; false when it holds no number or is not bound yet.
template <Leaf kind>
TAVNOR_ALWAYS_INLINE inline bool read(const Node& side, Frame& frame, double& number) {
    if constexpr (kind == Leaf::Literal) {
        number = side.number;
        return true;
    } else {
        const Value* value;
        if constexpr (kind == Leaf::Local) {
            if ((*frame.bound >> side.slot & 1) == 0) return false;
            value = &frame.slots[side.slot];
        } else {
            value = find_name(side, frame);
            if (value == nullptr) return false;
        }
        const Value::Number* held = value->get_if<Value::Number>();
        if (held == nullptr) return false;
        number = held->value;
        return true;
    }
}

constexpr bool is_arithmetic(Op op) {
    return op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::Rem;
}

template <Op op>
TAVNOR_ALWAYS_INLINE inline double arithmetic(double l, double r) {
    if constexpr (op == Op::Add) return l + r;
    if constexpr (op == Op::Sub) return l - r;
    if constexpr (op == Op::Mul) return l * r;
    if constexpr (op == Op::Div) return l / r;
    if constexpr (op == Op::Rem) return std::fmod(l, r);
}

template <Op op>
TAVNOR_ALWAYS_INLINE inline bool comparison(double l, double r) {
    if constexpr (op == Op::Less) return l < r;
    if constexpr (op == Op::Greater) return l > r;
    if constexpr (op == Op::LessEqual) return l <= r;
    if constexpr (op == Op::GreaterEqual) return l >= r;
    if constexpr (op == Op::Equal) return l == r;
    if constexpr (op == Op::NotEqual) return l != r;
}

// The node's step and one for each side.
template <Leaf left, Leaf right>
TAVNOR_ALWAYS_INLINE inline bool sides(const Node& node, Frame& frame, double& l, double& r) {
    return frame.engine.steps >= 3 && read<left>(*node.a, frame, l) &&
           read<right>(*node.b, frame, r);
}

template <Op op, Leaf left, Leaf right>
bool run_number_infix(const Node& node, Frame& frame, Value& out) {
    double l, r;
    if (sides<left, right>(node, frame, l, r)) {
        frame.engine.steps -= 3;
        if constexpr (is_arithmetic(op)) {
            out.set_number(arithmetic<op>(l, r));
        } else {
            out.set_bool(comparison<op>(l, r));
        }
        return true;
    }
    return run_infix(node, frame, out);
}

// x = a op b for a local x that holds a number: the assignment's step as well. The
// assignment's value is given only when `value` says someone reads it.
template <Op op, Leaf left, Leaf right, bool value>
bool run_number_assign_local(const Node& node, Frame& frame, Value& out) {
    double l, r;
    if (frame.engine.steps >= 4 && (*frame.bound >> node.slot & 1) != 0) {
        Value& target = frame.slots[node.slot];
        if (target.is<Value::Number>() && sides<left, right>(*node.b, frame, l, r)) {
            frame.engine.steps -= 4;
            const double result = arithmetic<op>(l, r);
            target.set_number(result);
            if constexpr (value) out.set_number(result);
            return true;
        }
    }
    return run_assign_local(node, frame, out);
}

// x = a op b for a name x found by its text that holds a number.
template <Op op, Leaf left, Leaf right, bool value>
bool run_number_assign_name(const Node& node, Frame& frame, Value& out) {
    double l, r;
    if (frame.engine.steps >= 4) {
        Value* target = find_name(node, frame);
        if (target != nullptr && target->is<Value::Number>() &&
            sides<left, right>(*node.b, frame, l, r)) {
            frame.engine.steps -= 4;
            const double result = arithmetic<op>(l, r);
            target->set_number(result);
            if constexpr (value) out.set_number(result);
            return true;
        }
    }
    return run_assign_name(node, frame, out);
}

template <Op op, Leaf left, Leaf right>
Run pick(NumberNode what) {
    switch (what) {
        case NumberNode::Infix:
            return run_number_infix<op, left, right>;
        case NumberNode::AssignLocal:
            if constexpr (is_arithmetic(op)) return run_number_assign_local<op, left, right, true>;
            return nullptr;
        case NumberNode::AssignName:
            if constexpr (is_arithmetic(op)) return run_number_assign_name<op, left, right, true>;
            return nullptr;
        case NumberNode::AssignLocalStatement:
            if constexpr (is_arithmetic(op)) return run_number_assign_local<op, left, right, false>;
            return nullptr;
        case NumberNode::AssignNameStatement:
            if constexpr (is_arithmetic(op)) return run_number_assign_name<op, left, right, false>;
            return nullptr;
    }
    return nullptr;
}

template <Op op, Leaf left>
Run pick(NumberNode what, Leaf right) {
    switch (right) {
        case Leaf::Literal:
            return pick<op, left, Leaf::Literal>(what);
        case Leaf::Local:
            return pick<op, left, Leaf::Local>(what);
        case Leaf::Name:
            return pick<op, left, Leaf::Name>(what);
        default:
            return nullptr;
    }
}

template <Op op>
Run pick(NumberNode what, Leaf left, Leaf right) {
    switch (left) {
        case Leaf::Literal:
            return pick<op, Leaf::Literal>(what, right);
        case Leaf::Local:
            return pick<op, Leaf::Local>(what, right);
        case Leaf::Name:
            return pick<op, Leaf::Name>(what, right);
        default:
            return nullptr;
    }
}

}  // namespace

Run number_run(NumberNode what, Op op, Leaf left, Leaf right) {
    switch (op) {
        case Op::Add:
            return pick<Op::Add>(what, left, right);
        case Op::Sub:
            return pick<Op::Sub>(what, left, right);
        case Op::Mul:
            return pick<Op::Mul>(what, left, right);
        case Op::Div:
            return pick<Op::Div>(what, left, right);
        case Op::Rem:
            return pick<Op::Rem>(what, left, right);
        case Op::Less:
            return pick<Op::Less>(what, left, right);
        case Op::Greater:
            return pick<Op::Greater>(what, left, right);
        case Op::LessEqual:
            return pick<Op::LessEqual>(what, left, right);
        case Op::GreaterEqual:
            return pick<Op::GreaterEqual>(what, left, right);
        case Op::Equal:
            return pick<Op::Equal>(what, left, right);
        case Op::NotEqual:
            return pick<Op::NotEqual>(what, left, right);
        default:
            return nullptr;
    }
}

}  // namespace tavnor::js::prepared
