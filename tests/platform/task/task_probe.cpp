// A program for the task tests: it does what its first argument asks.
//   args           writes every further argument followed by a NUL byte to standard output
//   exit N         exits with status N
//   echo           copies standard input to standard output
//   streams N      writes N bytes of 'o' to standard output and N of 'e' to standard error
//   die            ends itself with SIGTERM
//   cwd            writes its current folder
//   linger         starts a child that keeps standard output open and sleeps, writes the
//                  child's process id and exits at once
//   sleep          sleeps until it is ended
//   stubborn FILE  ignores SIGTERM, then makes FILE and sleeps until it is killed

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int writeArguments(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        std::cout << argv[i] << '\0';
    }
    return 0;
}

int copyInput() {
    std::cout << std::cin.rdbuf();
    return 0;
}

int writeStreams(const char* count) {
    const std::string::size_type n = std::strtoul(count, nullptr, 10);
    std::cout << std::string(n, 'o');
    std::cerr << std::string(n, 'e');
    return 0;
}

int linger() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::sleep(30);
        std::_Exit(0);
    }
    std::cout << child << std::flush;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "args") {
        return writeArguments(argc, argv);
    }
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if (mode == "echo") {
        return copyInput();
    }
    if (mode == "streams" && argc > 2) {
        return writeStreams(argv[2]);
    }
    if (mode == "die") {
        ::raise(SIGTERM);
    }
    if (mode == "cwd") {
        std::cout << std::filesystem::current_path().string();
        return 0;
    }
    if (mode == "linger") {
        return linger();
    }
    if (mode == "sleep") {
        ::pause();
    }
    if (mode == "stubborn" && argc > 2) {
        ::signal(SIGTERM, SIG_IGN);
        std::ofstream(argv[2]) << "ready";
        for (;;) {
            ::pause();
        }
    }
    return 100;
}
