// A helper HTTP server run as a child process for network tests: started on a free
// port of 127.0.0.1, stopped when the object goes away.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavnor::testing {

class ChildServer {
  public:
    // Runs `script` with /usr/bin/python3; the script prints its port on its first line
    // and exits when its standard input closes. port() is 0 when it did not start.
    explicit ChildServer(const std::string& script);
    ~ChildServer();
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
};

}  // namespace tavnor::testing
