// Database settings read from the settings file: odd files and stored secrets.
#include <gtest/gtest.h>

#include <string>

#include "base/inifile.h"
#include "testing/testkit.h"

namespace {

// A literal with embedded zero bytes, without its terminator.
template <std::size_t N>
std::string bytes(const char (&s)[N]) {
    return std::string(s, N - 1);
}

}  // namespace

#include <QStringList>

#include "db/engine.h"

namespace {

TEST(SqlConfig, OddSettingsFilesGiveTheDefaults) {
    struct Row { const char* name; std::string contents; };
    const Row rows[] = {
        {"missing", ""},
        {"empty", "\n"},
        {"notText", bytes("\x00\x01\x02\xff\xfe\x00[SC_SQLConfig\x00\n\x89PNG")},
        {"duplicates", "[SC_SQLConfig]\nSQLMode=\nSQLMode=3\n[SC_SQLConfig]\nSQLMode=1\nDBPort=\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        testkit::TempProgramFolder pf;
        if (std::string(r.name) != "missing") testkit::writeFile(pf.ini(), r.contents);
        const db::SqlConfig c = db::readSqlConfig(QString::fromStdString(pf.ini().string()));
        EXPECT_EQ(c.engine(), db::Engine::Embedded);
        EXPECT_EQ(c.embeddedPassword, "KT907315");
        EXPECT_TRUE(c.serverpass.isEmpty());
    }
}

}  // namespace

namespace {

TEST(SqlConfig, StoredSecretsSurviveTheSettingsFile) {
    testkit::TempProgramFolder pf;
    const QString path = QString::fromStdString(pf.ini().string());
    // Passwords whose scramble holds blanks, tabs or line breaks at any place.
    QStringList passwords = {"580947", " lead", "trail ", "a;b=c", "密码 1", "\"q\""};
    for (int c = 0x20; c < 0x7F; ++c) passwords << QString(4, QChar(c));
    for (const QString& p : passwords) {
        SCOPED_TRACE(p.toStdString());
        ASSERT_TRUE(ini::writeString(pf.ini().string(), "SC_SQLConfig", "serverpass", db::storedSecretText(p).toStdString()));
        EXPECT_EQ(db::readSqlConfig(path).serverpass, p);
    }
    // A value in the plain scrambled form is still taken.
    EXPECT_EQ(db::storedSecret(db::ScrambleDbPassword("sa")), "sa");
    EXPECT_EQ(db::storedSecret(""), "");
}

}  // namespace
