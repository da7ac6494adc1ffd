// Test stand-in for a suite program: appends its pid to "started.log" beside
// itself, then sleeps (60 s, or the seconds given as the first argument).
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        std::ofstream(path.substr(0, path.rfind('/') + 1) + "started.log", std::ios::app) << getpid() << "\n";
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
