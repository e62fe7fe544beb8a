/*
 * Starts a Python script with pipes on its input and output and reads one line from it as the
 * port. The write end of the input pipe stays open for the object's lifetime, and closing it is
 * the signal to stop. The destructor then polls for the exit and turns to SIGKILL if it does not
 * come.
 */
#include "support/server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tavnor::testing {

ChildServer::ChildServer(const std::string& script) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0) return;
    if (pipe(out_pipe) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    std::string python = "/usr/bin/python3";
    std::vector<char*> argv = {python.data(), const_cast<char*>(script.c_str()), nullptr};
    int rc = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    // Without this close, the read loop would hang if the script died before printing a full line.
    close(out_pipe[1]);
    if (rc != 0) {
        pid_ = -1;
        close(in_pipe[1]);
        close(out_pipe[0]);
        return;
    }
    stdin_fd_ = in_pipe[1];
    std::string line;
    char c;
    while (read(out_pipe[0], &c, 1) == 1 && c != '\n') line += c;
    close(out_pipe[0]);
    try {
        // stoi throws on an empty or non-numeric line, which leaves the port at 0.
        port_ = std::stoi(line);
    } catch (...) {
        port_ = 0;
    }
}

ChildServer::~ChildServer() {
    if (stdin_fd_ >= 0) close(stdin_fd_);
    if (pid_ > 0) {
        // The server exits when its input closes; make sure of it after a grace period.
        for (int i = 0; i < 50; ++i) {
            // Fifty tries 100 ms apart allow about five seconds.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(100'000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace tavnor::testing
