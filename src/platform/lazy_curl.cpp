// libcurl's functions as the program links them, each taking the real one from
// libcurl.so.4 when first called: a run that only renders local files never loads
// libcurl and the TLS, SSH, LDAP and Kerberos libraries behind it.
//
// curl_global_init only records its flags; the library is opened, and initialised with
// them, by the first call that needs it. When it cannot be opened, that is said once on
// standard error (with the loader's reason), every function fails the way it reports
// failure (CURLE_FAILED_INIT, a null handle, ...) and the *_strerror functions give the
// same message, so the caller's own error follows the cause.
// A function missing here is taken from libcurl directly by the linker (and then loads
// it at start-up): add it to the list below.
//
// A share handle needs no library until an easy handle is given it: every page makes
// one for its connections, and a page of local files never makes a transfer.
#include <curl/curl.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/shared_library.h"

namespace {

// The formatter re-wraps a list like this one on every pass, so it is left as written.
// clang-format off
#define TAVNOR_CURL_FUNCTIONS(X)                                                                         \
    X(curl_global_init) X(curl_global_cleanup) X(curl_version) X(curl_version_info) X(curl_free)        \
    X(curl_getdate) X(curl_slist_append) X(curl_slist_free_all) X(curl_easy_init) X(curl_easy_setopt)   \
    X(curl_easy_perform) X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_duphandle)               \
    X(curl_easy_reset) X(curl_easy_recv) X(curl_easy_send) X(curl_easy_upkeep) X(curl_easy_pause)       \
    X(curl_easy_strerror) X(curl_easy_escape) X(curl_easy_unescape) X(curl_easy_header)                 \
    X(curl_easy_nextheader) X(curl_multi_init) X(curl_multi_add_handle) X(curl_multi_remove_handle)     \
    X(curl_multi_fdset) X(curl_multi_wait) X(curl_multi_poll) X(curl_multi_wakeup)                      \
    X(curl_multi_perform) X(curl_multi_cleanup) X(curl_multi_info_read) X(curl_multi_socket_action)     \
    X(curl_multi_timeout) X(curl_multi_setopt) X(curl_multi_assign) X(curl_multi_strerror)              \
    X(curl_share_init) X(curl_share_setopt) X(curl_share_cleanup) X(curl_share_strerror) X(curl_url)    \
    X(curl_url_cleanup) X(curl_url_dup) X(curl_url_get) X(curl_url_set) X(curl_url_strerror)            \
    X(curl_mime_init) X(curl_mime_free) X(curl_mime_addpart) X(curl_mime_name) X(curl_mime_filename)    \
    X(curl_mime_type) X(curl_mime_encoder) X(curl_mime_data) X(curl_mime_filedata)                      \
    X(curl_mime_data_cb) X(curl_mime_subparts) X(curl_mime_headers) X(curl_ws_recv) X(curl_ws_send)     \
    X(curl_ws_meta)
// clang-format on

struct CurlFunctions {
#define TAVNOR_CURL_POINTER(name) decltype(&::name) name = nullptr;
    TAVNOR_CURL_FUNCTIONS(TAVNOR_CURL_POINTER)
#undef TAVNOR_CURL_POINTER
};

#if defined(_WIN32)
constexpr const char* curl_file = "libcurl.dll";
#elif defined(__APPLE__)
constexpr const char* curl_file = "libcurl.4.dylib";
#else
constexpr const char* curl_file = "libcurl.so.4";
#endif

std::atomic<long> global_flags{CURL_GLOBAL_DEFAULT};

struct Loaded {
    CurlFunctions functions;
    bool ok = false;
    std::string error;  // why not, when not ok
};

Loaded load() {
    Loaded loaded;
    auto library = tavnor::platform::SharedLibrary::open(curl_file);
    if (!library) {
        loaded.error = "cannot load the network library: " + library.error();
        return loaded;
    }
#define TAVNOR_CURL_RESOLVE(name) \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library->symbol(#name));
    TAVNOR_CURL_FUNCTIONS(TAVNOR_CURL_RESOLVE)
#undef TAVNOR_CURL_RESOLVE
    if (!loaded.functions.curl_global_init) {
        loaded.error = std::string("the network library ") + curl_file + " has no curl_global_init";
        return loaded;
    }
    if (const CURLcode code = loaded.functions.curl_global_init(global_flags.load());
        code != CURLE_OK) {
        loaded.error =
            std::string("the network library could not start (") +
            (loaded.functions.curl_easy_strerror ? loaded.functions.curl_easy_strerror(code)
                                                 : "error") +
            ")";
        return loaded;
    }
    loaded.ok = true;
    new tavnor::platform::SharedLibrary(std::move(*library));  // open for the rest of the process
    return loaded;
}

Loaded load_and_report() {
    Loaded loaded = load();
    if (!loaded.ok) std::fprintf(stderr, "tavnor: %s\n", loaded.error.c_str());
    return loaded;
}

const Loaded& loaded() {
    static const Loaded once = load_and_report();  // thread-safe, once
    return once;
}

std::atomic<bool> started{
    false};  // whether a call has loaded the library (for curl_global_cleanup)

// The real function, or null when the library or this function is unavailable.
template <typename F>
F real(F CurlFunctions::*member) {
    const Loaded& library = loaded();
    started.store(true);
    return library.ok ? library.functions.*member : nullptr;
}

const char* load_error() {
    return loaded().error.c_str();
}

// What curl_share_init gives: the options recorded until an easy handle is given the
// share, when the real share is made with them. Guarded by its mutex.
struct DeferredShare {
    std::mutex mutex;
    CURLSH* made = nullptr;
    std::vector<std::pair<CURLSHoption, int>> sharing;  // CURLSHOPT_(UN)SHARE and their data

    // The real share, made on the first call (the library loaded then); null when the
    // library or the share cannot be had.
    CURLSH* materialize() {
        if (made != nullptr) return made;
        auto init = real(&CurlFunctions::curl_share_init);
        auto setopt = real(&CurlFunctions::curl_share_setopt);
        if (!init || !setopt) return nullptr;
        made = init();
        if (made == nullptr) return nullptr;
        for (const auto& [option, data] : sharing) setopt(made, option, data);
        return made;
    }
};

}  // namespace

// Calls the real function with the arguments, or gives `failed` when there is none.
#define TAVNOR_CURL_CALL(name, failed, ...)                                                 \
    if (auto real_function = real(&CurlFunctions::name)) return real_function(__VA_ARGS__); \
    return failed;

extern "C" {

CURLcode curl_global_init(long flags) {
    global_flags.store(flags);
    return CURLE_OK;
}

void curl_global_cleanup(void) {
    if (started.load() && loaded().ok) loaded().functions.curl_global_cleanup();
}

char* curl_version(void){TAVNOR_CURL_CALL(
    curl_version,
    const_cast<char*>(
        "libcurl (not loaded)"))} curl_version_info_data* curl_version_info(CURLversion v) {
    TAVNOR_CURL_CALL(curl_version_info, nullptr, v)
}
void curl_free(void* p){TAVNOR_CURL_CALL(curl_free, void(), p)} time_t
    curl_getdate(const char* p, const time_t* unused){
        TAVNOR_CURL_CALL(curl_getdate, time_t(-1), p,
                         unused)} curl_slist* curl_slist_append(curl_slist* list,
                                                                const char* data) {
    TAVNOR_CURL_CALL(curl_slist_append, nullptr, list, data)
}
void curl_slist_free_all(curl_slist* list){TAVNOR_CURL_CALL(curl_slist_free_all, void(), list)}

CURL* curl_easy_init(void){TAVNOR_CURL_CALL(curl_easy_init, nullptr)} CURLcode
    curl_easy_perform(CURL* curl) {
    TAVNOR_CURL_CALL(curl_easy_perform, CURLE_FAILED_INIT, curl)
}
void curl_easy_cleanup(CURL* curl){
    TAVNOR_CURL_CALL(curl_easy_cleanup, void(), curl)} CURL* curl_easy_duphandle(CURL* curl) {
    TAVNOR_CURL_CALL(curl_easy_duphandle, nullptr, curl)
}
void curl_easy_reset(CURL* curl){TAVNOR_CURL_CALL(curl_easy_reset, void(), curl)} CURLcode
    curl_easy_recv(CURL* curl, void* buffer, size_t length, size_t* n){
        TAVNOR_CURL_CALL(curl_easy_recv, CURLE_FAILED_INIT, curl, buffer, length, n)} CURLcode
    curl_easy_send(CURL* curl, const void* buffer, size_t length, size_t* n){
        TAVNOR_CURL_CALL(curl_easy_send, CURLE_FAILED_INIT, curl, buffer, length, n)} CURLcode
    curl_easy_upkeep(CURL* curl){
        TAVNOR_CURL_CALL(curl_easy_upkeep, CURLE_FAILED_INIT, curl)} CURLcode
    curl_easy_pause(CURL* curl, int bitmask) {
    TAVNOR_CURL_CALL(curl_easy_pause, CURLE_FAILED_INIT, curl, bitmask)
}
const char* curl_easy_strerror(CURLcode code) {
    TAVNOR_CURL_CALL(curl_easy_strerror, load_error(), code)
}
char* curl_easy_escape(CURL* curl, const char* text, int length) {
    TAVNOR_CURL_CALL(curl_easy_escape, nullptr, curl, text, length)
}
char* curl_easy_unescape(CURL* curl, const char* text, int length, int* out_length){
    TAVNOR_CURL_CALL(curl_easy_unescape, nullptr, curl, text, length, out_length)} CURLHcode
    curl_easy_header(CURL* curl, const char* name, size_t index, unsigned int origin, int request,
                     curl_header** header){
        TAVNOR_CURL_CALL(curl_easy_header, CURLHE_NOT_BUILT_IN, curl, name, index, origin, request,
                         header)} curl_header* curl_easy_nextheader(CURL* curl, unsigned int origin,
                                                                    int request,
                                                                    curl_header* previous){
        TAVNOR_CURL_CALL(curl_easy_nextheader, nullptr, curl, origin, request, previous)}

// The option's number says the type of its one argument (CURLOPTTYPE_*, steps of 10000).
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    auto real_function = real(&CurlFunctions::curl_easy_setopt);
    if (!real_function) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, option);
    CURLcode code;
    switch (option / 10000 * 10000) {
        case CURLOPTTYPE_LONG:
            code = real_function(curl, option, va_arg(args, long));
            break;
        case CURLOPTTYPE_OBJECTPOINT: {
            void* pointer = va_arg(args, void*);
            // The share a stand-in holds, made now that a transfer needs it.
            if (option == CURLOPT_SHARE && pointer != nullptr) {
                auto* deferred = static_cast<DeferredShare*>(pointer);
                const std::lock_guard lock(deferred->mutex);
                pointer = deferred->materialize();
                if (pointer == nullptr) {
                    code = CURLE_OUT_OF_MEMORY;
                    break;
                }
            }
            code = real_function(curl, option, pointer);
            break;
        }
        case CURLOPTTYPE_FUNCTIONPOINT:
            code = real_function(curl, option, va_arg(args, void (*)()));
            break;
        case CURLOPTTYPE_OFF_T:
            code = real_function(curl, option, va_arg(args, curl_off_t));
            break;
        case CURLOPTTYPE_BLOB:
            code = real_function(curl, option, va_arg(args, curl_blob*));
            break;
        default:
            code = CURLE_UNKNOWN_OPTION;
            break;
    }
    va_end(args);
    return code;
}

// Every kind of information is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    auto real_function = real(&CurlFunctions::curl_easy_getinfo);
    if (!real_function) return CURLE_FAILED_INIT;
    std::va_list args;
    va_start(args, info);
    const CURLcode code = real_function(curl, info, va_arg(args, void*));
    va_end(args);
    return code;
}

CURLM* curl_multi_init(void){TAVNOR_CURL_CALL(curl_multi_init, nullptr)} CURLMcode
    curl_multi_add_handle(CURLM* multi, CURL* curl){
        TAVNOR_CURL_CALL(curl_multi_add_handle, CURLM_BAD_HANDLE, multi, curl)} CURLMcode
    curl_multi_remove_handle(CURLM* multi, CURL* curl){
        TAVNOR_CURL_CALL(curl_multi_remove_handle, CURLM_BAD_HANDLE, multi, curl)} CURLMcode
    curl_multi_fdset(CURLM* multi, fd_set* read, fd_set* write, fd_set* except,
                     int* max_fd){TAVNOR_CURL_CALL(curl_multi_fdset, CURLM_BAD_HANDLE, multi, read,
                                                   write, except, max_fd)} CURLMcode
    curl_multi_wait(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout_ms,
                    int* ready){TAVNOR_CURL_CALL(curl_multi_wait, CURLM_BAD_HANDLE, multi, extra,
                                                 count, timeout_ms, ready)} CURLMcode
    curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout_ms,
                    int* ready){TAVNOR_CURL_CALL(curl_multi_poll, CURLM_BAD_HANDLE, multi, extra,
                                                 count, timeout_ms, ready)} CURLMcode
    curl_multi_wakeup(CURLM* multi){
        TAVNOR_CURL_CALL(curl_multi_wakeup, CURLM_BAD_HANDLE, multi)} CURLMcode
    curl_multi_perform(CURLM* multi, int* running){
        TAVNOR_CURL_CALL(curl_multi_perform, CURLM_BAD_HANDLE, multi, running)} CURLMcode
    curl_multi_cleanup(CURLM* multi){
        TAVNOR_CURL_CALL(curl_multi_cleanup, CURLM_BAD_HANDLE,
                         multi)} CURLMsg* curl_multi_info_read(CURLM* multi, int* queued){
        TAVNOR_CURL_CALL(curl_multi_info_read, nullptr, multi, queued)} CURLMcode
    curl_multi_socket_action(CURLM* multi, curl_socket_t socket, int events, int* running){
        TAVNOR_CURL_CALL(curl_multi_socket_action, CURLM_BAD_HANDLE, multi, socket, events,
                         running)} CURLMcode curl_multi_timeout(CURLM* multi, long* milliseconds){
        TAVNOR_CURL_CALL(curl_multi_timeout, CURLM_BAD_HANDLE, multi, milliseconds)} CURLMcode
    curl_multi_assign(CURLM* multi, curl_socket_t socket, void* data) {
    TAVNOR_CURL_CALL(curl_multi_assign, CURLM_BAD_HANDLE, multi, socket, data)
}
const char* curl_multi_strerror(CURLMcode code){
    TAVNOR_CURL_CALL(curl_multi_strerror, load_error(), code)}

// Multi options are numbered like easy ones.
CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    auto real_function = real(&CurlFunctions::curl_multi_setopt);
    if (!real_function) return CURLM_BAD_HANDLE;
    std::va_list args;
    va_start(args, option);
    CURLMcode code;
    switch (option / 10000 * 10000) {
        case CURLOPTTYPE_LONG:
            code = real_function(multi, option, va_arg(args, long));
            break;
        case CURLOPTTYPE_OBJECTPOINT:
            code = real_function(multi, option, va_arg(args, void*));
            break;
        case CURLOPTTYPE_FUNCTIONPOINT:
            code = real_function(multi, option, va_arg(args, void (*)()));
            break;
        case CURLOPTTYPE_OFF_T:
            code = real_function(multi, option, va_arg(args, curl_off_t));
            break;
        default:
            code = CURLM_UNKNOWN_OPTION;
            break;
    }
    va_end(args);
    return code;
}

// The share handles the program holds are stand-ins (see DeferredShare above).
CURLSH* curl_share_init(void) {
    return reinterpret_cast<CURLSH*>(new (std::nothrow) DeferredShare);
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    if (share == nullptr) return CURLSHE_INVALID;
    auto* deferred = reinterpret_cast<DeferredShare*>(share);
    CURLSHcode code = CURLSHE_OK;
    if (deferred->made != nullptr) {
        auto real_function = real(&CurlFunctions::curl_share_cleanup);
        code = real_function ? real_function(deferred->made) : CURLSHE_INVALID;
        // A share still in use stays, as libcurl keeps it.
        if (code != CURLSHE_OK) return code;
    }
    delete deferred;
    return code;
}

const char* curl_share_strerror(CURLSHcode code){
    TAVNOR_CURL_CALL(curl_share_strerror, load_error(), code)}

// Sharing and unsharing take a lock_data int, the lock functions a function, user data a pointer.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    if (share == nullptr) return CURLSHE_INVALID;
    auto* deferred = reinterpret_cast<DeferredShare*>(share);
    std::va_list args;
    va_start(args, option);
    CURLSHcode code = CURLSHE_OK;
    const std::lock_guard lock(deferred->mutex);
    if (deferred->made == nullptr && (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)) {
        // Recorded as given, and given to the real share when it is made.
        deferred->sharing.emplace_back(option, va_arg(args, int));
    } else if (CURLSH* real_share = deferred->materialize(); real_share == nullptr) {
        code = CURLSHE_NOMEM;
    } else if (auto real_function = real(&CurlFunctions::curl_share_setopt); !real_function) {
        code = CURLSHE_INVALID;
    } else {
        switch (option) {
            case CURLSHOPT_SHARE:
            case CURLSHOPT_UNSHARE:
                code = real_function(real_share, option, va_arg(args, int));
                break;
            case CURLSHOPT_LOCKFUNC:
            case CURLSHOPT_UNLOCKFUNC:
                code = real_function(real_share, option, va_arg(args, void (*)()));
                break;
            case CURLSHOPT_USERDATA:
                code = real_function(real_share, option, va_arg(args, void*));
                break;
            default:
                code = CURLSHE_BAD_OPTION;
                break;
        }
    }
    va_end(args);
    return code;
}

CURLU* curl_url(void) {
    TAVNOR_CURL_CALL(curl_url, nullptr)
}
void curl_url_cleanup(CURLU* url){
    TAVNOR_CURL_CALL(curl_url_cleanup, void(), url)} CURLU* curl_url_dup(CURLU* url){
    TAVNOR_CURL_CALL(curl_url_dup, nullptr, url)} CURLUcode
    curl_url_get(CURLU* url, CURLUPart what, char** part, unsigned int flags){
        TAVNOR_CURL_CALL(curl_url_get, CURLUE_OUT_OF_MEMORY, url, what, part, flags)} CURLUcode
    curl_url_set(CURLU* url, CURLUPart what, const char* part, unsigned int flags) {
    TAVNOR_CURL_CALL(curl_url_set, CURLUE_OUT_OF_MEMORY, url, what, part, flags)
}
const char* curl_url_strerror(CURLUcode code){
    TAVNOR_CURL_CALL(curl_url_strerror, load_error(), code)}

curl_mime* curl_mime_init(CURL* curl) {
    TAVNOR_CURL_CALL(curl_mime_init, nullptr, curl)
}
void curl_mime_free(curl_mime* mime){
    TAVNOR_CURL_CALL(curl_mime_free, void(),
                     mime)} curl_mimepart* curl_mime_addpart(curl_mime* mime){
    TAVNOR_CURL_CALL(curl_mime_addpart, nullptr, mime)} CURLcode
    curl_mime_name(curl_mimepart* part, const char* name){
        TAVNOR_CURL_CALL(curl_mime_name, CURLE_FAILED_INIT, part, name)} CURLcode
    curl_mime_filename(curl_mimepart* part, const char* name){
        TAVNOR_CURL_CALL(curl_mime_filename, CURLE_FAILED_INIT, part, name)} CURLcode
    curl_mime_type(curl_mimepart* part, const char* type){
        TAVNOR_CURL_CALL(curl_mime_type, CURLE_FAILED_INIT, part, type)} CURLcode
    curl_mime_encoder(curl_mimepart* part, const char* encoding){
        TAVNOR_CURL_CALL(curl_mime_encoder, CURLE_FAILED_INIT, part, encoding)} CURLcode
    curl_mime_data(curl_mimepart* part, const char* data, size_t size){
        TAVNOR_CURL_CALL(curl_mime_data, CURLE_FAILED_INIT, part, data, size)} CURLcode
    curl_mime_filedata(curl_mimepart* part, const char* name){
        TAVNOR_CURL_CALL(curl_mime_filedata, CURLE_FAILED_INIT, part, name)} CURLcode
    curl_mime_data_cb(curl_mimepart* part, curl_off_t size, curl_read_callback read,
                      curl_seek_callback seek, curl_free_callback free,
                      void* data){TAVNOR_CURL_CALL(curl_mime_data_cb, CURLE_FAILED_INIT, part, size,
                                                   read, seek, free, data)} CURLcode
    curl_mime_subparts(curl_mimepart* part, curl_mime* subparts){
        TAVNOR_CURL_CALL(curl_mime_subparts, CURLE_FAILED_INIT, part, subparts)} CURLcode
    curl_mime_headers(curl_mimepart* part, curl_slist* headers, int take_ownership){
        TAVNOR_CURL_CALL(curl_mime_headers, CURLE_FAILED_INIT, part, headers, take_ownership)}

CURLcode
    curl_ws_recv(CURL* curl, void* buffer, size_t length, size_t* received,
                 curl_ws_frame** meta){TAVNOR_CURL_CALL(curl_ws_recv, CURLE_FAILED_INIT, curl,
                                                        buffer, length, received, meta)} CURLcode
    curl_ws_send(CURL* curl, const void* buffer, size_t length, size_t* sent, curl_off_t frame_size,
                 unsigned int flags){
        TAVNOR_CURL_CALL(curl_ws_send, CURLE_FAILED_INIT, curl, buffer, length, sent, frame_size,
                         flags)} curl_ws_frame* curl_ws_meta(CURL* curl) {
    TAVNOR_CURL_CALL(curl_ws_meta, nullptr, curl)
}

}  // extern "C"
