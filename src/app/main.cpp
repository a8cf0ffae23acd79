#include <unistd.h>

#include <ext/stdio_filebuf.h>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParsedOptions parsed = app::parseOptions(args);
    if (!parsed.ok()) {
        std::cerr << "parkline: " << parsed.error << "\n" << "Try 'parkline --help'.\n";
        return app::GameApp::kExitUsage;
    }
    if (parsed.options->help) {
        std::cout << app::usageText();
        return app::GameApp::kExitOk;
    }

    // In automation mode standard output carries the driver's answers and nothing else: the
    // driver keeps its own handle on it, and whatever else writes there lands on standard error.
    int answersFd = -1;
    if (parsed.options->automation) {
        std::cout.flush();
        answersFd = ::dup(STDOUT_FILENO);
        if (answersFd >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }

    app::GameApp game(*parsed.options);
    if (const int code = game.start(); code != app::GameApp::kExitOk) return code;
    if (answersFd < 0) return game.run(std::cin, std::cout);
    __gnu_cxx::stdio_filebuf<char> answersBuffer(answersFd, std::ios::out);
    std::ostream answers(&answersBuffer);
    return game.run(std::cin, answers);
}
