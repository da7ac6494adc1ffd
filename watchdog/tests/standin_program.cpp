// Test stand-in for a suite program: appends its pid to "started.log" beside
// itself, then sleeps (60 s, or the seconds of the first all-digit argument;
// other arguments are only there to be seen in its command line).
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
    int seconds = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            seconds = std::atoi(a.c_str());
            break;
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
