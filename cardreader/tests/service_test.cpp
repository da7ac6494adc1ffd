// Service settings, port numbers, argument fields and the log line form.
#include <gtest/gtest.h>

#include <ctime>

#include "base/inifile.h"
#include "cardreader/service.h"
#include "testing/testkit.h"

using namespace cardreader;

TEST(CardReaderSettings, PortFromComPort) {
    struct Row { const char* name; const char* comPort; int port; };
    const Row rows[] = {
        {"serialDigit", "COM3", 3},   {"lowerCase", "com5", 5},     {"lettersAlone", "COM", 2},
        {"notADigit", "COMx", 2},     {"missing", "", 1001},        {"usbPort", "USB1002", 1002},
        {"usbShort", "USB12", 12},    {"usbNotNumber", "USBab", 1001}, {"prefixOnly", "USB", 1001},
        {"longValue", "USB10021234", 1002},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(portFromComPort(r.comPort), r.port);
    }
}

TEST(CardReaderSettings, PickArgumentField) {
    struct Row { const char* name; const char* text; const char* field; int asMode; };
    const Row rows[] = {
        {"empty", "", "", 1},         {"one", "3", "3", 3},          {"two", "a|3", "3", 3},
        {"three", "x|3|y", "3", 3},   {"blanksSplit", "x 3 y", "3", 3}, {"emptySecond", "x||y", "", 1},
        {"notANumber", "a|b|c", "b", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pickArgumentField(r.text), r.field);
        EXPECT_EQ(textToInt(pickArgumentField(r.text), 1), r.asMode);
    }
}

TEST(CardReaderSettings, DefaultsAndValues) {
    testkit::TempProgramFolder pf;
    const std::string ini = pf.ini().string();
    ReaderSettings s = readReaderSettings(ini);
    EXPECT_EQ(s.deviceType, 1);
    EXPECT_EQ(s.comPort, "");
    EXPECT_FALSE(s.debug);
    ini::writeStrings(ini, kSettingsSection, {{"ComPort", "COM4"}, {"DeviceType", " 2 "}, {"debug", "1"}});
    s = readReaderSettings(ini);
    EXPECT_EQ(s.deviceType, 2);
    EXPECT_EQ(s.comPort, "COM4");
    EXPECT_TRUE(s.debug);
    EXPECT_EQ(settingsFileFor(pf.str()), ini);
    // Installed in IDC/ beside the main program: the parent's file.
    std::filesystem::create_directories(pf.path() / "IDC");
    EXPECT_EQ(std::filesystem::weakly_canonical(settingsFileFor(pf.str() + "IDC/")),
              std::filesystem::weakly_canonical(pf.ini()));
}

TEST(CardReaderLog, NewFileNoticeThenLines) {
    testkit::TempProgramFolder pf;
    ServiceLog log{logPathFor(pf.str(), std::time(nullptr)), false};
    log.line("first");
    log.debugLine("hidden");
    log.debug = true;
    log.debugLine("shown");
    const std::string text = testkit::readFile(log.path);
    EXPECT_NE(text.find(" :新创建！重要文件请勿删改！\n"), std::string::npos);
    EXPECT_NE(text.find("[srv] :first\n"), std::string::npos);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("[srv] :shown\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // A missing folder is not created: the line is lost.
    ServiceLog lost{pf.str() + "nowhere/CVR.txt", false};
    lost.line("x");
    EXPECT_FALSE(std::filesystem::exists(pf.path() / "nowhere"));
}

TEST(CardReaderSettings, ReaderLibraryNames) {
    struct Row { const char* name; const char* value; const char* library; };
    const Row rows[] = {
        {"empty", "", "libtermb.so"},          {"plain", "libVexaCardSim.so", "libVexaCardSim.so"},
        {"trimmed", " libX.so ", "libX.so"},   {"subFolder", "Lib/libX.so", "Lib/libX.so"},
        {"absolute", "/usr/lib/libX.so", "libtermb.so"}, {"parent", "../libX.so", "libtermb.so"},
        {"parentInside", "Lib/../../x.so", "libtermb.so"}, {"backslash", "Lib\\x.so", "libtermb.so"},
        {"folderOnly", "Lib/", "libtermb.so"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(libraryName(r.value, kCvrLibrary), r.library);
    }
    testkit::TempProgramFolder pf;
    const std::string ini = pf.ini().string();
    ReaderSettings s = readReaderSettings(ini);
    EXPECT_EQ(s.cvrLibrary, kCvrLibrary);
    EXPECT_EQ(s.synLibrary, kSynLibrary);
    EXPECT_EQ(s.kioskLibrary, kKioskLibrary);
    ini::writeStrings(ini, kSettingsSection,
                      {{"CvrLibrary", kSimLibrary}, {"SynLibrary", "/tmp/x.so"}, {"KioskLibrary", "Lib/libSim.so"}});
    s = readReaderSettings(ini);
    EXPECT_EQ(s.cvrLibrary, kSimLibrary);
    EXPECT_EQ(s.synLibrary, kSynLibrary);
    EXPECT_EQ(s.kioskLibrary, "Lib/libSim.so");
}
