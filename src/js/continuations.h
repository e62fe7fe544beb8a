// Async continuations: an async call runs as a Task, a stack of statements taken one
// at a time. A statement whose first-evaluated position holds an `await` is suspended
// as the frames of syntax around that `await`; when the awaited promise settles, the
// frames are rebuilt around a literal of the value and the task goes on from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "js/ast.h"

namespace tavnor::js {

// Statements one task's stack may hold ("async continuation limit").
inline constexpr std::size_t max_task_statements = 8192;

// One running async function call.
struct Task {
    std::vector<ExprPtr> statements;  // the back runs next
    std::uint32_t promise = 0;        // the promise the call returned
    std::size_t scope = 0;            // the call's scope
};

// One level of syntax around a suspended `await`, with the slot that held it open.
struct Frame {
    struct Await {};
    struct Let {
        std::string name;
    };
    struct Return {};
    struct Member {
        std::string name;
    };
    struct Index {
        ExprPtr key;
    };
    struct Call {
        std::vector<ExprPtr> arguments;
    };
    struct Unary {
        std::string op;
    };
    struct Infix {
        std::string op;
        ExprPtr right;
    };
    // target = (slot)
    struct Assign {
        ExprPtr target;
    };
    struct If {
        ExprPtr then;
        ExprPtr otherwise;
    };
    struct Import {};

    using Data =
        std::variant<Await, Let, Return, Member, Index, Call, Unary, Infix, Assign, If, Import>;
    Data data;

    // The node this frame stands for, with `child` in its open slot.
    static ExprPtr plug(const Frame& frame, ExprPtr child);
};

// The `await` a statement suspends on: the expression it awaits and the frames
// around it, innermost first.
struct Located {
    ExprPtr operand;
    std::vector<Frame> frames;
};

// The `await` reached along the positions `node` evaluates first, if any. Walks the
// syntax without recursion; functions nested in `node` are never entered.
std::optional<Located> locate(const ExprPtr& node);

}  // namespace tavnor::js
