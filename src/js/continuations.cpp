// Finding the `await` a statement suspends on, and rebuilding the statement around
// the settled value.
#include "js/continuations.h"

#include <algorithm>

namespace tavnor::js {

// Splits a statement at an await and puts it together again. locate() walks down the tree and
// returns the awaited operand with the frames around it, innermost first; Frame::plug() turns one
// frame and a child back into a node. Plugging the settled value, as a literal, through the frames
// in order gives the resumed statement: for `let x = await f()` the operand is `f()`, the only
// frame is the Let of x, and the result is a Let of x with the literal. Old nodes stay unchanged,
// and the new ones share their other children.
ExprPtr Frame::plug(const Frame& frame, ExprPtr child) {
    struct Plug {
        // A reference, so that the const call operators can move from it. std::visit runs exactly
        // one of them, so the child is moved once.
        ExprPtr& child;
        ExprPtr operator()(const Await&) const { return make_node(Expr::Await{std::move(child)}); }
        ExprPtr operator()(const Let& f) const {
            return make_node(Expr::Let{f.name, std::move(child)});
        }
        ExprPtr operator()(const Return&) const {
            return make_node(Expr::Return{std::move(child)});
        }
        ExprPtr operator()(const Member& f) const {
            return make_node(Expr::Member{std::move(child), f.name});
        }
        ExprPtr operator()(const Index& f) const {
            return make_node(Expr::Index{std::move(child), f.key});
        }
        ExprPtr operator()(const Call& f) const {
            return make_node(Expr::Call{std::move(child), f.arguments});
        }
        ExprPtr operator()(const Unary& f) const {
            return make_node(Expr::Unary{f.op, std::move(child)});
        }
        ExprPtr operator()(const Infix& f) const {
            return make_node(Expr::Infix{f.op, std::move(child), f.right});
        }
        ExprPtr operator()(const Assign& f) const {
            // The operator is fixed because locate() makes this frame for "=" only. The child goes
            // on the right, and the target is kept.
            return make_node(Expr::Infix{"=", f.target, std::move(child)});
        }
        ExprPtr operator()(const If& f) const {
            return make_node(Expr::If{std::move(child), f.then, f.otherwise});
        }
        ExprPtr operator()(const Import&) const {
            return make_node(Expr::Import{std::move(child)});
        }
    };
    return std::visit(Plug{child}, frame.data);
}

std::optional<Located> locate(const ExprPtr& node) {
    // Walk down the first-evaluated child of each node, recording each level's frame
    // (outermost first). The deepest `await` on the path is the one to suspend on;
    // the levels above it, outer awaits included, are its frames.
    std::vector<Frame> path;
    std::optional<std::size_t> chosen;  // how many frames lie above the chosen await
    ExprPtr awaited;
    const Expr* at = node.get();
    while (at != nullptr) {
        const Expr* next = nullptr;
        switch (at->kind()) {
            case Expr::Kind::Await: {
                const auto& n = *at->get_if<Expr::Await>();
                // Overwritten at each deeper await, so the innermost one wins. The size is taken
                // before this await's own frame is pushed, so the cut at the end drops that frame;
                // if a deeper await is found, the frame stays and this await is rebuilt.
                chosen = path.size();
                awaited = n.operand;
                path.push_back(Frame{Frame::Await{}});
                next = n.operand.get();
                break;
            }
            case Expr::Kind::Let: {
                const auto& n = *at->get_if<Expr::Let>();
                path.push_back(Frame{Frame::Let{n.name}});
                next = n.initialiser.get();
                break;
            }
            case Expr::Kind::Return: {
                const auto& n = *at->get_if<Expr::Return>();
                path.push_back(Frame{Frame::Return{}});
                next = n.value.get();
                break;
            }
            case Expr::Kind::Member: {
                const auto& n = *at->get_if<Expr::Member>();
                path.push_back(Frame{Frame::Member{n.name}});
                next = n.object.get();
                break;
            }
            case Expr::Kind::Index: {
                const auto& n = *at->get_if<Expr::Index>();
                path.push_back(Frame{Frame::Index{n.key}});
                next = n.object.get();
                break;
            }
            case Expr::Kind::Call: {
                const auto& n = *at->get_if<Expr::Call>();
                // The walk follows the callee only; the arguments travel in the frame unevaluated.
                path.push_back(Frame{Frame::Call{n.arguments}});
                next = n.callee.get();
                break;
            }
            case Expr::Kind::Unary: {
                const auto& n = *at->get_if<Expr::Unary>();
                path.push_back(Frame{Frame::Unary{n.op}});
                next = n.operand.get();
                break;
            }
            case Expr::Kind::Infix: {
                const auto& n = *at->get_if<Expr::Infix>();
                if (n.op == "=") {
                    // This break leaves the switch with `next` still null, so the walk ends at an
                    // assignment to anything but a plain name.
                    if (!n.left->is<Expr::Ident>()) break;
                    path.push_back(Frame{Frame::Assign{n.left}});
                    next = n.right.get();
                } else if (n.op != "+=" && n.op != "-=") {
                    // The left operand is evaluated first, so it is the one followed, and the
                    // right one waits in the frame. `+=` and `-=` take neither branch and end the
                    // walk.
                    path.push_back(Frame{Frame::Infix{n.op, n.right}});
                    next = n.left.get();
                }
                break;
            }
            case Expr::Kind::If: {
                const auto& n = *at->get_if<Expr::If>();
                // The branches are not searched: which of them runs is known only once the
                // condition has its value.
                path.push_back(Frame{Frame::If{n.then, n.otherwise}});
                next = n.condition.get();
                break;
            }
            case Expr::Kind::Import: {
                const auto& n = *at->get_if<Expr::Import>();
                path.push_back(Frame{Frame::Import{}});
                next = n.specifier.get();
                break;
            }
            default:
                break;  // evaluated first is the node itself: no await to reach
        }
        at = next;
    }
    // Only awaits on the walked path count; one inside a function body, for example, is not
    // reported, as the walk stops at the Function node.
    if (!chosen) return std::nullopt;
    // For `return await (await g()).h` the path is Return, Await, Member h, Await, Call, and the
    // inner await was chosen at 3. The cut leaves Return, Await, Member h; reversed, Member h
    // comes first, which is the order plug() needs to build from the inside out.
    path.resize(*chosen);
    std::reverse(path.begin(), path.end());
    return Located{std::move(awaited), std::move(path)};
}

}  // namespace tavnor::js
