// The seam where async function bodies run.
//
// FIXME: suspension at `await` and the promise an async call returns come with the
// promise table and continuations. Until then the body runs synchronously, like a
// suspended call's first leg: statements up to the first `await` take effect, and
// the `await` itself ends the body (it evaluates to the "unsupported await
// expression position" failure). As the finished design has it, no failure inside
// the body reaches the caller; the call yields undefined where it will yield the
// promise.
#include "js/engine.h"

namespace tavnor::js {

Outcome<Value> Engine::start_async(dom::Document& document, const ExprPtr& body, std::size_t scope, std::size_t depth) {
    std::optional<Value> outer = std::exchange(returned, std::nullopt);
    (void)eval(document, body, scope, depth);
    returned = std::move(outer);
    return Value{};
}

}  // namespace tavnor::js
