/*
 * Runs one program through posix_spawn and follows it until it ends. Start prepares arguments,
 * environment and output, and keeps the process id. After that, running() does the polling: it
 * reaps the child and records its status, and both Signal and Wait go through it. The exit queries
 * only read that record, so they report nothing until running() or Wait has seen the end.
 */
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace tessaro::test {

ChildProcess::~ChildProcess() {
    // A reaped child is skipped, since its id may already belong to another process. The blocking
    // waitpid after the kill leaves no zombie.
    if (pid_ > 0 && !finished_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& outputPath, std::string& error) {
    std::vector<std::string> argvStore{program};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once argvStore is complete, because growing it could move the
    // strings.
    for (std::string& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    // Inherited driver settings are left out so that the two added below are the only ones. Both
    // prefixes are 16 characters long, counting the equals sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0)
            envStore.emplace_back(*e);
    envStore.emplace_back("SDL_VIDEODRIVER=offscreen");
    envStore.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Duplicating the opened descriptor makes both streams share one file offset, so neither
    // overwrites the other. It must follow the open.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The child starts with the default handling of every signal, whatever the test runner set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A signal mask is inherited, so without this a signal blocked in the runner would stay
    // pending in the child.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        // posix_spawn returns its error number, so the message is made from rc and not errno.
        error = "could not start " + program + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

bool ChildProcess::running() {
    if (pid_ <= 0 || finished_) return false;
    // With WNOHANG, waitpid gives 0 while the child runs and its id once it has ended.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) finished_ = true;
    return !finished_;
}

void ChildProcess::Signal(int signal) {
    if (running()) kill(pid_, signal);
}

bool ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Checked only after a poll, so a child that has ended counts as finished even past the
        // deadline.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return finished_;
}

bool ChildProcess::exited() const {
    return finished_ && WIFEXITED(status_);
}
int ChildProcess::exitCode() const {
    // -1 covers a child still running as well as one ended by a signal; real exit codes are 0 to
    // 255.
    return exited() ? WEXITSTATUS(status_) : -1;
}
int ChildProcess::termSignal() const {
    return finished_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

}  // namespace tessaro::test
