// The libcurl multi driver. One thread owns the multi handle and every easy handle:
// it adds, pauses, resumes and removes transfers on commands queued by other threads
// (woken with curl_multi_wakeup) and runs curl_multi_poll in between. A transfer's
// progress is published under its own mutex, and the coroutine waiting on it is woken
// by posting its completion to the coroutine's executor.
#include "app/net/http_driver.h"

#include <curl/curl.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <atomic>
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/append.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cctype>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "app/product.h"

namespace tavnor::app::net {

namespace asio = boost::asio;
using boost::system::error_code;
// A suspended reader: its type-erased handler and the executor it resumes on (kept
// apart because the erased handler's executor cannot be posted to in this Asio).
struct Waiter {
    asio::any_completion_handler<void(error_code)> handler;
    Executor executor;

    void resume(error_code error) && {
        asio::post(executor,
                   [handler = std::move(handler), error]() mutable { std::move(handler)(error); });
    }
};

namespace {

// Bytes a transfer may hold unread before the driver pauses it.
constexpr std::size_t pause_bytes = 512 * 1024;

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

void http_global_init() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::vector<std::string_view> Response::values(std::string_view name) const {
    std::vector<std::string_view> found;
    for (const Header& header : headers) {
        if (equal_ignoring_case(header.name, name)) found.push_back(header.value);
    }
    return found;
}

std::optional<std::string_view> Response::value(std::string_view name) const {
    for (const Header& header : headers) {
        if (equal_ignoring_case(header.name, name)) return header.value;
    }
    return std::nullopt;
}

struct Transfer::State {
    // Shared between the driver and the reader, under `mutex`.
    std::mutex mutex;
    bool headers_ready = false;
    bool finished = false;
    bool paused = false;
    bool signalled = false;  // a wake-up arrived while nobody waited
    Response response;
    std::string body;
    std::optional<TransferError> error;
    std::optional<Waiter> waiter;
    bool abandoned = false;  // the runtime is gone: nobody may be woken any more

    State();
    ~State();

    // The driver thread's own.
    Request request;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    curl_slist* resolve_list = nullptr;
    std::vector<Header> building;
    std::size_t header_bytes = 0;
    bool ready_published = false;
    char error_text[CURL_ERROR_SIZE] = {};

    // Wakes the waiting reader, if any, on its own executor. The post happens under the
    // mutex: a reader that resumes takes the mutex before anything else, so its context
    // cannot finish and be destroyed while this thread is still inside the post.
    void wake() {
        std::lock_guard lock(mutex);
        if (abandoned) return;
        if (waiter) {
            std::move(*waiter).resume(error_code{});
            waiter.reset();
        } else {
            signalled = true;
        }
    }
};

namespace {

using State = Transfer::State;
using StatePtr = std::shared_ptr<Transfer::State>;

// Every transfer state, so that the runtime's end can take their waiting tasks away
// before the executors those tasks would be woken on are destroyed.
std::mutex registry_mutex;
std::unordered_set<Transfer::State*> registry;

}  // namespace

Transfer::State::State() {
    std::lock_guard lock(registry_mutex);
    registry.insert(this);
}

Transfer::State::~State() {
    std::lock_guard lock(registry_mutex);
    registry.erase(this);
}

void abandon_waiters() {
    std::vector<Waiter> taken;
    {
        std::lock_guard lock(registry_mutex);
        for (Transfer::State* state : registry) {
            std::lock_guard inner(state->mutex);
            state->abandoned = true;
            if (state->waiter) {
                taken.push_back(std::move(*state->waiter));
                state->waiter.reset();
            }
        }
    }
    taken.clear();  // destroys the suspended tasks, outside the registry lock
}

namespace {

// Waits until the driver wakes `state`, or the awaiting task is cancelled.
template <typename Token>
auto async_wake(const StatePtr& state, Token&& token) {
    return asio::async_initiate<Token, void(error_code)>(
        [state](auto handler) {
            std::unique_lock lock(state->mutex);
            if (state->abandoned) return;
            if (state->signalled) {
                state->signalled = false;
                lock.unlock();
                asio::post(asio::append(std::move(handler), error_code{}));
                return;
            }
            Executor executor = asio::get_associated_executor(handler);
            state->waiter.emplace(Waiter{
                asio::any_completion_handler<void(error_code)>(std::move(handler)), executor});
            auto slot = asio::get_associated_cancellation_slot(state->waiter->handler);
            if (slot.is_connected()) {
                // The task's cancellation arrives on its own executor; a wake-up taken by
                // the driver first leaves nothing to cancel.
                std::weak_ptr<Transfer::State> weak = state;
                slot.assign([weak](asio::cancellation_type) {
                    auto alive = weak.lock();
                    if (!alive) return;
                    std::optional<Waiter> taken;
                    {
                        std::lock_guard inner(alive->mutex);
                        if (!alive->waiter) return;
                        taken.emplace(std::move(*alive->waiter));
                        alive->waiter.reset();
                    }
                    std::move(*taken).resume(error_code(asio::error::operation_aborted));
                });
            }
        },
        token);
}

class Driver {
  public:
    static Driver& get() {
        static Driver driver;
        return driver;
    }
    // Whether get() has been called: a pool that no transfer used can go without one.
    static bool started() { return started_.load(); }

    void add(StatePtr state) { queue({Op::Add, std::move(state), nullptr}); }
    void remove(StatePtr state) { queue({Op::Remove, std::move(state), nullptr}); }
    void resume(StatePtr state) { queue({Op::Resume, std::move(state), nullptr}); }
    void release_share(CURLSH* share) { queue({Op::ReleaseShare, nullptr, share}); }
    std::size_t running() const { return running_.load(); }

  private:
    enum class Op { Add, Remove, Resume, ReleaseShare };
    struct Command {
        Op op;
        StatePtr state;
        CURLSH* share;
    };

    static inline std::atomic<bool> started_{false};
    Driver() : multi_((started_.store(true), curl_multi_init())) {
        thread_ = std::thread([this] { run(); });
    }

    ~Driver() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [easy, state] : live_) finish_handle(*state);
        live_.clear();
        for (Command& command : commands_) {
            if (command.op == Op::ReleaseShare) curl_share_cleanup(command.share);
        }
        curl_multi_cleanup(multi_);
    }

    void queue(Command command) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                if (command.op == Op::ReleaseShare) curl_share_cleanup(command.share);
                return;
            }
            commands_.push_back(std::move(command));
        }
        curl_multi_wakeup(multi_);
    }

    void run() {
        std::vector<Command> batch;
        while (true) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                batch.swap(commands_);
            }
            for (Command& command : batch) apply(command);
            batch.clear();
            int still_running = 0;
            curl_multi_perform(multi_, &still_running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE)
                    complete(message->easy_handle, message->data.result);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void apply(Command& command) {
        switch (command.op) {
            case Op::Add:
                begin(std::move(command.state));
                break;
            case Op::Remove:
                if (command.state->easy != nullptr && live_.erase(command.state->easy) != 0) {
                    finish_handle(*command.state);
                }
                break;
            case Op::Resume:
                if (command.state->easy != nullptr && live_.contains(command.state->easy)) {
                    curl_easy_pause(command.state->easy, CURLPAUSE_CONT);
                }
                break;
            case Op::ReleaseShare:
                curl_share_cleanup(command.share);
                break;
        }
    }

    void begin(StatePtr state) {
        CURL* easy = curl_easy_init();
        if (easy == nullptr) {
            fail(*state, "could not start an HTTP request");
            return;
        }
        State& s = *state;
        s.easy = easy;
        const Request& r = s.request;
        for (const std::string& header : r.headers)
            s.header_list = curl_slist_append(s.header_list, header.c_str());
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.header_list);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.timeout_ms);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.follow_redirects > 0 ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, r.follow_redirects);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING,
                         "");  // whatever curl can decode; reads stay bounded
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Driver::on_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Driver::on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s.error_text);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &s);
        if (r.pool) {
            curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(r.pool->share()));
        } else {
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);  // nothing may reuse its connection
        }
        for (const std::string& entry : r.resolve) {
            s.resolve_list = curl_slist_append(s.resolve_list, entry.c_str());
        }
        if (s.resolve_list != nullptr) curl_easy_setopt(easy, CURLOPT_RESOLVE, s.resolve_list);
        if (r.address_check) {
            curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Driver::on_open_socket);
            curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &s);
        }
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            fail(s, "could not start an HTTP request");
            finish_handle(s);
            return;
        }
        live_.emplace(easy, std::move(state));
        running_.fetch_add(1);
    }

    static void fail(State& s, const char* message) {
        {
            std::lock_guard lock(s.mutex);
            s.finished = true;
            s.error = TransferError{message, false};
        }
        s.wake();
    }

    // Removes and frees the easy handle; its connection goes back to the pool only
    // when the transfer had completed, otherwise it is closed.
    void finish_handle(State& s) {
        if (s.easy == nullptr) return;
        if (curl_multi_remove_handle(multi_, s.easy) == CURLM_OK) running_.fetch_sub(1);
        curl_easy_cleanup(s.easy);
        s.easy = nullptr;
        curl_slist_free_all(s.header_list);
        s.header_list = nullptr;
        curl_slist_free_all(s.resolve_list);
        s.resolve_list = nullptr;
        s.request.pool.reset();  // a pool's last user may release it here, on this thread
    }

    void complete(CURL* easy, CURLcode code) {
        auto found = live_.find(easy);
        if (found == live_.end()) return;
        StatePtr state = std::move(found->second);
        live_.erase(found);
        State& s = *state;
        if (code == CURLE_OK && !s.ready_published) publish_response(s);
        {
            std::lock_guard lock(s.mutex);
            s.finished = true;
            if (code != CURLE_OK) {
                std::string message = s.error_text[0] ? s.error_text : curl_easy_strerror(code);
                s.error = TransferError{std::move(message), code == CURLE_OPERATION_TIMEDOUT};
            }
        }
        s.wake();
        finish_handle(s);
    }

    static void publish_response(State& s) {
        s.ready_published = true;
        Response response;
        curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &response.status);
        char* url = nullptr;
        curl_easy_getinfo(s.easy, CURLINFO_EFFECTIVE_URL, &url);
        response.url = url ? url : s.request.url;
        curl_off_t length = -1;
        curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) response.content_length = static_cast<std::uint64_t>(length);
        response.headers = std::move(s.building);
        s.building.clear();
        {
            std::lock_guard lock(s.mutex);
            s.response = std::move(response);
            s.headers_ready = true;
        }
        s.wake();
    }

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
        auto& s = *static_cast<State*>(user);
        std::size_t n = size * count;
        s.header_bytes += n;
        if (s.header_bytes > max_header_bytes) return 0;  // fails the transfer
        HeaderLine kind = add_header_line(s.building, std::string_view(data, n));
        if (kind == HeaderLine::End) {
            long status = 0;
            curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 100 && status < 200) {
                s.building.clear();  // an interim response; the real one follows
            } else if (s.request.follow_redirects == 0 && !s.ready_published) {
                publish_response(s);
            }
        }
        return n;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
        auto& s = *static_cast<State*>(user);
        std::size_t n = size * count;
        if (!s.ready_published) publish_response(s);
        {
            std::lock_guard lock(s.mutex);
            if (s.body.size() >= pause_bytes) {
                s.paused = true;  // the reader resumes the transfer when it has taken the bytes
                return CURL_WRITEFUNC_PAUSE;
            }
            s.body.append(data, n);
        }
        s.wake();
        return n;
    }

    static curl_socket_t on_open_socket(void* user, curlsocktype purpose, curl_sockaddr* address) {
        auto& s = *static_cast<State*>(user);
        if (purpose == CURLSOCKTYPE_IPCXN) {
            auto ip = IpAddress::of_sockaddr(&address->addr);
            if (!ip || !s.request.address_check(*ip)) return CURL_SOCKET_BAD;
        }
        int type = address->socktype;
#ifdef SOCK_CLOEXEC
        type |= SOCK_CLOEXEC;
#endif
        return socket(address->family, type, address->protocol);
    }

    CURLM* multi_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    std::unordered_map<CURL*, StatePtr> live_;  // the driver thread's own
    std::atomic<std::size_t> running_{0};
};

}  // namespace

std::shared_ptr<Pool> Pool::create() {
    CURLSH* share = curl_share_init();
    if (share == nullptr) return nullptr;
    // Every use of the share happens on the driver thread, so it needs no lock callbacks.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return std::shared_ptr<Pool>(new Pool(share));
}

Pool::~Pool() {
    // A transfer given this pool started the driver first; without one, the share was
    // never used (and never needed libcurl), so neither is the driver.
    if (!Driver::started()) {
        curl_share_cleanup(static_cast<CURLSH*>(share_));
        return;
    }
    Driver::get().release_share(static_cast<CURLSH*>(share_));
}

Transfer Transfer::start(Request request) {
    auto state = std::make_shared<State>();
    state->request = std::move(request);
    Driver::get().add(state);
    return Transfer(std::move(state));
}

Transfer::Transfer(Transfer&& other) noexcept : state_(std::move(other.state_)) {}

Transfer& Transfer::operator=(Transfer&& other) noexcept {
    if (this != &other) {
        stop();
        state_ = std::move(other.state_);
    }
    return *this;
}

Transfer::~Transfer() {
    stop();
}

void Transfer::stop() {
    if (!state_) return;
    Driver::get().remove(std::move(state_));
    state_.reset();
}

Task<std::expected<Response, TransferError>> Transfer::response() {
    StatePtr state = state_;
    while (true) {
        {
            std::lock_guard lock(state->mutex);
            if (state->headers_ready) co_return std::move(state->response);
            if (state->finished) {
                co_return std::unexpected(
                    state->error.value_or(TransferError{"no response", false}));
            }
        }
        auto [error] = co_await async_wake(state, asio::as_tuple(asio::use_awaitable));
        if (error) co_return std::unexpected(TransferError{"request abandoned", false});
    }
}

Task<std::expected<std::optional<std::string>, TransferError>> Transfer::read() {
    StatePtr state = state_;
    while (true) {
        std::optional<std::string> chunk;
        bool resume = false;
        {
            std::lock_guard lock(state->mutex);
            if (!state->body.empty()) {
                chunk.emplace(std::move(state->body));
                state->body.clear();
                resume = state->paused;
                state->paused = false;
            } else if (state->finished) {
                if (state->error) co_return std::unexpected(*state->error);
                co_return std::optional<std::string>();
            }
        }
        if (resume) Driver::get().resume(state);
        if (chunk) co_return chunk;
        auto [error] = co_await async_wake(state, asio::as_tuple(asio::use_awaitable));
        if (error) co_return std::unexpected(TransferError{"request abandoned", false});
    }
}

std::size_t running_transfers() {
    return Driver::get().running();
}

}  // namespace tavnor::app::net
