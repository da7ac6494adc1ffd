// Clock and reboot-schedule records through a fixture terminal, the clock
// step, and the log export from a loopback FTP fixture.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <Devlinka.h>

#include "base/inifile.h"
#include "base/paths.h"
#include "devices/maintenance.h"
#include "ftp.h"
#include "terminal.h"
#include "testing/testkit.h"
#include "wire.h"

namespace {

using namespace devices;

// Control values are built into a record, set on the terminal, checked as stored bytes, then
// queried and read back. Checking the bytes as well catches a field misplaced the same way in both
// directions, which a round trip alone would miss.
TEST(Maintenance, ClockAndRebootRecordsRoundTrip) {
    testkit::usePrivatePicturePorts();
    ASSERT_EQ(Dvk_Init(), 0);
    devfixture::Terminal term;
    bool up = false;
    // A held port can still fail to open, so up to ten fresh pairs are tried and the loop ends at
    // the first success.
    for (int i = 0; i < 10 && !up; ++i)
        up = term.start(static_cast<std::uint16_t>(testkit::heldPort()), static_cast<std::uint16_t>(testkit::heldPort()));
    ASSERT_TRUE(up);
    const int h = Dvk_AddCamera("127.0.0.1");
    ASSERT_EQ(Dvk_ConnCamera(h, term.port(), 3), 0);

    // Nothing has been set yet, so this first query shows the terminal's initial clock: 2020-01-02
    // 03:04:05, zone 20.
    ClockValues c;
    DvkTimeRecord tr{};
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &tr), 0);
    readTimeRecord(tr, c);
    EXPECT_EQ(c.date, QDate(2020, 1, 2));
    EXPECT_EQ(c.time, QTime(3, 4, 5));
    EXPECT_EQ(c.zone, 20);
    c.date = QDate(2026, 12, 31);
    c.time = QTime(23, 58, 7);
    c.dateFormat = 2;
    c.timeFormat = 1;
    c.zone = 12;
    buildTimeRecord(c, tr);
    ASSERT_EQ(Dvk_TimeSetup(h, &tr), 0);
    const auto wire = term.stored(0x00010000);
    // The size is asserted before indexing, since the checks below read up to byte 9. The year
    // takes bytes 0 and 1; month, day, hour, minute, second, the two formats and the zone take one
    // byte each.
    ASSERT_GE(wire.size(), 10u);
    EXPECT_EQ(devfixture::get16(wire, 0), 2026);
    EXPECT_EQ(wire[2], 12);
    EXPECT_EQ(wire[3], 31);
    EXPECT_EQ(wire[4], 23);
    EXPECT_EQ(wire[5], 58);
    EXPECT_EQ(wire[6], 7);
    EXPECT_EQ(wire[7], 2);
    EXPECT_EQ(wire[8], 1);
    EXPECT_EQ(wire[9], 12);
    ClockValues back;
    ASSERT_EQ(Dvk_QueryTimeSetup(h, &tr), 0);
    readTimeRecord(tr, back);
    EXPECT_EQ(back.date, c.date);
    EXPECT_EQ(back.time, c.time);

    RebootValues r;
    r.enabled = true;
    r.day = 3;
    r.logLevel = 1;
    r.time = QTime(3, 5, 9);
    DvkRebootTimeRecord rr{};
    buildRebootRecord(r, rr);
    // The time is packed as hour * 65536 + minute * 256 + second: 3 * 65536 + 5 * 256 + 9 =
    // 197897.
    EXPECT_EQ(rr.timeOfDay, 197897u);
    ASSERT_EQ(Dvk_RebootTimeSetup(h, &rr), 0);
    const auto rw = term.stored(0x0001E007);
    ASSERT_EQ(rw.size(), 8u);
    EXPECT_EQ(rw[0], 1);
    EXPECT_EQ(rw[1], 1);
    EXPECT_EQ(rw[2], 3);
    EXPECT_EQ(devfixture::get32(rw, 4), 197897u);
    RebootValues rb;
    DvkRebootTimeRecord q{};
    ASSERT_EQ(Dvk_QueryRebootTimeSetup(h, &q), 0);
    readRebootRecord(q, rb);
    EXPECT_TRUE(rb.enabled);
    EXPECT_EQ(rb.day, 3);
    EXPECT_EQ(rb.logLevel, 1);
    EXPECT_EQ(rb.time, QTime(3, 5, 9));
    // The library is shut down before the terminal stops, so its connection is not cut from the
    // far side first.
    Dvk_UNinit();
    term.stop();
}

TEST(Maintenance, ClockStepZonesAndPaths) {
    // Seconds carry into minutes, minutes into hours, and the last second of the day wraps to
    // midnight.
    EXPECT_EQ(clockTick(QTime(23, 59, 59)), QTime(0, 0, 0));
    EXPECT_EQ(clockTick(QTime(10, 59, 59)), QTime(11, 0, 0));
    EXPECT_EQ(clockTick(QTime(10, 0, 59)), QTime(10, 1, 0));
    ASSERT_EQ(timeZoneItems().size(), 25);
    EXPECT_EQ(timeZoneItems()[kDefaultTimeZone], "（东八区）北京，重庆，广州，上海，香港，乌鲁木齐，台北，新加坡，佩思");
    // "/SysConfig.ini" has 14 characters, so 113 + 14 = 127 is the longest path accepted and 128
    // is refused.
    EXPECT_TRUE(fitsConfigPath(QString(113, 'a') + "/SysConfig.ini"));
    EXPECT_FALSE(fitsConfigPath(QString(114, 'a') + "/SysConfig.ini"));
    EXPECT_FALSE(fitsConfigPath(""));
    for (const char* bad : {"", "../evil", "..", "x/y", "a\\b"}) EXPECT_FALSE(safeRemoteName(bad)) << bad;
    // The length is passed explicitly because the embedded zero would otherwise end the name at
    // "a" and hide the case.
    EXPECT_FALSE(safeRemoteName(QByteArray("a\0b", 3)));
    for (const char* good : {"a.log", "dev_1", ".hidden"}) EXPECT_TRUE(safeRemoteName(good)) << good;
}

TEST(Maintenance, LogExportCopiesTheTreeAndRefusesEscapingNames) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    ini::writeString(app::settingsPath().toStdString(), "Device", "LogFtpUser", "loguser");
    ini::writeString(app::settingsPath().toStdString(), "Device", "LogFtpPassword", "s3cret");
    devfixture::FtpServer ftp;
    bool up = false;
    for (int i = 0; i < 10 && !up; ++i) up = ftp.start(static_cast<std::uint16_t>(testkit::heldPort()));
    ASSERT_TRUE(up);
    // The port is written after the start because it is known only then; logFtpLogin reads it back
    // below.
    ini::writeString(app::settingsPath().toStdString(), "Device", "LogFtpPort", std::to_string(ftp.port()));
    ftp.put("/log/subLog/main.log", {'m', 'a', 'i', 'n'});
    ftp.put("/log/subLog/dev_1/a.log", {'a'});
    ftp.put("/log/subLog/dev_1/b.log", {'b', 'b'});
    // This file really exists one level above the listed folder, so following "../evil" would
    // succeed and leave a copy for the search below to find.
    ftp.put("/log/evil", {'e'});
    // The listing is replaced by raw text with two usable names, two that contain a path separator
    // and one empty line. It gives no types, so the export has to find out that dev_1 is a folder.
    ftp.setListing("/log/subLog", "main.log\r\n../evil\r\nx/y\r\n\r\ndev_1\r\n");

    const QString out = QString::fromStdString(pf.str()) + "export";
    QDir().mkpath(out);
    const FtpLogin login = logFtpLogin("127.0.0.1");
    EXPECT_EQ(login.port, ftp.port());
    const LogExportResult r = exportTerminalLogs(login, out);
    EXPECT_TRUE(r.ok);
    // Refused names are reported in listing order, the empty line included, and do not make the
    // export fail.
    EXPECT_EQ(r.refused, QStringList({"../evil", "x/y", ""}));
    EXPECT_EQ(ftp.lastUser(), "loguser");
    EXPECT_EQ(ftp.lastPassword(), "s3cret");

    auto text = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString("<none>");
    };
    EXPECT_EQ(text(out + "/Log/subLog/main.log"), "main");
    EXPECT_EQ(text(out + "/Log/subLog/dev_1/a.log"), "a");
    EXPECT_EQ(text(out + "/Log/subLog/dev_1/b.log"), "bb");
    QStringList all;
    // The search starts at the program folder rather than the export folder, because an escaping
    // name would land outside its own target.
    QDirIterator it(QString::fromStdString(pf.str()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) all << it.next();
    for (const QString& f : all) EXPECT_FALSE(f.endsWith("evil") || f.endsWith("/y")) << f.toStdString();
    EXPECT_EQ(r.fetched.size(), 3);

    // Defaults of the settings.
    app::setProgramFolder(QString::fromStdString(pf.str()) + "none/");
    // No settings were written under this folder, so the login comes from the built-in defaults.
    const FtpLogin d = logFtpLogin("10.0.0.1");
    EXPECT_EQ(d.port, 21);
    EXPECT_EQ(d.user, "anonymous");
    EXPECT_EQ(d.password, "90817263");

    // No server: the export stops without a listing.
    ftp.stop();
    // The earlier login is used again; its port no longer has a server behind it.
    EXPECT_FALSE(exportTerminalLogs(login, out).ok);
}

}  // namespace
