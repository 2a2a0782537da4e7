#pragma once

// Starts the defaults_writer helper as a separate process of the same session (it inherits the
// test's HOME and XDG folders).

#include <sys/types.h>

#include <string>
#include <vector>

namespace menuvia::testing {

class WriterProcess {
  public:
    explicit WriterProcess(const std::vector<std::string>& arguments);
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status, or -1 when it did not exit normally.
    int wait();
    void kill();

  private:
    pid_t pid_ = -1;
};

}  // namespace menuvia::testing
