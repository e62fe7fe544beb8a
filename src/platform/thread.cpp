/*
 * Runs a function on a native thread with the requested stack size and joins it on destruction.
 * The function and the handle live together in a heap block whose address the new thread receives,
 * so moving the owning pointer does not disturb the running thread.
 */
#include "platform/thread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace tavnor::platform {

struct Thread::Native {
    std::function<void()> body;
#ifdef _WIN32
    HANDLE handle = nullptr;
#else
    pthread_t handle{};
#endif
};

namespace {

#ifdef _WIN32
DWORD WINAPI trampoline(LPVOID arg) {
    static_cast<Thread::Native*>(arg)->body();
    return 0;
}
#else
void* trampoline(void* arg) {
    static_cast<Thread::Native*>(arg)->body();
    return nullptr;
}
#endif

}  // namespace

Thread::Thread(std::unique_ptr<Native> native) : native_(std::move(native)) {}

std::unique_ptr<Thread> Thread::start(std::size_t stack_bytes, std::function<void()> body,
                                      std::error_code& error) {
    auto native = std::make_unique<Native>();
    native->body = std::move(body);
#ifdef _WIN32
    native->handle = CreateThread(nullptr, stack_bytes, trampoline, native.get(),
                                  STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    // GetLastError is read at once, before another call can replace it.
    if (native->handle == nullptr) {
        error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return nullptr;
    }
#else
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    // A size the system refuses, such as one below its minimum, ends up in rc and no thread is
    // created.
    if (rc == 0) rc = pthread_attr_setstacksize(&attr, stack_bytes);
    if (rc == 0) rc = pthread_create(&native->handle, &attr, trampoline, native.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // The pthread calls return their error number and do not report it through errno.
        error = std::error_code(rc, std::system_category());
        return nullptr;
    }
#endif
    error.clear();
    return std::unique_ptr<Thread>(new Thread(std::move(native)));
}

// Blocks until the body returns; only then may native_, which holds the running function, be
// freed.
Thread::~Thread() {
#ifdef _WIN32
    WaitForSingleObject(native_->handle, INFINITE);
    CloseHandle(native_->handle);
#else
    pthread_join(native_->handle, nullptr);
#endif
}

}  // namespace tavnor::platform
