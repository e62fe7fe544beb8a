// fetch(): requests recorded for the script host within the id and in-flight
// limits, their completion by the host, and the Response values they fulfil with.
#include <memory>

#include "js/engine.h"
#include "js/json.h"

namespace tavnor::js {

// A fetch is a pending promise plus a request record that the host collects with
// take_fetch_requests and answers by id through complete_fetch. Completion settles the promise and
// queues its reactions, so script sees the Response when the jobs next run. The Response shares
// one immutable record, whose fields are read directly and whose body can be read once, through a
// further promise. Wrong arguments fail the call, while exceeded fetch limits reject the promise.
Outcome<Value> Engine::fetch(std::span<const Value> arguments) {
    const Value::String* url =
        arguments.size() == 1 ? arguments[0].get_if<Value::String>() : nullptr;
    if (url == nullptr) return std::unexpected(Message("fetch requires one URL string"));
    auto created = promise();
    if (!created) return std::unexpected(std::move(created.error()));
    const std::uint32_t index = *created;
    const std::size_t length = url->text->size();
    // Ids are not reused here, so 128 accepted fetches, ids 0 to 127, exhaust them. The 16
    // in-flight places are freed again by complete_fetch.
    if (length == 0 || length > max_fetch_url || async_state.next_fetch >= max_fetch_ids ||
        async_state.fetches.size() >= max_fetches_in_flight) {
        reject(index, "Fetch request limit");
        return Value::Promise{index};
    }
    // A 100-byte URL is charged as 100 + 64 = 164 bytes.
    if (auto charged = allocate(length + fetch_bytes); !charged)
        return std::unexpected(std::move(charged.error()));
    const std::uint32_t id = async_state.next_fetch++;
    async_state.fetches[id] = index;
    async_state.requests.push_back(FetchRequest{*url->text, id});
    return Value::Promise{index};
}

// Hands over each request once and leaves the list empty; the fetches stay in flight until
// completed.
std::vector<FetchRequest> Engine::take_fetch_requests() {
    return std::exchange(async_state.requests, {});
}

Outcome<void> Engine::complete_fetch(std::uint32_t id, FetchResult result) {
    auto found = async_state.fetches.find(id);
    if (found == async_state.fetches.end())
        return std::unexpected(Message("unknown fetch request"));
    const std::uint32_t index = found->second;
    // Erased before the result is examined, so a failed or oversized answer also frees its place,
    // and a second completion of the same id is an error.
    async_state.fetches.erase(found);
    if (!result) {
        reject(index, result.error().size() > max_host_error ? std::string_view("Fetch failed")
                                                             : result.error());
        return {};
    }
    // Checked before allocate, so an oversized response is not charged.
    if (result->body.size() > max_response_body || result->url.size() > max_fetch_url) {
        reject(index, "Fetch response limit");
        return {};
    }
    // The body stays charged even when the URL then does not fit.
    if (!allocate(result->body.size()) || !allocate(result->url.size())) {
        reject(index, "memory limit");
        return {};
    }
    // The promise index doubles as the response number. It is unique because table entries are not
    // removed, and used_bodies relies on that.
    Value response =
        Value::Response{index, std::make_shared<const FetchResponse>(std::move(*result))};
    settle(index, Settled{false, std::move(response)}, false);
    return {};
}

Outcome<Value> Engine::response_field(const Value::Response& response, std::string_view name) {
    const FetchResponse& record = *response.response;
    // 204 counts as ok, 304 does not.
    if (name == "ok") return Value::boolean(record.status >= 200 && record.status <= 299);
    if (name == "status") return Value::number(record.status);
    if (name == "bodyUsed")
        return Value::boolean(async_state.used_bodies.contains(response.number));
    if (name == "url") {
        // Each read of url builds a new string, so each one is charged.
        if (auto charged = allocate(record.url.size()); !charged)
            return std::unexpected(std::move(charged.error()));
        return Value::string(record.url);
    }
    return std::unexpected(Message("unknown field"));
}

Outcome<Value> Engine::response_body(const Value::Response& response, bool as_json) {
    auto created = promise();
    if (!created) return std::unexpected(std::move(created.error()));
    const std::uint32_t index = *created;
    // Marked as read before parsing, so a body that fails as JSON cannot be read again as text.
    if (!async_state.used_bodies.insert(response.number).second) {
        reject(index, "Response body has already been read");
        return Value::Promise{index};
    }
    const std::string& body = response.response->body;
    Outcome<Value> value = Value{};
    if (as_json) {
        value = parse_json(*this, body);
    } else if (auto charged = allocate(body.size()); !charged) {
        value = std::unexpected(std::move(charged.error()));
    } else {
        value = Value::string(body);
    }
    // Parse errors and a failed charge for the text reject the promise instead of failing the
    // call.
    if (!value) {
        reject(index, value.error());
    } else {
        settle(index, Settled{false, std::move(*value)}, false);
    }
    return Value::Promise{index};
}

}  // namespace tavnor::js
