// Building a prepared body from a Function node: first the call scope's layout,
// then one node per syntax node of the body, each with the run function of its
// kind. Nested functions are not entered: each is prepared on its own first call.
#include <algorithm>

#include "js/engine.h"
#include "js/prepared.h"
#include "js/prepared_run.h"

namespace tavnor::js {

namespace {

using prepared::Node;

// Every name a Let in the body declares, outside nested functions, in order; and
// whether the body makes a function.
void collect_declarations(const Expr& node, Layout& layout, bool& too_many, bool& functions) {
    // Once the limit is hit the rest of the walk does nothing; prepare then gives up on the body,
    // so the half-filled layout is not used.
    if (too_many) return;
    if (node.is<Expr::Function>()) functions = true;
    if (const auto* let = node.get_if<Expr::Let>()) {
        const std::size_t hash = name_hash(let->name);
        // A name that already has a slot keeps it, be it `this`, a parameter or an earlier Let: in
        // `function (a) { let a = 1; }` both use one slot. The limit is tested only for a new
        // name, so repeats still pass when the layout is full.
        if (layout.slot(let->name, hash) < 0) {
            if (layout.names.size() == Layout::max_slots) {
                too_many = true;
                return;
            }
            // A slot number is the index into both vectors, so names and hashes must grow
            // together.
            layout.names.push_back(let->name);
            layout.hashes.push_back(hash);
        }
    }
    const auto visit = [&](const ExprPtr& child) {
        if (child) collect_declarations(*child, layout, too_many, functions);
    };
    // The walk goes into the branches of an If and the body of a While, so a `let` inside an inner
    // block gets its slot in the same layout as one at the top of the body.
    std::visit(
        [&](const auto& n) {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Expr::Array>) {
                for (const ExprPtr& e : n.elements) visit(e);
            } else if constexpr (std::is_same_v<T, Expr::Import>) {
                visit(n.specifier);
            } else if constexpr (std::is_same_v<T, Expr::Member>) {
                visit(n.object);
            } else if constexpr (std::is_same_v<T, Expr::Index>) {
                visit(n.object);
                visit(n.key);
            } else if constexpr (std::is_same_v<T, Expr::Call> || std::is_same_v<T, Expr::New>) {
                if constexpr (std::is_same_v<T, Expr::Call>) {
                    visit(n.callee);
                } else {
                    visit(n.constructor);
                }
                for (const ExprPtr& e : n.arguments) visit(e);
            } else if constexpr (std::is_same_v<T, Expr::Infix>) {
                visit(n.left);
                visit(n.right);
            } else if constexpr (std::is_same_v<T, Expr::Unary> || std::is_same_v<T, Expr::Await>) {
                visit(n.operand);
            } else if constexpr (std::is_same_v<T, Expr::Let>) {
                visit(n.initialiser);
            } else if constexpr (std::is_same_v<T, Expr::Return>) {
                visit(n.value);
            } else if constexpr (std::is_same_v<T, Expr::If>) {
                visit(n.condition);
                visit(n.then);
                visit(n.otherwise);
            } else if constexpr (std::is_same_v<T, Expr::While>) {
                visit(n.condition);
                visit(n.body);
            } else if constexpr (std::is_same_v<T, Expr::Block>) {
                for (const ExprPtr& e : n.statements) visit(e);
            }
            // Literal, Ident and Function (a nested function's body is its own) hold none.
        },
        node.data);
}

// Makes the nodes for one PreparedBody, parents before children. Nodes hold pointers into the
// syntax tree and to each other, so the tree has to live as long as the body. Running out of nodes
// is not returned as an error: a flag is set, and the caller must look at it before using the
// root.
class Builder {
  public:
    Builder(PreparedBody& body, std::size_t max_level, std::size_t max_nodes)
        : body_(body), max_level_(max_level), max_nodes_(max_nodes) {}

    // Once this is true some child pointers are null, so the nodes must not be run; both callers
    // then leave the body's root unset.
    bool too_large() const { return too_large_; }
    // Whether a node was left to the tree walker.
    bool walks_tree() const { return walks_tree_; }

    // `statement`: the node's value is not used (a statement of a block or loop, or a
    // branch of such an `if`).
    const Node* build(const ExprPtr& source, std::size_t level, bool statement = false) {
        // After the limit each further call returns null at once, so the parents still being
        // filled finish quickly. Code that looks at a child during building must therefore accept
        // null.
        if (too_large_) return nullptr;
        // Exactly max_nodes nodes fit; the flag is set only when one more is asked for.
        if (body_.nodes.size() >= max_nodes_) {
            too_large_ = true;
            return nullptr;
        }
        // The reference is used again after fill has appended all the children, so the container
        // must not move its elements when it grows.
        Node& node = body_.nodes.emplace_back();
        node.source = &source;
        // The stored level is capped at 65535, while the test below uses the full value.
        node.level = static_cast<std::uint16_t>(std::min<std::size_t>(level, UINT16_MAX));
        // Past the depth limit the tree walker fails the node with "call depth".
        if (level > max_level_) {
            // No children are built below such a node; the tree walker takes the whole subtree
            // from its source. Its level is not counted in body_.levels.
            node.run = prepared::run_tree;
            walks_tree_ = true;
            return &node;
        }
        body_.levels = std::max(body_.levels, level);
        // fill calls build again for the children, which overwrites statement_. Without putting it
        // back, an `if` would see the value left by its condition when it builds its branches.
        const bool outer = statement_;
        statement_ = statement;
        fill(node, *source, level + 1);
        statement_ = outer;
        return &node;
    }

  private:
    // Keeps a pointer to the string in the syntax tree, not a copy, and works out the hash once
    // here.
    void name(Node& node, const std::string& text) {
        node.name = &text;
        node.hash = name_hash(text);
    }

    // An Ident as a local (with its slot) or a name looked up by its text.
    void ident(Node& node, const std::string& text) {
        name(node, text);
        const int slot = body_.layout.slot(text, node.hash);
        if (slot >= 0) {
            node.run = prepared::run_local;
            node.leaf = prepared::Leaf::Local;
            node.slot = static_cast<std::uint32_t>(slot);
        } else {
            // prepare_program fills no layout, so all the names in a program's own code end up
            // here.
            node.run = prepared::run_name;
            node.leaf = prepared::Leaf::Name;
        }
    }

    void list(Node& node, const std::vector<ExprPtr>& sources, std::size_t inner,
              bool statements = false) {
        // Children with lists of their own append to body_.lists while this one is being filled,
        // so the reference must outlive that growth. node.list points into this vector's storage,
        // so nothing may be added to it afterwards.
        auto& nodes = body_.lists.emplace_back();
        nodes.reserve(sources.size());
        for (const ExprPtr& source : sources) nodes.push_back(build(source, inner, statements));
        node.list = nodes.data();
        node.count = static_cast<std::uint32_t>(nodes.size());
    }

    // Names, literals and operators on them: evaluating them reads bindings but
    // never makes, changes or moves one.
    static bool binds_nothing(const Node* node) {
        if (node == nullptr) return false;
        if (node->leaf != prepared::Leaf::None) return true;
        // is_infix is tested rather than run, because an infix node may have one of several run
        // functions. Assignments do not set it, so `a + 1` and `-b` pass while `a = 1` and any
        // call give false.
        if (node->is_infix) return binds_nothing(node->a) && binds_nothing(node->b);
        if (node->run == prepared::run_unary) return binds_nothing(node->a);
        return false;
    }

    // A side that prepared_numbers.cpp can read in place: a name, or a number literal.
    static bool number_side(const Node* node) {
        // A name passes whatever it holds, since its value is not known until it runs; a literal
        // is checked now, so `x + "a"` is refused.
        return node != nullptr && node->leaf != prepared::Leaf::None &&
               (node->leaf != prepared::Leaf::Literal || node->value->is<Value::Number>());
    }
    // `infix` is the node whose two sides are read: the node itself for a plain operator, the
    // right side for an assignment. Null means no special run function fits, and the caller takes
    // the general one.
    static prepared::Run number_run(prepared::NumberNode what, const Node* infix) {
        if (infix == nullptr || !number_side(infix->a) || !number_side(infix->b)) return nullptr;
        return prepared::number_run(what, infix->op, infix->a->leaf, infix->b->leaf);
    }

    void fill(Node& node, const Expr& expr, std::size_t inner) {
        switch (expr.kind()) {
            case Expr::Kind::Literal:
                node.run = prepared::run_literal;
                node.leaf = prepared::Leaf::Literal;
                node.value = &expr.get_if<Expr::Literal>()->value;
                // Copied into the node for number literals only; for others node.number says
                // nothing about the value.
                if (const auto* number = node.value->get_if<Value::Number>())
                    node.number = number->value;
                return;
            case Expr::Kind::Ident:
                ident(node, expr.get_if<Expr::Ident>()->name);
                return;
            case Expr::Kind::Member: {
                const auto& n = *expr.get_if<Expr::Member>();
                node.run = prepared::run_member;
                name(node, n.name);
                node.a = build(n.object, inner);
                return;
            }
            case Expr::Kind::Call: {
                const auto& n = *expr.get_if<Expr::Call>();
                // A method call evaluates the member's object, not the member itself.
                if (const auto* member = n.callee->get_if<Expr::Member>()) {
                    node.run = prepared::run_call_method;
                    name(node, member->name);
                    node.a = build(member->object, inner);
                } else {
                    node.run = prepared::run_call;
                    node.a = build(n.callee, inner);
                }
                // The list has to be built before the test below, which looks at the finished
                // argument nodes.
                list(node, n.arguments, inner);
                if (node.run == prepared::run_call && node.a != nullptr &&
                    (node.a->leaf == prepared::Leaf::Local ||
                     node.a->leaf == prepared::Leaf::Name)) {
                    // Set when the callee is a plain name and no argument can change what it
                    // names: `f(a + 1, -b)` and `f()` qualify, while `f(f = g)` and `f(h())` do
                    // not, as an assignment or a call could rebind f.
                    node.callee_in_place = true;
                    for (std::uint32_t i = 0; i < node.count; ++i)
                        node.callee_in_place = node.callee_in_place && binds_nothing(node.list[i]);
                }
                return;
            }
            case Expr::Kind::Infix:
                infix(node, *expr.get_if<Expr::Infix>(), inner);
                return;
            case Expr::Kind::Unary: {
                const auto& n = *expr.get_if<Expr::Unary>();
                node.run = prepared::run_unary;
                // slot holds the operator's character here, not a variable's slot. The parser
                // makes Unary nodes only for `!`, `-` and `+`, so the last case is `+`.
                node.slot = n.op == "!" ? '!' : n.op == "-" ? '-' : '+';
                node.a = build(n.operand, inner);
                return;
            }
            case Expr::Kind::Function:
                node.run = prepared::run_function;
                return;
            case Expr::Kind::Let: {
                const auto& n = *expr.get_if<Expr::Let>();
                name(node, n.name);
                // Inside a function collect_declarations has given each Let of the body a slot; in
                // a program the layout is empty and the variable is made by name.
                if (const int slot = body_.layout.slot(n.name, node.hash); slot >= 0) {
                    node.run = prepared::run_let;
                    node.slot = static_cast<std::uint32_t>(slot);
                } else {
                    node.run = prepared::run_let_name;
                }
                node.a = build(n.initialiser, inner);
                return;
            }
            case Expr::Kind::Return:
                node.run = prepared::run_return;
                node.a = build(expr.get_if<Expr::Return>()->value, inner);
                return;
            case Expr::Kind::If: {
                const auto& n = *expr.get_if<Expr::If>();
                node.run = prepared::run_if;
                node.a = build(n.condition, inner);
                // The branches are statements only if the `if` itself is one. The parser uses the
                // same node for `a ? b : c`, whose branch values are needed when it stands inside
                // an expression.
                node.b = build(n.then, inner, statement_);
                node.c = build(n.otherwise, inner, statement_);
                return;
            }
            case Expr::Kind::While: {
                const auto& n = *expr.get_if<Expr::While>();
                node.run = prepared::run_while;
                node.a = build(n.condition, inner);
                // The value of a loop's body is not used, whatever the loop stands in; the
                // condition's value is, so it is not a statement.
                node.b = build(n.body, inner, true);
                return;
            }
            case Expr::Kind::Block:
                node.run = prepared::run_block;
                list(node, expr.get_if<Expr::Block>()->statements, inner, true);
                return;
            default:
                // Array, Import, Index, New and Await: rare in hot code.
                node.run = prepared::run_tree;
                // Recorded so that prepare can tell that part of the body still depends on the
                // tree walker.
                walks_tree_ = true;
                return;
        }
    }

    void infix(Node& node, const Expr::Infix& n, std::size_t inner) {
        node.op = op_code(n.op);
        const bool assignment =
            node.op == Op::Assign || node.op == Op::AddAssign || node.op == Op::SubAssign;
        if (!assignment) {
            node.is_infix = true;
            node.a = build(n.left, inner);
            node.b = build(n.right, inner);
            // Looks at the two children, so it must come after both are built; if the node limit
            // was hit they may be null, which number_side accepts.
            const prepared::Run numbers = number_run(prepared::NumberNode::Infix, &node);
            node.run = numbers != nullptr ? numbers : prepared::run_infix;
            return;
        }
        if (const auto* target = n.left->get_if<Expr::Ident>()) {
            // The target is read as a node only by += and -=.
            if (node.op != Op::Assign) node.a = build(n.left, inner);
            // Built with statement_ false for the time of the call, so the value of the right side
            // counts as used. The node's own statement_ is back when the run function is chosen
            // below.
            node.b = build(n.right, inner);
            name(node, target->name);
            const int slot = body_.layout.slot(target->name, node.hash);
            // x = a op b, with a and b names or number literals.
            const bool plain = node.op == Op::Assign && node.b && node.b->is_infix;
            if (slot >= 0) {
                node.slot = static_cast<std::uint32_t>(slot);
                // For `i = i + 1` with i a local, the right side is an infix node of a local and a
                // number literal, so number_run is asked for that pair. `i += 1` is not plain and
                // takes run_assign_local, and so does `i++`, which the parser writes as `+=`.
                const prepared::Run numbers =
                    plain ? number_run(statement_ ? prepared::NumberNode::AssignLocalStatement
                                                  : prepared::NumberNode::AssignLocal,
                                       node.b)
                          : nullptr;
                node.run = numbers != nullptr ? numbers : prepared::run_assign_local;
            } else {
                const prepared::Run numbers =
                    plain ? number_run(statement_ ? prepared::NumberNode::AssignNameStatement
                                                  : prepared::NumberNode::AssignName,
                                       node.b)
                          : nullptr;
                node.run = numbers != nullptr ? numbers : prepared::run_assign_name;
            }
            return;
        }
        if (const auto* target = n.left->get_if<Expr::Member>()) {
            node.run = prepared::run_assign_member;
            name(node, target->name);
            // Only the object gets a node; the member is the target and is kept by name. node.op
            // still tells `=` from `+=` and `-=`.
            node.a = build(target->object, inner);
            node.b = build(n.right, inner);
            return;
        }
        node.run = prepared::run_assign_other;
    }

    PreparedBody& body_;
    std::size_t max_level_;
    std::size_t max_nodes_;
    bool too_large_ = false;
    bool walks_tree_ = false;
    bool statement_ = false;  // whether the node being filled is a statement
};

}  // namespace

// `program` must not be null, as build dereferences it. The layout stays empty, so names are
// looked up by text, and the root is left unset when the program needs more than max_nodes nodes.
std::unique_ptr<PreparedBody> prepare_program(const ExprPtr& program, std::size_t max_level,
                                              std::size_t max_nodes) {
    auto body = std::make_unique<PreparedBody>();
    body->function = program;
    Builder builder(*body, max_level, max_nodes);
    // Nodes keep the address of the pointer they were built from, so the copy inside the body is
    // passed, not the caller's, which may be gone by the time the nodes run.
    const Node* root = builder.build(body->function, 0, true);
    if (!builder.too_large()) body->root = root;
    return body;
}

// Returns a body in each case; an unset root means the function was not prepared. That happens for
// a node that is not a function, a missing body, an async function, too many names or too many
// nodes.
std::unique_ptr<PreparedBody> prepare(const ExprPtr& function, std::size_t max_level,
                                      std::size_t max_nodes) {
    auto body = std::make_unique<PreparedBody>();
    body->function = function;
    const auto* node = function ? function->get_if<Expr::Function>() : nullptr;
    if (node == nullptr || !node->body || node->is_async) return body;
    body->call_charge = call_charge(*node);

    Layout& layout = body->layout;
    // Returns the slot of a name, adding it if it is new. For `function (a, a)` both parameters
    // get slot 1, and parameter_slots still has one entry for each parameter.
    const auto add = [&](const std::string& name) {
        const std::size_t hash = name_hash(name);
        const int slot = layout.slot(name, hash);
        if (slot >= 0) return static_cast<std::uint32_t>(slot);
        layout.names.push_back(name);
        layout.hashes.push_back(hash);
        return static_cast<std::uint32_t>(layout.names.size() - 1);
    };
    // Added first, so `this` has slot 0. `function (a, b) { let t = a; }` then gives a 1, b 2 and
    // t 3.
    add("this");
    // `this` already takes one slot, so at most max_slots - 1 parameters fit.
    if (node->parameters.size() >= Layout::max_slots) return body;
    for (const std::string& parameter : node->parameters)
        body->parameter_slots.push_back(add(parameter));
    bool too_many = false;
    bool functions = false;
    // Must finish before the Builder starts: a name missing from the layout at that point would be
    // built as a lookup by text instead of a slot.
    collect_declarations(*node->body, layout, too_many, functions);
    if (too_many) return body;
    body->makes_no_functions = !functions;

    Builder builder(*body, max_level, max_nodes);
    const Node* root = builder.build(node->body, 0, true);
    if (builder.too_large()) return body;
    body->root = root;
    // Known only after building, since the Builder finds out on the way whether a node is left to
    // the tree walker. One nested function, one array literal or one node past max_level is enough
    // to make it false.
    body->needs_no_scope_entry = body->makes_no_functions && !builder.walks_tree();
    return body;
}

}  // namespace tavnor::js
