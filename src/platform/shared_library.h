// A shared library opened at run time, for the parts of the program that only some runs
// use (the window): a run that never needs one never pays for loading it and its
// dependencies, and a missing one is an error message where it is needed.
#pragma once

#include <expected>
#include <memory>
#include <string>

namespace tavnor::platform {

class SharedLibrary {
  public:
    // Opens the library by its file name, resolving all of its symbols now; the loader's
    // message when it cannot be opened.
    static std::expected<SharedLibrary, std::string> open(const std::string& name);

    // The address of a function or object the library exports; null when it has none.
    void* symbol(const char* name) const;

    const std::string& name() const { return name_; }

  private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::string name_;
    std::unique_ptr<void, Closer> handle_;
};

}  // namespace tavnor::platform
