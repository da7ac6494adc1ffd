// Uninstaller: settings names, folder copy and removal guards, the two
// stages, shortcut removal, kept data, and the ending of stand-in programs
// and of a private database server.
#include "base/autostart.h"
#include "base/inifile.h"
#include "testing/testkit.h"
#include "uninstall/uninstall.h"
#include "watchdog/watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using testkit::readFile;
using testkit::writeFile;

namespace {

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A temporary folder holding an installation "Vardeliq" beside its sibling.
struct Layout {
    // Must stay declared before install, whose initialiser reads it: members are initialised in
    // order of declaration.
    testkit::TempProgramFolder root;
    fs::path install = root.path() / "Vardeliq";
    // The files stand for different fates. Data, iniconfig, SaveFacePic and MySql come back after
    // a run that keeps the data; the program, the uninstaller, LOG and the library go. The two
    // files named DravikData.db differ in content, "db" and "template", so a mix-up of the
    // database and its template shows.
    Layout() {
        writeFile(install / "Vardeliq", "program");
        writeFile(install / "UnInstall", "uninstaller");
        writeFile(install / "Data" / "DravikData.db", "db");
        writeFile(install / "Data" / "initData" / "DravikData.db", "template");
        writeFile(install / "iniconfig" / "DravikConfig.ini", "[Con]\nRunFlag=0\n");
        writeFile(install / "SaveFacePic" / "a.jpg", "face");
        writeFile(install / "MySql" / "data" / "ibdata1", "innodb");
        writeFile(install / "LOG" / "20260101" / "x.txt", "log");
        writeFile(install / "libDevlinka.so", "lib");
    }
    // A stage folder whose marker names `folder`.
    fs::path stage(const std::string& folder) {
        // Each call rewrites the same marker, so the folder named last is the one that counts. The
        // path comes back without a trailing slash; callers that pass it on as a program folder
        // add one.
        const fs::path s = root.path() / "stage";
        writeFile(s / "InPath.ini", folder + "\n");
        return s;
    }
};

// The order is confirm, then keep: answers(true, false) goes ahead and drops the data. Both
// replies are captured by value, so the callbacks stay valid after this function has returned.
uninstall::Dialogs answers(bool confirm, bool keep) {
    return {[confirm] { return confirm; }, [keep] { return keep; }};
}

// A file that cannot be removed while this lives (the immutable flag).
class Unremovable {
public:
    // Setting the flag needs a privilege and a file system that supports it, so a test has to ask
    // ok() before it relies on the block. Declare the object after the Layout: it is then
    // destroyed first and lifts the flag before the temporary folder is removed.
    explicit Unremovable(const fs::path& file) : file_(file) { ok_ = setFlag(true); }
    ~Unremovable() { release(); }
    bool ok() const { return ok_; }
    void release() {
        // ok_ makes a second call harmless, such as the destructor's after an explicit release.
        if (ok_) setFlag(false);
        ok_ = false;
    }

private:
    bool setFlag(bool on) {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        // The present flags are read first and one bit is changed, so the file's other attributes
        // survive. When the read fails, nothing is written.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    fs::path file_;
    bool ok_ = false;
};

bool alive(qint64 pid) {
    QFile st("/proc/" + QString::number(pid) + "/stat");
    if (!st.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = st.readAll();
    // The program name stands in parentheses and may itself contain one, so the last ')' ends it.
    // In "42 (Vardeliq) S 1" that is index 12, and the state letter S is at index 14.
    const qsizetype close = s.lastIndexOf(')');
    // Z marks a process that has ended but was not yet collected by its parent. It still has a
    // stat file, yet counts as gone here.
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z';
}

}  // namespace

TEST(UninstallNames, DefaultsValuesAndUnsafeNames) {
    testkit::TempProgramFolder pf;
    const fs::path ini = pf.path() / "regClient.ini";
    // The settings file does not exist yet, so both names are the defaults.
    auto n = uninstall::ReadShortcutNames(q(ini));
    EXPECT_EQ(n.softName, "Vardeliq");
    EXPECT_EQ(n.groupName, "Vardeliq");
    writeFile(ini, "[reg]\nSoftName=门禁管理\nGroupName=Orvane\n");
    n = uninstall::ReadShortcutNames(q(ini));
    EXPECT_EQ(n.softName, "门禁管理");
    EXPECT_EQ(n.groupName, "Orvane");
    // The group name becomes the name of a folder to delete under the applications folder, as the
    // shortcut test shows. There ".." would mean the parent, so a name with path parts gives way
    // to the default.
    writeFile(ini, "[reg]\nSoftName=../../x\nGroupName=..\n");
    n = uninstall::ReadShortcutNames(q(ini));
    EXPECT_EQ(n.softName, "Vardeliq");
    EXPECT_EQ(n.groupName, "Vardeliq");
}

TEST(UninstallFolders, CopyKeepsExistingFilesAndCopiesLinksAsLinks) {
    testkit::TempProgramFolder pf;
    const fs::path src = pf.path() / "src", dst = pf.path() / "dst";
    writeFile(src / "a.txt", "new");
    writeFile(src / "sub" / "deep" / "b.txt", "b");
    // Present on both sides with different content: "old" has to survive, since CopyFolder fills
    // gaps and does not overwrite.
    writeFile(dst / "a.txt", "old");
    writeFile(pf.path() / "outside.txt", "outside");
    // The target lies outside the source. A copy that followed the link would leave a regular file
    // in dst, which the is_symlink check would catch.
    fs::create_symlink(pf.path() / "outside.txt", src / "link");
    EXPECT_TRUE(uninstall::CopyFolder(q(src), q(dst)));
    EXPECT_EQ(readFile(dst / "a.txt"), "old");
    EXPECT_EQ(readFile(dst / "sub" / "deep" / "b.txt"), "b");
    EXPECT_TRUE(fs::is_symlink(dst / "link"));
    // Missing or empty sources copy nothing.
    EXPECT_TRUE(uninstall::CopyFolder(q(pf.path() / "missing"), q(pf.path() / "t2")));
    EXPECT_FALSE(fs::exists(pf.path() / "t2"));
    // Qt takes an empty path for the current folder, so this call could otherwise copy the working
    // directory of the test.
    EXPECT_TRUE(uninstall::CopyFolder("", q(pf.path() / "t3")));
    EXPECT_FALSE(fs::exists(pf.path() / "t3"));
}

TEST(UninstallFolders, RemovalDoesNotFollowLinksAndRefusesRootAndHome) {
    testkit::TempProgramFolder pf;
    writeFile(pf.path() / "keep" / "precious.txt", "x");
    writeFile(pf.path() / "gone" / "f.txt", "y");
    // A link to a folder inside the tree to be removed. Following it would empty keep, so only the
    // link itself may go.
    fs::create_directory_symlink(pf.path() / "keep", pf.path() / "gone" / "to-keep");
    EXPECT_TRUE(uninstall::DeleteFolderTree(q(pf.path() / "gone")));
    EXPECT_FALSE(fs::exists(pf.path() / "gone"));
    EXPECT_EQ(readFile(pf.path() / "keep" / "precious.txt"), "x");
    // This names the real root folder and the next call the home folder, so the refusal has to
    // come before the first deletion; returning false afterwards would be too late.
    EXPECT_FALSE(uninstall::DeleteFolderTree("/"));
    EXPECT_FALSE(uninstall::DeleteFolderTree(QDir::homePath()));
    EXPECT_TRUE(QDir::home().exists());
}

TEST(UninstallFolders, InstallFolderCheck) {
    Layout l;
    writeFile(l.root.path() / "plain" / "file.txt", "x");
    const std::string home = QDir::homePath().toStdString();
    // A folder passes when it is absolute, exists and looks like an installation; a trailing slash
    // makes no difference. "C:\\" is not an absolute path here, and "plain" exists but holds only
    // an unrelated file.
    const struct {
        std::string folder;
        bool ok;
    } cases[] = {{l.install.string(), true},  {l.install.string() + "/", true}, {"", false}, {"/", false},
                 {"C:\\", false},             {"relative/Vardeliq", false},     {home, false},
                 {(l.root.path() / "plain").string(), false}, {(l.root.path() / "missing").string(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(!uninstall::CheckedInstallFolder(QString::fromStdString(c.folder)).isEmpty(), c.ok) << c.folder;
}

TEST(UninstallStages, StageOneCopiesItselfWithMarkerAndNames) {
    Layout l;
    // Stage 1 has to take these names along, because stage 2 reads them from its own folder.
    writeFile(l.install / "regClient.ini", "[reg]\nSoftName=S\nGroupName=G\n");
    const fs::path tmp = l.root.path() / "tmp";
    fs::create_directories(tmp);
    const QString copy = uninstall::PrepareStage2(q(l.install / "UnInstall"), q(tmp));
    ASSERT_FALSE(copy.isEmpty());
    const QString stage = QFileInfo(copy).absolutePath() + "/";
    EXPECT_TRUE(stage.startsWith(q(tmp)));
    EXPECT_EQ(QFileInfo(copy).fileName(), "UnInstall");
    EXPECT_EQ(readFile(copy.toStdString()), "uninstaller");
    // The marker in this folder decides what stage 2 deletes, so other accounts may neither read
    // nor write there.
    EXPECT_EQ(QFileInfo(stage).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    EXPECT_TRUE(uninstall::IsStage2(stage));
    // The installation folder holds no marker, and that is what tells stage 1 from stage 2.
    EXPECT_FALSE(uninstall::IsStage2(q(l.install) + "/"));
    // The folder comes back exactly as it was, without a line end or an added slash.
    EXPECT_EQ(uninstall::ReadInstallFolder(stage), q(l.install));
    EXPECT_EQ(uninstall::ReadShortcutNames(stage + "regClient.ini").groupName, "G");
}

TEST(UninstallShortcuts, GroupDesktopAndAutostartEntriesGo) {
    testkit::TempProgramFolder pf;
    const fs::path apps = pf.path() / "applications", desk = pf.path() / "Desktop", cfg = pf.path() / "config";
    const fs::path install = pf.path() / "Vardeliq";
    // Redirects the autostart folder into the temporary one, so the real entry of the account
    // stays untouched. The setting holds for the whole process and outlives this test, which is
    // why each test that may reach the entry sets its own.
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    writeFile(apps / "Orvane" / "Vardeliq.desktop", "x");
    writeFile(apps / "Orvane" / "Tools" / "Sub.desktop", "x");
    writeFile(apps / "Other" / "o.desktop", "x");
    writeFile(desk / "门禁.desktop", "x");
    writeFile(desk / "else.desktop", "x");
    ASSERT_TRUE(app::enableAutostart(q(install / "Vardeliq")));
    writeFile(cfg / "autostart" / "other.desktop", "x");
    // The folders are given as desktop, then applications, and the names as program, then group.
    // The program name selects 门禁.desktop on the desktop; the group name selects the whole folder
    // Orvane, with its sub-folder Tools.
    uninstall::RemoveShortcuts({q(desk), q(apps)}, {"门禁", "Orvane"}, q(install));
    EXPECT_FALSE(fs::exists(apps / "Orvane"));
    EXPECT_FALSE(fs::exists(desk / "门禁.desktop"));
    // The entry is called Dravik.desktop whatever the program's own name is.
    EXPECT_FALSE(fs::exists(cfg / "autostart" / "Dravik.desktop"));
    EXPECT_TRUE(fs::exists(apps / "Other" / "o.desktop"));
    EXPECT_TRUE(fs::exists(desk / "else.desktop"));
    EXPECT_TRUE(fs::exists(cfg / "autostart" / "other.desktop"));
}

// The autostart entry goes only when it starts a program of the folder
// being removed.
TEST(UninstallShortcuts, AutostartEntryOfAnotherProgramStays) {
    testkit::TempProgramFolder pf;
    const fs::path cfg = pf.path() / "config", entry = cfg / "autostart" / "Dravik.desktop";
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    // Space, dollar sign, quotes, backtick and backslash need escaping in the Exec line of a
    // desktop entry. The path has to survive being written and read back, or the first two rows
    // would not be recognised as belonging to this folder.
    const fs::path install = pf.path() / "安装 $HOME \"q\"`x`\\";
    const struct {
        const char* name;
        std::string program;  // written with enableAutostart; "" = the entry text below
        std::string text;
        bool removed;
    } cases[] = {
        {"own program", (install / "Vardeliq").string(), "", true},
        {"own program in a sub-folder", (install / "bin" / "Vardeliq").string(), "", true},
        {"another installation", (pf.path() / "Vardeliq2" / "Vardeliq").string(), "", false},
        {"a folder named like it", install.string() + "x/Vardeliq", "", false},
        {"a bare name", "Vardeliq", "", false},
        {"no Exec", "", "[Desktop Entry]\nName=x\n", false},
    };
    // The rows share one entry file; a row that leaves the entry behind is followed by one that
    // writes it anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.program.empty()) writeFile(entry, c.text);
        else ASSERT_TRUE(app::enableAutostart(QString::fromStdString(c.program)));
        // With no shell folders and no names given, the autostart entry is the only thing this
        // call can remove.
        uninstall::RemoveShortcuts({}, {}, q(install));
        EXPECT_EQ(!fs::exists(entry), c.removed);
    }
}

TEST(UninstallRun, KeepDataWithoutPerPicRebuildsAnOldBackup) {
    Layout l;
    const fs::path bak = l.root.path() / "Vardeliqbak";
    // A loose file at the top of the backup belongs to none of the kept folders, so it must not
    // turn up in the installation. An old picture inside SaveFacePic is treated differently, as a
    // later test shows.
    writeFile(bak / "stale.txt", "old run");
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
    const fs::path stage = l.stage(l.install.string());
    QString error;
    EXPECT_EQ(uninstall::RunUninstall(q(stage) + "/", {}, answers(true, true), &error), uninstall::Outcome::Kept)
        << error.toStdString();
    // The backup is only a stopover: the data is back in the installation folder and Vardeliqbak
    // is gone.
    EXPECT_FALSE(fs::exists(bak));
    EXPECT_EQ(readFile(l.install / "Data" / "DravikData.db"), "db");
    EXPECT_EQ(readFile(l.install / "Data" / "initData" / "DravikData.db"), "template");
    EXPECT_TRUE(fs::exists(l.install / "iniconfig" / "DravikConfig.ini"));
    EXPECT_EQ(readFile(l.install / "SaveFacePic" / "a.jpg"), "face");
    EXPECT_EQ(readFile(l.install / "MySql" / "data" / "ibdata1"), "innodb");
    // The layout has no PerPic folder, and keeping the data must not create an empty one.
    EXPECT_FALSE(fs::exists(l.install / "PerPic"));
    EXPECT_FALSE(fs::exists(l.install / "Vardeliq"));
    EXPECT_FALSE(fs::exists(l.install / "LOG"));
    EXPECT_FALSE(fs::exists(l.install / "libDevlinka.so"));
    EXPECT_FALSE(fs::exists(l.install / "stale.txt"));
}

namespace {

// A keep-data run while no file above 1 MiB can be written (a full disk
// for the large files): their copies fail.
uninstall::Outcome runWithoutFilesOver1MiB(const fs::path& stage, QString* error) {
    // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets that
    // write fail with an error which the copy can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit drops, to 1,048,576 bytes. The hard limit stays, so the old value can be
    // restored without privileges.
    small.rlim_cur = 1 << 20;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        // ADD_FAILURE is used because the ASSERT macros need a function that returns void.
        ADD_FAILURE() << "the file-size limit could not be set";
        return uninstall::Outcome::Failed;
    }
    const auto outcome = uninstall::RunUninstall(q(stage) + "/", {}, answers(true, true), error);
    // The limit covers the whole process, so it has to be lifted before the test writes its own
    // large files.
    setrlimit(RLIMIT_FSIZE, &old);
    return outcome;
}

}  // namespace

TEST(UninstallRun, FailedBackupRemovesNothing) {
    Layout l;
    // 2 << 20 is 2,097,152 bytes, twice the limit; the other files are a few bytes long and still
    // get copied.
    writeFile(l.install / "PerPic" / "big.jpg", std::string(2 << 20, 'p'));
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
    // Files above 1 MiB cannot be written now: the copy of big.jpg fails.
    QString error;
    const auto outcome = runWithoutFilesOver1MiB(l.stage(l.install.string()), &error);
    EXPECT_EQ(outcome, uninstall::Outcome::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(fs::exists(l.install / "Vardeliq"));
    EXPECT_EQ(fs::file_size(l.install / "PerPic" / "big.jpg"), 2u << 20);
    // What was copied before the failure stays in the backup; the installation is whole, so
    // nothing depends on it yet.
    EXPECT_EQ(readFile(l.root.path() / "Vardeliqbak" / "Data" / "DravikData.db"), "db");
}

// A failed copy leaves a partial backup beside a whole installation that is
// used on; a later run keeps the installation's data, the live copy: its
// database, settings and whole pictures replace the backup's older files,
// and an entry found only in the backup (a picture purged since) stays.
TEST(UninstallRun, ALaterRunKeepsTheCurrentDataOverAnOldPartialBackup) {
    Layout l;
    const fs::path bak = l.root.path() / "Vardeliqbak";
    const std::string big(2 << 20, 'p');
    writeFile(l.install / "PerPic" / "big.jpg", big);
    // Copied by the first run and then deleted from the installation below, so that the backup
    // holds the only copy.
    writeFile(l.install / "SaveFacePic" / "202301" / "old.jpg", "purged later");
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
    const fs::path stage = l.stage(l.install.string());
    QString error;
    const auto first = runWithoutFilesOver1MiB(stage, &error);
    ASSERT_EQ(first, uninstall::Outcome::Failed);
    // The message has to name the backup folder, since that is where the user finds the copied
    // data.
    ASSERT_TRUE(error.contains(q(bak))) << error.toStdString();
    ASSERT_TRUE(fs::exists(bak / "SaveFacePic" / "202301" / "old.jpg"));
    // The copy that failed left no part of the picture under its name; one
    // cut by an older copy is replaced all the same.
    EXPECT_FALSE(fs::exists(bak / "PerPic" / "big.jpg"));
    // Plays a picture cut off at 1,048,576 of its 2,097,152 bytes. A rule that kept existing files
    // would leave this half in place; the size check after the second run tells the two apart.
    writeFile(bak / "PerPic" / "big.jpg", big.substr(0, 1 << 20));

    // The program is used on; the nightly purge removes the old picture.
    writeFile(l.install / "Data" / "DravikData.db", "db of today");
    writeFile(l.install / "iniconfig" / "DravikConfig.ini", "[Basic]\nRecordMonth=24\n");
    fs::remove_all(l.install / "SaveFacePic" / "202301");

    error.clear();
    EXPECT_EQ(uninstall::RunUninstall(q(stage) + "/", {}, answers(true, true), &error), uninstall::Outcome::Kept)
        << error.toStdString();
    EXPECT_FALSE(fs::exists(bak));
    // The installation's file wins over the older "db" which the first run put into the backup.
    EXPECT_EQ(readFile(l.install / "Data" / "DravikData.db"), "db of today");
    EXPECT_EQ(readFile(l.install / "iniconfig" / "DravikConfig.ini"), "[Basic]\nRecordMonth=24\n");
    ASSERT_TRUE(fs::exists(l.install / "PerPic" / "big.jpg"));
    EXPECT_EQ(fs::file_size(l.install / "PerPic" / "big.jpg"), big.size());
    EXPECT_EQ(readFile(l.install / "SaveFacePic" / "a.jpg"), "face");
    // The second run found this picture only in the backup, so merging must not drop what the
    // installation lacks.
    EXPECT_EQ(readFile(l.install / "SaveFacePic" / "202301" / "old.jpg"), "purged later");
    EXPECT_FALSE(fs::exists(l.install / "Vardeliq"));
    // No staging file of a copy is left among the kept data.
    for (const auto& e : fs::recursive_directory_iterator(l.install))
        EXPECT_EQ(e.path().filename().string().rfind('.', 0), std::string::npos) << e.path();
}

// A removal that stops half-way leaves the data in the backup folder; a run
// after it adds to that folder instead of starting it anew.
TEST(UninstallRun, KeptDataSurvivesAFailedRemovalAndASecondRun) {
    Layout l;
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
    const fs::path bak = l.root.path() / "Vardeliqbak";
    // While this file cannot go, its folder cannot either, but the entries around it can. That
    // gives a removal which stops part of the way through.
    Unremovable stuck(l.install / "UnInstall");
    if (!stuck.ok()) GTEST_SKIP() << "the immutable flag cannot be set here";
    const fs::path stage = l.stage(l.install.string());
    const QString bakText = q(bak);
    // Which entries the removal reaches before it stops depends on the order of the directory
    // listing. So content counts as kept in either place, the installation or the backup.
    auto kept = [&](const fs::path& rel, const std::string& content) {
        return (fs::exists(l.install / rel) && readFile(l.install / rel) == content) ||
               (fs::exists(bak / rel) && readFile(bak / rel) == content);
    };
    QString error;
    EXPECT_EQ(uninstall::RunUninstall(q(stage) + "/", {}, answers(true, true), &error), uninstall::Outcome::Failed);
    EXPECT_TRUE(error.contains(bakText)) << error.toStdString();
    EXPECT_TRUE(kept("Data/DravikData.db", "db"));
    // After a failed removal the backup has to be complete, since nothing has been brought back
    // from it.
    EXPECT_EQ(readFile(bak / "Data" / "DravikData.db"), "db");
    EXPECT_EQ(readFile(bak / "SaveFacePic" / "a.jpg"), "face");
    // Whatever of the kept folders the removal reached first is gone.
    for (const char* sub : {"Data", "iniconfig", "SaveFacePic"}) fs::remove_all(l.install / sub);
    // The second run meets the same obstacle only if this file is still there.
    ASSERT_TRUE(fs::exists(l.install / "UnInstall"));

    error.clear();
    // The backup now holds the only copy of three folders, so starting it anew would lose them.
    // Failed rather than Refused also shows that a half-emptied folder is still accepted as an
    // installation.
    EXPECT_EQ(uninstall::RunUninstall(q(stage) + "/", {}, answers(true, true), &error), uninstall::Outcome::Failed);
    EXPECT_TRUE(error.contains(bakText)) << error.toStdString();
    EXPECT_EQ(readFile(bak / "Data" / "DravikData.db"), "db");
    EXPECT_EQ(readFile(bak / "iniconfig" / "DravikConfig.ini"), "[Con]\nRunFlag=0\n");
    EXPECT_EQ(readFile(bak / "SaveFacePic" / "a.jpg"), "face");
    EXPECT_EQ(readFile(bak / "MySql" / "data" / "ibdata1"), "innodb");

    // Once the entry can go, the kept data ends up in the installation folder.
    stuck.release();
    // The installation lacks the three folders deleted above, so the files checked below can only
    // have come from the backup.
    EXPECT_EQ(uninstall::RunUninstall(q(stage) + "/", {}, answers(true, true), &error), uninstall::Outcome::Kept)
        << error.toStdString();
    EXPECT_FALSE(fs::exists(bak));
    EXPECT_EQ(readFile(l.install / "Data" / "DravikData.db"), "db");
    EXPECT_EQ(readFile(l.install / "iniconfig" / "DravikConfig.ini"), "[Con]\nRunFlag=0\n");
    EXPECT_EQ(readFile(l.install / "SaveFacePic" / "a.jpg"), "face");
    EXPECT_FALSE(fs::exists(l.install / "UnInstall"));
}

// The shortcuts stay while the installation does: a refused or failed run
// leaves them; the run that removes it leaves another's autostart entry.
TEST(UninstallRun, ShortcutsGoOnlyWithTheInstallation) {
    Layout l;
    const fs::path apps = l.root.path() / "applications", desk = l.root.path() / "Desktop",
                   cfg = l.root.path() / "cfg", entry = cfg / "autostart" / "Dravik.desktop";
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    const uninstall::ShellFolders shell{q(desk), q(apps)};
    // No regClient.ini is written in this test, so the program name and the group name are both
    // the default, Vardeliq.
    writeFile(apps / "Vardeliq" / "Vardeliq.desktop", "x");
    writeFile(desk / "Vardeliq.desktop", "x");
    ASSERT_TRUE(app::enableAutostart(q(l.install / "Vardeliq")));
    // True only while the group entry, the desktop entry and the autostart entry all exist; the
    // loss of a single one fails the check.
    auto present = [&] {
        return fs::exists(apps / "Vardeliq" / "Vardeliq.desktop") && fs::exists(desk / "Vardeliq.desktop") &&
               fs::exists(entry);
    };
    QString error;
    writeFile(l.root.path() / "plain" / "file.txt", "x");
    // The marker names a folder that is no installation. The run must not touch the shortcuts,
    // although they carry the default names it would look for.
    EXPECT_EQ(uninstall::RunUninstall(q(l.stage((l.root.path() / "plain").string())) + "/", shell,
                                      answers(true, false), &error),
              uninstall::Outcome::Refused);
    EXPECT_TRUE(present());
    {
        // The inner block ends the object's life, which lifts the flag before the run that has to
        // succeed. Where the flag cannot be set, just this middle part is left out.
        Unremovable stuck(l.install / "UnInstall");
        if (stuck.ok()) {
            EXPECT_EQ(uninstall::RunUninstall(q(l.stage(l.install.string())) + "/", shell, answers(true, false),
                                              &error),
                      uninstall::Outcome::Failed);
            EXPECT_TRUE(present());
        }
    }
    // There is a single autostart entry, so this call points it at the other installation. The
    // last run must then leave it alone, while the group and desktop entries go.
    ASSERT_TRUE(app::enableAutostart(q(l.root.path() / "Vardeliq2" / "Vardeliq")));
    EXPECT_EQ(uninstall::RunUninstall(q(l.stage(l.install.string())) + "/", shell, answers(true, false), &error),
              uninstall::Outcome::Removed)
        << error.toStdString();
    EXPECT_FALSE(fs::exists(apps / "Vardeliq"));
    EXPECT_FALSE(fs::exists(desk / "Vardeliq.desktop"));
    EXPECT_EQ(app::autostartProgram(), q(l.root.path() / "Vardeliq2" / "Vardeliq"));
}

TEST(UninstallRun, RemoveCancelAndRefusedMarker) {
    Layout l;
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
    QString error;
    // Cancelled: nothing happens.
    EXPECT_EQ(uninstall::RunUninstall(q(l.stage(l.install.string())) + "/", {}, answers(false, false), &error),
              uninstall::Outcome::Cancelled);
    EXPECT_TRUE(fs::exists(l.install / "Vardeliq"));
    // A marker naming a root or a folder that is not an installation is refused.
    for (const std::string& bad : {std::string("/"), std::string("C:\\"), (l.root.path() / "stage").string()}) {
        // The third marker names the stage folder itself: it exists and is absolute, but is no
        // installation. The user's confirmation does not override the refusal.
        EXPECT_EQ(uninstall::RunUninstall(q(l.stage(bad)) + "/", {}, answers(true, false), &error),
                  uninstall::Outcome::Refused)
            << bad;
    }
    EXPECT_TRUE(fs::exists(l.root.path() / "stage" / "InPath.ini"));
    // Not kept: the whole folder goes, its sibling stays.
    writeFile(l.root.path() / "neighbour" / "n.txt", "n");
    EXPECT_EQ(uninstall::RunUninstall(q(l.stage(l.install.string())) + "/", {}, answers(true, false), &error),
              uninstall::Outcome::Removed);
    // Without kept data the installation folder itself disappears, not just its contents.
    EXPECT_FALSE(fs::exists(l.install));
    EXPECT_TRUE(fs::exists(l.root.path() / "neighbour" / "n.txt"));
}

TEST(UninstallProcesses, EndsSuiteProgramsByExactName) {
    Layout l;
    const QString folder = q(l.install) + "/";
    for (const char* name : {"Vardeliq", "IDLectorim", "VardeliqX"}) {
        // The layout already wrote a text file called Vardeliq, and copy_file reports an error
        // when its target exists.
        fs::remove(l.install / name);
        fs::copy_file(VQ_STANDIN_PROGRAM, l.install / name);
    }
    QList<qint64> pids;
    for (const char* name : {"Vardeliq", "IDLectorim", "VardeliqX"}) {
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached(folder + name, {"30"}, folder, &pid));
        pids << pid;
    }
    // Waits up to 100 x 20 ms = 2 s for all three; a process that had not started yet would look
    // the same as one that was ended.
    for (int i = 0; i < 100 && !(alive(pids[0]) && alive(pids[1]) && alive(pids[2])); ++i) QThread::msleep(20);
    uninstall::KillSuiteProcesses(folder);
    EXPECT_FALSE(alive(pids[0]));
    EXPECT_FALSE(alive(pids[1]));
    // VardeliqX begins with the name of a suite program, so it survives only if whole names are
    // compared.
    EXPECT_TRUE(alive(pids[2]));
    watchdog::KillTask("VardeliqX", folder);
    EXPECT_FALSE(alive(pids[2]));
}

TEST(UninstallProcesses, StopsTheDatabaseServerBesideTheProgram) {
    Layout l;
    const fs::path mysql = l.install / "MySql";
    fs::copy_file(VQ_LOCAL_MYSQL_SCRIPT, mysql / "local-mysql.sh");
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCAL_MYSQL_ROOT_PASSWORD", "fixture-only");
    start.setProcessEnvironment(env);
    // Joins the error output to the normal one, so a failed start prints everything the script
    // said.
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start("bash", {q(mysql / "local-mysql.sh"), "start", q(mysql), QString::number(testkit::heldPort())});
    ASSERT_TRUE(start.waitForFinished(120000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAll().toStdString();
    // The script has ended and the server runs on by itself, so its pid has to come from the pid
    // file, not from the QProcess.
    const qint64 pid = QString::fromStdString(readFile(mysql / "mysqld.pid")).trimmed().toLongLong();
    ASSERT_TRUE(alive(pid));
    EXPECT_TRUE(uninstall::IsOwnDatabaseServer(pid, q(mysql / "mysqld.pid")));
    // The same live process with another pid file is not this installation's server: the pid alone
    // proves nothing.
    EXPECT_FALSE(uninstall::IsOwnDatabaseServer(pid, q(l.root.path() / "other" / "mysqld.pid")));
    // The folder comes without a trailing slash here and with one in the test before; both forms
    // have to work.
    const uninstall::SuiteStop stop = uninstall::KillSuiteProcesses(q(l.install));
    EXPECT_EQ(stop.server.state, uninstall::ServerStop::Stopped);
    EXPECT_EQ(stop.server.pid, pid);
    EXPECT_TRUE(stop.notes().isEmpty());
    EXPECT_FALSE(alive(pid));
    EXPECT_FALSE(fs::exists(mysql / "mysqld.pid"));
    // With the pid file gone, a second stop finds nothing to do and reports that instead of an
    // error.
    EXPECT_EQ(uninstall::StopDatabaseServer(q(l.install)).state, uninstall::ServerStop::NotRunning);
}

// A pid file left from an earlier boot may name any process: one that is not
// the server of that folder is left running, and the uninstall says so.
TEST(UninstallProcesses, StalePidFileLeavesTheProcessRunning) {
    struct Row { const char* name; const char* exeName; QStringList args; };
    // Each row lacks one part of the proof of ownership: the first has the wrong program name, the
    // second names another folder's pid file, and the third has the right name but no pid file on
    // its command line.
    const Row rows[] = {
        {"unrelatedProgram", "editor", {"60"}},
        {"serverOfAnotherFolder", "mariadbd", {"--pid-file=/var/lib/elsewhere/mysqld.pid", "60"}},
        {"serverNamedWithoutItsPidFile", "mysqld", {"60"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Layout l;
        setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
        // The program lies outside the installation, so neither the removal of the folder nor the
        // ending of suite programs by folder reaches it.
        const fs::path bin = l.root.path() / "bin";
        fs::create_directories(bin);
        fs::copy_file(VQ_STANDIN_PROGRAM, bin / r.exeName);
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached(q(bin / r.exeName), r.args, q(bin), &pid));
        for (int i = 0; i < 100 && !alive(pid); ++i) QThread::msleep(20);
        // Makes the installation's pid file name the foreign process, as a leftover file does once
        // its number has been given out again.
        writeFile(l.install / "MySql" / "mysqld.pid", std::to_string(pid) + "\n");
        fs::copy_file(VQ_LOCAL_MYSQL_SCRIPT, l.install / "MySql" / "local-mysql.sh");

        // Called directly first, then once more through RunUninstall. The pid file has to stay in
        // place in between, because the second call needs it to reach the same finding and write
        // its note.
        const uninstall::ServerStop stop = uninstall::StopDatabaseServer(q(l.install));
        EXPECT_EQ(stop.state, uninstall::ServerStop::StalePidFile);
        EXPECT_EQ(stop.pid, pid);
        QString error;
        QStringList notes;
        EXPECT_EQ(uninstall::RunUninstall(q(l.stage(l.install.string())) + "/", {}, answers(true, false), &error,
                                          &notes),
                  uninstall::Outcome::Removed)
            << error.toStdString();
        EXPECT_FALSE(fs::exists(l.install));
        EXPECT_TRUE(alive(pid));
        // Checked with ASSERT because the next line reads notes[0], which must not happen on an
        // empty list.
        ASSERT_EQ(notes.size(), 1);
        EXPECT_NE(notes[0].indexOf(QString::number(pid)), -1) << notes[0].toStdString();
        watchdog::KillTask(r.exeName, q(bin));
        EXPECT_FALSE(alive(pid));
    }
}

// The watchdog of the installation is asked to quit and gone before the
// files are: it neither restarts the main program nor writes its log into
// the removed folder.
TEST(UninstallProcesses, WatchdogStopsBeforeTheFilesGo) {
    Layout l;
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);
    fs::remove(l.install / "Vardeliq");
    fs::copy_file(VQ_STANDIN_PROGRAM, l.install / "Vardeliq");
    fs::copy_file(testkit::buildProgramFolder() / "VexaDaemon", l.install / "VexaDaemon");
    // Nothing answers the probe: the watchdog restarts the stand-in again and again.
    const testkit::RefusingPort closed;
    // Intval counts milliseconds, so 300 makes the probes follow each other quickly and the
    // uninstall meets a watchdog that is busy restarting.
    writeFile(l.install / "iniconfig" / "DravikConfig.ini",
              "[Con]\nRunFlag=0\nServerPort=" + std::to_string(closed.port()) + "\nIntval=300\n");
    const fs::path runtime = l.root.path() / "run";
    fs::create_directories(runtime);
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A runtime folder of its own keeps what the daemon puts there apart from the user's session.
    env.insert("XDG_RUNTIME_DIR", q(runtime));
    daemon.setProcessEnvironment(env);
    daemon.start(q(l.install / "VexaDaemon"), {});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    // started.log is the sign that the main program was launched. The wait lasts at most 200 x 50
    // ms = 10 s.
    for (int i = 0; i < 200 && !fs::exists(l.install / "started.log"); ++i) QThread::msleep(50);
    ASSERT_TRUE(fs::exists(l.install / "started.log")) << "the watchdog did not restart the main program";

    QString error;
    QStringList notes;
    EXPECT_EQ(uninstall::RunUninstall(q(l.stage(l.install.string())) + "/", {}, answers(true, true), &error, &notes),
              uninstall::Outcome::Kept)
        << error.toStdString();
    // It ended by the stop command, before the removal.
    EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
    // The daemon is a direct child of the test; waitForFinished collects it and makes its exit
    // status available.
    EXPECT_TRUE(daemon.waitForFinished(1000));
    // NormalExit means that it returned by itself; an end by a signal would be reported as
    // CrashExit.
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    // Readable because this run keeps the data, iniconfig included. The stop command must not stay
    // in the settings, or a watchdog started later would find it.
    EXPECT_EQ(ini::readString((l.install / "iniconfig" / "DravikConfig.ini").string(), "Con", "RunFlag", ""), "0");
    // Nothing comes back into the folder: no log, no restarted main program.
    QThread::msleep(1500);
    // The 1500 ms before this check cover five probe intervals of 300 ms, time enough for a
    // surviving watchdog to restart the program or write its log.
    EXPECT_FALSE(fs::exists(l.install / "LOG"));
    EXPECT_FALSE(fs::exists(l.install / "started.log"));
    EXPECT_FALSE(fs::exists(l.install / "Vardeliq"));
    EXPECT_TRUE(watchdog::FindProcessIdsUnder("Vardeliq", q(l.root.path())).isEmpty());
    // Still running at this point only if a check above has failed.
    if (daemon.state() != QProcess::NotRunning) daemon.kill();
}

// Two installations side by side, each with its watchdog, database server
// and card service running. Uninstalling one stops nothing before the
// question is answered (a Cancel leaves it running as it was), and then
// only what runs from its own folder.
TEST(UninstallProcesses, TwoInstallationsSideBySide) {
    Layout l;
    const fs::path mine = l.install, other = l.root.path() / "Vardeliq2";
    // The second installation needs little content, since the test looks at its processes and not
    // at its files.
    writeFile(other / "Vardeliq", "program");
    writeFile(other / "UnInstall", "uninstaller");
    const fs::path runtime = l.root.path() / "run";
    fs::create_directories(runtime);
    setenv("XDG_CONFIG_HOME", (l.root.path() / "cfg").c_str(), 1);

    // This installation's watchdog is the real one (it answers the stop
    // command); it probes only after ten minutes.
    fs::copy_file(testkit::buildProgramFolder() / "VexaDaemon", mine / "VexaDaemon");
    writeFile(mine / "iniconfig" / "DravikConfig.ini", "[Con]\nRunFlag=0\nIntval=600000\n");
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", q(runtime));
    daemon.setProcessEnvironment(env);
    daemon.start(q(mine / "VexaDaemon"), {});
    ASSERT_TRUE(daemon.waitForStarted(10000));

    // Stand-ins under the real names: card service, database server (named
    // by its pid file) and, for the other installation, its watchdog.
    auto standIn = [&](const fs::path& exe, const QStringList& args) {
        fs::create_directories(exe.parent_path());
        fs::copy_file(VQ_STANDIN_PROGRAM, exe);
        qint64 pid = 0;
        // EXPECT rather than ASSERT, because this lambda returns a value.
        EXPECT_TRUE(QProcess::startDetached(q(exe), args, q(exe.parent_path()), &pid));
        for (int i = 0; i < 100 && !alive(pid); ++i) QThread::msleep(20);
        return pid;
    };
    auto server = [&](const fs::path& install) {
        const fs::path pidFile = install / "MySql" / "mysqld.pid";
        const qint64 pid = standIn(install / "MySql" / "bin" / "mariadbd", {"--pid-file=" + q(pidFile), "120"});
        // Written after the start, since the pid is not known before.
        writeFile(pidFile, std::to_string(pid) + "\n");
        return pid;
    };
    const qint64 myCard = standIn(mine / "IDC" / "IDLectorim", {"120"});
    const qint64 myServer = server(mine);
    const qint64 otherCard = standIn(other / "IDC" / "IDLectorim", {"120"});
    const qint64 otherServer = server(other);
    const qint64 otherWatchdog = standIn(other / "VexaDaemon", {"120"});
    const qint64 myWatchdog = daemon.processId();
    const QList<qint64> all = {myWatchdog, myServer, myCard, otherCard, otherServer, otherWatchdog};
    for (qint64 pid : all) ASSERT_TRUE(alive(pid)) << pid;

    // Stage 1 only hands over to its copy.
    const fs::path tmp = l.root.path() / "tmp";
    fs::create_directories(tmp);
    QString copy, error;
    // The comma expression stores the path and reports success, but starts nothing. The test can
    // therefore play stage 2 itself with that path.
    const auto start = [&copy](const QString& c) { return copy = c, true; };
    EXPECT_EQ(uninstall::RunProgram(q(mine / "UnInstall"), q(tmp), {}, answers(true, false), start, &error),
              uninstall::Outcome::CopyStarted);
    ASSERT_FALSE(copy.isEmpty());
    for (qint64 pid : all) EXPECT_TRUE(alive(pid)) << pid;

    // Stage 2, cancelled.
    EXPECT_EQ(uninstall::RunProgram(copy, q(tmp), {}, answers(false, false), start, &error),
              uninstall::Outcome::Cancelled);
    for (qint64 pid : all) EXPECT_TRUE(alive(pid)) << pid;
    // The watchdog was not asked to stop either: a command written before the question would show
    // up in this flag.
    EXPECT_EQ(ini::readString((mine / "iniconfig" / "DravikConfig.ini").string(), "Con", "RunFlag", ""), "0");

    // Stage 2, confirmed: this installation's programs go, the other's stay.
    QStringList notes;
    // The cancelled run left the copy and its marker usable, so the same path serves again.
    EXPECT_EQ(uninstall::RunProgram(copy, q(tmp), {}, answers(true, false), start, &error, &notes),
              uninstall::Outcome::Removed)
        << error.toStdString();
    EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
    EXPECT_TRUE(daemon.waitForFinished(5000));
    EXPECT_FALSE(alive(myServer));
    EXPECT_FALSE(alive(myCard));
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(alive(otherCard));
    EXPECT_TRUE(alive(otherServer));
    EXPECT_TRUE(alive(otherWatchdog));
    // The names match those of the removed installation, so the folder argument is what limits the
    // calls to the survivors.
    for (const char* name : {"IDLectorim", "mariadbd", "VexaDaemon"}) watchdog::KillTask(name, q(other));
    EXPECT_FALSE(alive(otherCard));
    if (daemon.state() != QProcess::NotRunning) daemon.kill();
}

TEST(UninstallProcesses, WatchdogThatDoesNotAnswerIsEnded) {
    // A stand-in under the watchdog's name never reads the stop command.
    Layout l;
    fs::copy_file(VQ_STANDIN_PROGRAM, l.install / "VexaDaemon");
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(q(l.install / "VexaDaemon"), {"60"}, q(l.install), &pid));
    for (int i = 0; i < 100 && !alive(pid); ++i) QThread::msleep(20);
    const uninstall::WatchdogStop stop = uninstall::StopWatchdog(q(l.install), 300);
    // An end by command and an end by force are counted apart, so a caller can tell which one
    // happened.
    EXPECT_EQ(stop.stopped, 0);
    EXPECT_EQ(stop.killed, 1);
    EXPECT_FALSE(alive(pid));
    // The command it did not read is not left behind for the next start.
    EXPECT_EQ(ini::readString((l.install / "iniconfig" / "DravikConfig.ini").string(), "Con", "RunFlag", ""), "0");
    // No watchdog: the flag is not touched.
    ini::writeString((l.install / "iniconfig" / "DravikConfig.ini").string(), "Con", "RunFlag", "1");
    EXPECT_EQ(uninstall::StopWatchdog(q(l.install)).stopped, 0);
    // The value 1 differs from the 0 that the first call left, so a needless reset would be
    // noticed.
    EXPECT_EQ(ini::readString((l.install / "iniconfig" / "DravikConfig.ini").string(), "Con", "RunFlag", ""), "1");
}
