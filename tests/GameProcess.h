#pragma once
// Runs the built game as a child process over pipes, for tests that go through the
// executable the way a script or the autoplay bot does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

extern char** environ;

namespace gameprocess {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) found.push_back(line);
        return found;
    }
};

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "parkline-app-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with `args`, feeds it `input` and closes its standard input, collects its
// standard output, and waits for it to end. `whileRunning` gets the process id and the
// pipe ends to its input and output before its input is closed. Gives up after 60 s.
inline Outcome runGame(const std::vector<std::string>& args, const std::string& input,
                const std::vector<std::string>& extraEnv = {},
                const std::function<void(pid_t, int, int)>& whileRunning = nullptr) {
    Outcome outcome;
    ScratchFolder scratch;
    const std::string errPath = scratch.path() + "/stderr.txt";

    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        ADD_FAILURE() << "pipe failed";
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    // The test ignores SIGPIPE; the game gets the usual handling back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStrings{PARKLINE_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // A variable the caller sets replaces the inherited one (getenv takes the first match).
    auto overridden = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (name == "PARKLINE_DATA_DIR=") return true;
        for (const auto& extra : extraEnv)
            if (extra.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(*e)) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::signal(SIGPIPE, SIG_IGN);  // the game may end before reading everything
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, PARKLINE_BINARY, &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << PARKLINE_BINARY;
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return outcome;
    }

    if (!input.empty()) {
        [[maybe_unused]] auto written = ::write(toChild[1], input.data(), input.size());
    }
    if (whileRunning) whileRunning(pid, toChild[1], fromChild[0]);
    ::close(toChild[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fromChild[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
            ADD_FAILURE() << "the game did not end in time";
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
        if (n <= 0) break;
        outcome.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fromChild[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = readFile(errPath);
    return outcome;
}

// Runs the game with `args` under the driver, one command a line, and answers each command
// (a line that is not JSON answers as a discarded value). The run must end cleanly and answer
// every command; the answers come back one a command either way.
inline std::vector<nlohmann::json> answersTo(const std::vector<std::string>& args,
                                             const std::vector<nlohmann::json>& commands,
                                             const std::vector<std::string>& extraEnv = {}) {
    std::string input;
    for (const nlohmann::json& c : commands) input += c.dump() + "\n";
    const Outcome out = runGame(args, input, extraEnv);
    EXPECT_EQ(out.exitCode, 0) << out.err;
    std::vector<nlohmann::json> answers;
    for (const std::string& line : out.lines()) answers.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_EQ(answers.size(), commands.size()) << out.err;
    answers.resize(commands.size());
    return answers;
}

}  // namespace gameprocess
