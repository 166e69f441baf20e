#pragma once
// The real program as a child process that a test can signal while it runs: started without a
// shell under SDL's offscreen video and dummy audio drivers, its output going to a file. A child
// still running when this goes is killed, so no test leaves one behind.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tessaro::test {

class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `args`; stdout and stderr go to `outputPath`. False with `error` set
    // when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::string& outputPath, std::string& error);
    bool running();
    void Signal(int signal);
    // Waits for the end, at most `timeout`; false when it is still running then.
    bool Wait(std::chrono::milliseconds timeout);

    // After Wait: how it ended.
    bool exited() const;     // by returning from main or exit()
    int exitCode() const;    // when exited
    int termSignal() const;  // the signal that ended it, 0 when none did

  private:
    pid_t pid_ = -1;
    bool finished_ = false;
    int status_ = 0;
};

}  // namespace tessaro::test
