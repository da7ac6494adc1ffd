// Settings file: Windows INI semantics, odd files, atomic concurrent writes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/inifile.h"
#include "testing/testkit.h"

namespace {

// A literal with embedded zero bytes, without its terminator.
template <std::size_t N>
std::string bytes(const char (&s)[N]) {
    // N counts the terminator too: "a\0b" has N = 4 and gives 3 characters. The length is passed
    // because the constructor that takes only a pointer would stop at the first zero byte.
    return std::string(s, N - 1);
}

struct ReadRow {
    const char* name;
    std::string file;  // file contents
    const char* section;
    const char* key;
    const char* expected;  // with default "DEF"
};

TEST(IniDocument, ReadsLikeTheProfileFunctions) {
    const ReadRow rows[] = {
        {"plain", "[Basic]\nLanguage=1\n", "Basic", "Language", "1"},
        {"sectionCaseIgnored", "[basic]\nLanguage=1\n", "BASIC", "Language", "1"},
        {"keyCaseIgnored", "[Basic]\nlanguage=2\n", "Basic", "LANGUAGE", "2"},
        {"blanksTrimmed", "  [ Basic ]  \n  Scene  =  3  \n", "Basic", "Scene", "3"},
        {"crlf", "[Basic]\r\nScene=1\r\n", "Basic", "Scene", "1"},
        {"quotesStripped", "[A]\nk=\"x y\"\n", "A", "k", "x y"},
        {"emptyValueIsNotMissing", "[A]\nk=\n", "A", "k", ""},
        {"missingKey", "[A]\nk=1\n", "A", "other", "DEF"},
        {"missingSection", "[A]\nk=1\n", "B", "k", "DEF"},
        {"keyOfOtherSection", "[A]\nk=1\n[B]\n", "B", "k", "DEF"},
        {"duplicateKeyFirstWins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"duplicateSectionFirstWins", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "1"},
        {"commentIgnored", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
        {"equalsInValue", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"chineseKept", "[Con]\nName=张三\n", "Con", "Name", "张三"},
        {"bomSkipped", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "1"},
        {"gbkConverted", "[A]\nk=\xD5\xC5\xC8\xFD\n", "A", "k", "张三"},
        {"emptyFile", "", "A", "k", "DEF"},
        {"binaryGarbage", bytes("\0\xff\xfe[A\0]\n\x01=\x02\n"), "A", "k", "DEF"},
        {"noTrailingNewline", "[A]\nk=7", "A", "k", "7"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto d = ini::Document::parse(r.file);
        const auto v = d.get(r.section, r.key);
        // A key that is not there gives no value, and DEF takes its place here. That keeps it
        // apart from a key with nothing after the equals sign: "k=" expects an empty string, a
        // missing key expects DEF.
        EXPECT_EQ(v ? *v : std::string("DEF"), r.expected);
    }
}

TEST(IniDocument, WriteChangesOneKeyAndKeepsEverythingElse) {
    const std::string original = "; settings\n[Basic]\nLanguage=1\n\n[Con]\nRunFlag=0\nServerPort=9851\n";
    auto d = ini::Document::parse(original);
    d.set("con", "runflag", "2");
    EXPECT_EQ(d.serialize(), "; settings\n[Basic]\nLanguage=1\n\n[Con]\nRunFlag=2\nServerPort=9851\n");

    d.set("Basic", "Scene", "1");  // new key lands at the end of its section
    // The end of a section is after its last key, not after the blank line: Scene=1 follows
    // Language=1, and the blank line still stands before [Con].
    EXPECT_EQ(d.serialize(), "; settings\n[Basic]\nLanguage=1\nScene=1\n\n[Con]\nRunFlag=2\nServerPort=9851\n");

    d.set("Person", "ICNum", "1");  // new section at the end
    EXPECT_EQ(*d.get("Person", "ICNum"), "1");
    EXPECT_EQ(d.sections(), (std::vector<std::string>{"Basic", "Con", "Person"}));
    EXPECT_EQ(d.keys("Con"), (std::vector<std::string>{"RunFlag", "ServerPort"}));
}

TEST(IniDocument, ValuesStaySingleLine) {
    auto d = ini::Document::parse("");
    // Each line-break character turns into one blank, so "\n" gives one and "\r\n" gives two
    // before [B]. If the breaks were written out, the next parse would take [B] for a section
    // header and the value would end at "one".
    d.set("A", "k", "one\ntwo\r\n[B]");
    const auto again = ini::Document::parse(d.serialize());
    EXPECT_EQ(again.sections(), std::vector<std::string>{"A"});
    EXPECT_EQ(*again.get("A", "k"), "one two  [B]");
}

TEST(IniFile, MissingFileGivesDefaultsAndWriteCreatesFileNotFolder) {
    testkit::TempProgramFolder pf;
    const std::string path = pf.ini().string();
    EXPECT_EQ(ini::readString(path, "Basic", "Language", "0"), "0");
    EXPECT_EQ(ini::readInt(path, "Basic", "PicMonth", 12), 12);

    ASSERT_TRUE(ini::writeString(path, "Basic", "Scene", "1"));
    EXPECT_EQ(ini::readString(path, "Basic", "Scene"), "1");

    const std::string noFolder = (pf.path() / "nofolder" / "x.ini").string();
    EXPECT_FALSE(ini::writeString(noFolder, "A", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(pf.path() / "nofolder"));
}

TEST(IniFile, IntegerKeysFallBackToTheDefault) {
    testkit::TempProgramFolder pf;
    const std::string path = pf.ini().string();
    // Only a whole number in range counts once the blanks are trimmed: " 7 " is 7 and -3 is kept,
    // but 12x gives the default 5 rather than 12. 99999999999 is above the 32-bit limit of
    // 2147483647, so it gives 5 too.
    testkit::writeFile(pf.ini(), "[Basic]\nA=\nB=abc\nC= 7 \nD=12x\nE=-3\nF=99999999999\n");
    struct Row { const char* key; int expected; };
    const Row rows[] = {{"A", 5}, {"B", 5}, {"C", 7}, {"D", 5}, {"E", -3}, {"F", 5}, {"Missing", 5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(ini::readInt(path, "Basic", r.key, 5), r.expected);
    }
}

// Ports outside 1..65535 never wrap into another port: the default is used
// and the caller gets a line for its log.
TEST(IniFile, PortKeysRefuseWhatIsNoPort) {
    testkit::TempProgramFolder pf;
    const std::string path = pf.ini().string();
    // 84537 shows the wrap: cut to 16 bits it would be 84537 - 65536 = 19001, a valid port, and
    // nobody would notice. Other rows sit on the edges: 0 and 65536 are refused, 1 and 65535
    // accepted.
    testkit::writeFile(pf.ini(), "[Con]\nA=84537\nB=0\nC=-1\nD=65536\nE=90x\nF= 19001 \nG=65535\nH=1\nI=\n");
    struct Row { const char* key; int expected; bool warned; };
    // The warning is for a value that is there but is no port. An empty value (I) and a missing
    // key count as not set: they give 9000 without a warning.
    const Row rows[] = {{"A", 9000, true},  {"B", 9000, true},   {"C", 9000, true},  {"D", 9000, true}, {"E", 9000, true},
                        {"F", 19001, false}, {"G", 65535, false}, {"H", 1, false},    {"I", 9000, false},
                        {"Missing", 9000, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        std::string warning;
        EXPECT_EQ(ini::readPort(path, "Con", r.key, 9000, &warning), r.expected);
        EXPECT_EQ(!warning.empty(), r.warned) << warning;
    }
}

TEST(IniFile, NewFileIsReadableByItsOwnerOnly) {
    testkit::TempProgramFolder pf;
    ASSERT_TRUE(ini::writeString(pf.ini().string(), "Basic", "LoginUser", "admin"));
    const auto perms = std::filesystem::status(pf.ini()).permissions();
    using P = std::filesystem::perms;
    EXPECT_EQ(perms & (P::group_all | P::others_all), P::none);
}

TEST(IniFile, AFileReadableByOthersBecomesTheOwnersOnlyOnTheNextWrite) {
    testkit::TempProgramFolder pf;
    testkit::writeFile(pf.ini(), "[Basic]\nLoginUser=admin\n");
    using P = std::filesystem::perms;
    // This is mode 0644, which the next write must turn into 0600. The comparison below takes the
    // whole mode, so the owner's bits are checked as well.
    std::filesystem::permissions(pf.ini(), P::owner_read | P::owner_write | P::group_read | P::others_read);
    ASSERT_TRUE(ini::writeString(pf.ini().string(), "Basic", "LoginPassWord", "x"));
    EXPECT_EQ(std::filesystem::status(pf.ini()).permissions(), P::owner_read | P::owner_write);
    EXPECT_EQ(ini::readString(pf.ini().string(), "Basic", "LoginUser"), "admin");
}

// A settings file that exists but that this user cannot read (root's 0600
// file in the user's folder): every write fails and the file stays whole;
// a missing file still starts empty.
TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced) {
    testkit::TempProgramFolder pf;
    const std::string file = pf.ini().string();
    const std::string text = "[Basic]\nSQLMode=3\nServer=db1\nSave=0\n";
    testkit::writeFile(pf.ini(), text);
    using P = std::filesystem::perms;
    // The folders are opened to everyone so that only the file's own mode stands in the way. The
    // other user can then reach the file and could even put a new one in its place, which is just
    // what a write must not do after a failed read.
    std::filesystem::permissions(pf.path(), P::all);
    std::filesystem::permissions(pf.ini().parent_path(), P::all);
    // As another user when run as root (root reads every file), else as the owner of a file it may not read.
    const bool root = ::geteuid() == 0;
    std::filesystem::permissions(pf.ini(), root ? P::owner_read | P::owner_write : P::none);
    struct Write {
        const char* name;
        bool (*write)(const std::string&);
    };
    // The last call names 9 as the value to keep, and the file has no Language=9, so a false can
    // only come from the file that cannot be read.
    const Write writes[] = {
        {"writeString", [](const std::string& f) { return ini::writeString(f, "Basic", "Language", "2"); }},
        {"writeStrings", [](const std::string& f) { return ini::writeStrings(f, "Basic", {{"Language", "2"}}); }},
        {"writeStringUnless",
         [](const std::string& f) { return ini::writeStringUnless(f, "Basic", "Language", "2", "9"); }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        bool written = true;
        if (root) {
            // The change of user happens in a child because a process that gives up root with
            // setuid cannot take it back, and the parent still needs root for the next rows.
            const pid_t child = ::fork();
            if (child == 0) {
                // The group goes first: once the user is no longer root, setgid would be refused.
                // The exit code carries the result: 3 for a failed change of user, 1 for written,
                // 0 for not written. _exit skips the exit handlers and buffered output copied from
                // the parent.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
                ::_exit(w.write(file) ? 1 : 0);
            }
            int status = -1;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // A child killed by a signal has no exit status, so this must be ruled out first;
            // otherwise a crash could pass for "not written".
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_NE(WEXITSTATUS(status), 3) << "could not become another user";
            written = WEXITSTATUS(status) == 1;
        } else {
            written = w.write(file);
        }
        EXPECT_FALSE(written);
        // Without root the owner has no read right at this point. It is given back for the
        // comparison and taken away again for the next row.
        std::filesystem::permissions(pf.ini(), P::owner_read | P::owner_write);
        EXPECT_EQ(testkit::readFile(pf.ini()), text);
        std::filesystem::permissions(pf.ini(), root ? P::owner_read | P::owner_write : P::none);
    }
    std::filesystem::permissions(pf.ini(), P::owner_read | P::owner_write);
    std::filesystem::remove(pf.ini());
    EXPECT_TRUE(ini::writeString(file, "Basic", "Language", "2"));
    EXPECT_EQ(ini::readString(file, "Basic", "Language"), "2");
}

// Reads give the defaults for a file that cannot be read, and say so; a
// missing file is no such file.
TEST(IniFile, AFileThatCannotBeReadIsToldFromAMissingOne) {
    testkit::TempProgramFolder pf;
    const std::string file = pf.ini().string();
    testkit::writeFile(pf.ini(), "[Basic]\nRecordMonth=24\n");
    using P = std::filesystem::perms;
    std::filesystem::permissions(pf.path(), P::all);
    std::filesystem::permissions(pf.ini().parent_path(), P::all);
    const bool root = ::geteuid() == 0;
    std::filesystem::permissions(pf.ini(), root ? P::owner_read | P::owner_write : P::none);
    // 1 unreadable and read as defaults, 0 anything else.
    auto probe = [&] {
        bool unreadable = false;
        const ini::Document d = ini::load(file, &unreadable);
        // The four answers are folded into one bool because only an exit status comes back from
        // the child. The file holds 24, so a 12 from readInt shows that the default was used.
        return unreadable && ini::isUnreadable(file) && !d.get("Basic", "RecordMonth") &&
               ini::readInt(file, "Basic", "RecordMonth", 12) == 12;
    };
    if (root) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(probe() ? 1 : 0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "could not become another user";
        EXPECT_EQ(WEXITSTATUS(status), 1);
    } else {
        EXPECT_TRUE(probe());
    }
    std::filesystem::permissions(pf.ini(), P::owner_read | P::owner_write);
    // The flag starts as true, here and again below, so that the check proves load clears it and
    // does not just leave it alone.
    bool unreadable = true;
    EXPECT_EQ(ini::load(file, &unreadable).get("Basic", "RecordMonth"), std::optional<std::string>("24"));
    EXPECT_FALSE(unreadable);
    std::filesystem::remove(pf.ini());
    unreadable = true;
    EXPECT_TRUE(ini::load(file, &unreadable).sections().empty());
    EXPECT_FALSE(unreadable);
    EXPECT_FALSE(ini::isUnreadable(file));
    EXPECT_FALSE(ini::isUnreadable((pf.path() / "no-folder" / "x.ini").string()));
    // A folder where the file should be cannot be read either.
    std::filesystem::create_directory(pf.ini());
    EXPECT_TRUE(ini::isUnreadable(file));
}

TEST(IniFile, RepeatedByteOrderMarksDoNotChangeTheMeaningAfterARewrite) {
    // The text starts with the mark twice. Both must be skipped on reading, and after the rewrite
    // no leftover may hide the [Basic] header from the second parse.
    ini::Document d = ini::Document::parse("\xEF\xBB\xBF\xEF\xBB\xBF[Basic]\nLanguage=0\n");
    EXPECT_EQ(d.get("Basic", "Language"), std::optional<std::string>("0"));
    d.set("Basic", "LoginUser", "admin");
    const ini::Document again = ini::Document::parse(d.serialize());
    EXPECT_EQ(again.get("Basic", "LoginUser"), std::optional<std::string>("admin"));
    EXPECT_EQ(again.get("Basic", "Language"), std::optional<std::string>("0"));
}

TEST(IniFile, ConcurrentWritersLoseNoKeyAndReadersNeverSeeATornFile) {
    testkit::TempProgramFolder pf;
    const std::string path = pf.ini().string();
    ASSERT_TRUE(ini::writeString(path, "Basic", "Scene", "2"));
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (!stop) {
            // The writers never touch Scene, so anything but 2 means that the reader met a
            // half-written or absent file.
            if (ini::readString(path, "Basic", "Scene") != "2") ++badReads;
        }
    });
    // i % 20 runs through K0 to K19 again and again, so each section ends with 20 keys. The last
    // of the 150 writes has i = 149, and 149 % 20 = 9, which is why K9 must hold 149 at the end.
    auto writer = [&](const char* section, int n) {
        for (int i = 0; i < n; ++i)
            ini::writeString(path, section, "K" + std::to_string(i % 20), std::to_string(i));
    };
    // Both threads change one file but different sections. Each write has to carry the other
    // section along, so two writes that were not kept apart would drop each other's keys.
    std::thread w1(writer, "Con", 150), w2(writer, "Person", 150);
    w1.join();
    w2.join();
    stop = true;
    reader.join();
    EXPECT_EQ(badReads.load(), 0);
    const auto d = ini::load(path);
    EXPECT_EQ(d.keys("Con").size(), 20u);
    EXPECT_EQ(d.keys("Person").size(), 20u);
    EXPECT_EQ(*d.get("Con", "K9"), "149");
    EXPECT_EQ(*d.get("Basic", "Scene"), "2");
}

// A mark written unless another value stands: the other value, written by
// someone else at any moment, always survives.
TEST(IniFile, WriteUnlessKeepsTheValueItMustNotOverwrite) {
    testkit::TempProgramFolder pf;
    const std::string path = pf.ini().string();
    // A null "before" means that the key is absent. The blanks of " 2 " do not count in the
    // comparison, so it is kept like a plain 2. Writing 1 over 1 still returns true.
    const struct { const char* before; bool written; const char* after; } cases[] = {
        {nullptr, true, "1"}, {"0", true, "1"}, {"1", true, "1"}, {" 2 ", false, "2"}, {"2", false, "2"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path);
        if (c.before) {
            ASSERT_TRUE(ini::writeString(path, "Con", "RunFlag", c.before));
        }
        EXPECT_EQ(ini::writeStringUnless(path, "Con", "RunFlag", "1", "2"), c.written) << (c.before ? c.before : "-");
        EXPECT_EQ(ini::readString(path, "Con", "RunFlag"), c.after) << (c.before ? c.before : "-");
    }
    // False also reports a write that failed, so by itself it does not tell the caller that the
    // other value stands.
    EXPECT_FALSE(ini::writeStringUnless((pf.path() / "nofolder" / "x.ini").string(), "Con", "RunFlag", "1", "2"));

    // One writer sets the mark again and again while another writes the stop
    // value once: the stop value is never lost.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(ini::writeString(path, "Con", "RunFlag", "0"));
        std::atomic<bool> stopWritten{false};
        // Either order must end at 2: marks after the stop value are refused, and marks before it
        // are overwritten. Only a mark that checks before the stop value and writes after it could
        // lose it, so the check and the write must be one step.
        std::thread marker([&] {
            for (int i = 0; i < 200; ++i) ini::writeStringUnless(path, "Con", "RunFlag", "1", "2");
        });
        std::thread stopper([&] {
            ini::writeString(path, "Con", "RunFlag", "2");
            stopWritten = true;
        });
        stopper.join();
        marker.join();
        ASSERT_TRUE(stopWritten);
        EXPECT_EQ(ini::readString(path, "Con", "RunFlag"), "2") << round;
    }
}

}  // namespace
