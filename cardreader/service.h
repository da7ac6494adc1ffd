// The card reader service: its settings, log, reader back-ends and the
// request dispatcher, without any window. The program drives it by a timer.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cardreader/record.h"
#include "cardreader/shared_area.h"

namespace cardreader {

// Text log: "YYYY-MM-DD HH:MM:SS[srv] :" + message per line. A new file
// starts with a notice line. The folder is never created; write errors are
// swallowed. Debug lines are written only when `debug` is set.
struct ServiceLog {
    std::string path;
    bool debug = false;
    void line(std::string_view message) const;
    void debugLine(std::string_view message) const {
        if (debug) line(message);
    }
};
// workFolder + "LOG/CVR" + "YYYY-MM-DD" + ".txt" for the day of `now`.
std::string logPathFor(const std::string& workFolder, std::time_t now);
// The log of the first start-up lines, before the dated file is chosen:
// "CVR.txt" in the service's folder.
std::string startLogPathFor(const std::string& workFolder);

// Default file names of the reader libraries below the working folder.
inline constexpr const char* kCvrLibrary = "libtermb.so";
inline constexpr const char* kSynLibrary = "libSynIDCardAPI.so";
inline constexpr const char* kKioskLibrary = "Lib/libID81DLL.so";
// The simulated reader shipped in the service's folder.
inline constexpr const char* kSimLibrary = "libVexaCardSim.so";

// Reader settings of section "CardReader" of the settings file.
struct ReaderSettings {
    std::string comPort;     // "COMn" or a three-letter prefix and a port number
    int deviceType = 1;      // 0 CVR, 1 Synjones, 2 CVR with card wait, 3 kiosk
    bool debug = false;      // detailed log lines
    // Reader libraries, relative to the service's folder (see libraryName()).
    std::string cvrLibrary = kCvrLibrary;
    std::string synLibrary = kSynLibrary;
    std::string kioskLibrary = kKioskLibrary;
};
inline constexpr const char* kSettingsSection = "CardReader";
ReaderSettings readReaderSettings(const std::string& iniPath);
// The settings file: iniconfig/DravikConfig.ini under the service's folder,
// else under its parent (the service installed in "IDC" beside the main program).
std::string settingsFileFor(const std::string& workFolder);

// A reader library setting: a relative path below the service's folder
// without ".." (trimmed); anything else, or an empty value, gives `fallback`.
std::string libraryName(std::string_view value, const char* fallback);

int portFromComPort(const std::string& comPort);
// The second field of a "|"- or blank-separated text when there are more than
// two, otherwise the last; "" for an empty text.
std::string pickArgumentField(std::string_view text);
// Integer of a text (trimmed, optional sign), `def` when it is not one.
int textToInt(std::string_view text, int def);

struct ReaderOptions {
    int deviceType = 1;
    std::string comPort;
    int port = 1001;
    std::string workFolder;       // with a trailing '/'; the reader libraries live here
    std::string cvrLibrary = kCvrLibrary;     // below workFolder
    std::string synLibrary = kSynLibrary;
    std::string kioskLibrary = kKioskLibrary;
    int placementLimitMs = 30000; // card wait of back-ends 2 and 3
    int pollPauseMs = 200;
    // Waits the given milliseconds; the program processes its events meanwhile.
    std::function<void(int)> pause;
    const ServiceLog* log = nullptr;
};

// One reader back-end, fixed for the life of the service. Results: 1 success,
// -1 failure, 0 not applicable. Owned and called by one thread.
class Reader {
public:
    virtual ~Reader() = default;
    virtual void startUp() {}
    // Close step of the program: the CVR port (the kiosk back-end unloads its library).
    virtual void shutDown();
    // Without a library of its own: open and close answer 0, authenticate 1,
    // a read 1 with an empty record.
    virtual int openReader() { return 0; }
    virtual int closePort();
    virtual int readContent(int mode);
    virtual int authenticate();
    // The record (GBK) goes to `out`; it stays empty when the read fails.
    virtual int readBaseMsg(int number, std::string& out);

protected:
    explicit Reader(ReaderOptions options);
    void logLine(std::string_view m) const;
    void debugLine(std::string_view m) const;
    void pause(int ms) const;
    ReaderOptions opt_;
    struct CvrApi;
    std::shared_ptr<CvrApi> cvr_;
};

std::unique_ptr<Reader> makeReader(ReaderOptions options);

// One dispatcher pass: up to 20 turns, each serving the lowest posted slot.
// Returns the number served; `clientGone` is set when the client-alive word
// reads 0 after the pass.
int servePass(SharedArea& area, Reader& reader, bool* clientGone);

}  // namespace cardreader
