// File upload, update and download against the terminal fixture's file
// ports over 127.0.0.1, and the picture download by FTP.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "fileports.h"
#include "ftp.h"
#include "terminal_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Sends files to the terminal fixture and fetches files from it, checking both the request and the
// bytes that follow. A request is a 200-byte body that the fixture keeps for lastBody, while the
// file itself travels over a separate port of FilePorts. SetUp starts those ports and names them
// in environment variables before it connects, then registers the progress callback. The tests
// choose what goes wrong through the fixture: a cut transfer, a refused request or a size limit.
constexpr std::uint32_t kUpload = 0x0001E011;
constexpr std::uint32_t kDownload = 0x0001E012;

// A fixed seed gives the same bytes on each run, so a failure can be repeated.
Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 g(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(g());
    return b;
}

Bytes md5(const Bytes& b) {
    Bytes d(16);
    // EVP_Digest writes the 16 bytes of an MD5 into d, which therefore must be sized beforehand.
    unsigned len = 0;
    EVP_Digest(b.data(), b.size(), d.data(), &len, EVP_md5(), nullptr);
    return d;
}

void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// A text field may fill its n bytes without a terminator, so the search for the end is bounded by
// n.
std::string textAt(const Bytes& b, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), n));
}

// A PNG header of the given size (enough for the size check).
Bytes pngHeader(std::uint32_t w, std::uint32_t h) {
    // Eight signature bytes, the chunk length 13 and IHDR take 16 bytes, so the width lands at
    // offset 16 and the height at 20. Both are big-endian: 800 becomes 00 00 03 20.
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    b.resize(64, 0);
    return b;
}

// Collects the reported percentages in order of arrival. cb is static so that it fits a plain
// function pointer, and user carries the object. Both the callback and the tests take m before
// touching percents.
struct Progress {
    std::mutex m;
    std::vector<int> percents;
    static void cb(int, int percent, void* user) {
        auto* p = static_cast<Progress*>(user);
        std::lock_guard lock(p->m);
        p->percents.push_back(percent);
    }
};

class FileTransferTest : public TerminalTest {
protected:
    void SetUp() override {
        // Both ports must start together, so a failed attempt is repeated with two new ones.
        for (int i = 0; i < 10 && !ports.start(static_cast<std::uint16_t>(testkit::heldPort()),
                                                static_cast<std::uint16_t>(testkit::heldPort()));
             ++i) {
        }
        // Port 0 means that no attempt succeeded; without this check the tests would run against a
        // port nobody serves.
        ASSERT_NE(ports.uploadPort(), 0);
        setenv("DEVLINKA_UPLOAD_PORT", std::to_string(ports.uploadPort()).c_str(), 1);
        setenv("DEVLINKA_DOWNLOAD_PORT", std::to_string(ports.downloadPort()).c_str(), 1);
        // A limit left in the environment would make ordinary downloads fail, so it is cleared
        // before and after each test.
        unsetenv("DEVLINKA_DOWNLOAD_LIMIT");
        TerminalTest::SetUp();
        ASSERT_EQ(connect(), 0);
        ASSERT_EQ(Dvk_RegFileUpdateProgress(h, &Progress::cb, &progress), 0);
    }
    void TearDown() override {
        TerminalTest::TearDown();
        ports.stop();
        unsetenv("DEVLINKA_DOWNLOAD_LIMIT");
    }
    DvkFileTransferRecord record(std::uint16_t type, const fs::path& p) {
        DvkFileTransferRecord r{};
        r.fileType = type;
        // The record starts zeroed and the copy leaves out the last byte, so the path stays
        // terminated; a longer path is cut.
        std::strncpy(r.path, p.c_str(), sizeof r.path - 1);
        return r;
    }
    testkit::TempProgramFolder dir;
    devfixture::FilePorts ports;
    Progress progress;
};

TEST_F(FileTransferTest, UploadArrivesWithMatchingMd5AndFullProgress) {
    // Both separators split the path: the announced name is the file's own.
    const fs::path file = dir.path() / "cfg\\device.cfg";
    const Bytes data = randomBytes(300000, 1);
    writeBytes(file, data);
    DvkFileTransferRecord rec = record(7, file);
    // These two values must come back as bytes 184 and 185 of the request.
    rec.option312 = 3;
    rec.option313 = 9;
    ASSERT_EQ(Dvk_FileUpload(h, &rec), 0);
    // The fixture may still be storing the file when the call returns, so wait for the upload
    // before comparing.
    ASSERT_TRUE(ports.waitUploads(1, 3000));
    EXPECT_EQ(ports.uploaded(), data);

    const Bytes req = term.lastBody(kUpload);
    // The fields follow one another: type at 0, port at 2, address in 32 bytes from 4, name in 128
    // from 36, size at 164, MD5 in 16 from 168. The name field ends exactly where the size begins,
    // as 36 + 128 = 164.
    ASSERT_EQ(req.size(), 200u);
    EXPECT_EQ(devfixture::get16(req, 0), 7);
    EXPECT_EQ(devfixture::get16(req, 2), ports.uploadPort());
    EXPECT_EQ(textAt(req, 4, 32), "127.0.0.1");
    EXPECT_EQ(textAt(req, 36, 128), "device.cfg");
    EXPECT_EQ(devfixture::get32(req, 164), data.size());
    EXPECT_EQ(Bytes(req.begin() + 168, req.begin() + 184), md5(data));
    EXPECT_EQ(req[184], 3);
    EXPECT_EQ(req[185], 9);

    std::lock_guard lock(progress.m);
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_EQ(progress.percents.back(), 100);
    // Repeated values pass this check; a percentage that falls back does not.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
}

TEST_F(FileTransferTest, EmptyFileUploadsWithoutProgress) {
    const fs::path file = dir.path() / "empty.cfg";
    writeBytes(file, {});
    DvkFileTransferRecord rec = record(7, file);
    ASSERT_EQ(Dvk_FileUpload(h, &rec), 0);
    const Bytes req = term.lastBody(kUpload);
    ASSERT_EQ(req.size(), 200u);
    // An empty file is still announced, with size 0 and the MD5 of no data, but reports no
    // percentage, not even 100.
    EXPECT_EQ(devfixture::get32(req, 164), 0u);
    EXPECT_EQ(Bytes(req.begin() + 168, req.begin() + 184), md5({}));
    std::lock_guard lock(progress.m);
    EXPECT_TRUE(progress.percents.empty());
}

TEST_F(FileTransferTest, BrokenUploadIsReported) {
    const fs::path file = dir.path() / "big.bin";
    // 8 << 20 is 8388608 bytes, far more than the 65536 after which the fixture cuts, so the break
    // comes while most of the file is still unsent.
    writeBytes(file, randomBytes(8 << 20, 2));
    ports.setUploadCutAfter(65536);
    DvkFileTransferRecord rec = record(7, file);
    EXPECT_EQ(Dvk_FileUpload(h, &rec), 1205);
    std::lock_guard lock(progress.m);
    ASSERT_FALSE(progress.percents.empty());
    // 200 lies outside the range of real percentages and tells the callback that the transfer
    // failed.
    EXPECT_EQ(progress.percents.back(), 200);
}

TEST_F(FileTransferTest, RefusedRequestSendsNoFile) {
    const fs::path file = dir.path() / "device.cfg";
    writeBytes(file, randomBytes(1000, 3));
    term.setSettingResult(kUpload, 14);
    DvkFileTransferRecord rec = record(7, file);
    // The terminal's result comes back unchanged, and no file bytes may follow a refused request.
    EXPECT_EQ(Dvk_FileUpload(h, &rec), 14);
    EXPECT_EQ(ports.uploads(), 0);
    DvkFileTransferRecord missing = record(7, dir.path() / "missing.cfg");
    EXPECT_EQ(Dvk_FileUpload(h, &missing), 1201);
}

TEST_F(FileTransferTest, UpgradeTypeComesFromThePackageName) {
    // given is the type in the caller's record, type the one expected in the request; -1 means
    // that no request may be sent. Only the file's own name counts: notes.txt in a folder named
    // x.tar.gz is refused like any other notes.txt, while a given type 1 is kept whatever the
    // name.
    struct Row { const char* name; const char* folder; const char* file; std::uint16_t given; int code; int type; };
    const Row rows[] = {
        {"tarGz", "pkg", "fw.tar.gz", 0, 0, 0},
        {"tgz", "pkg", "fw.tgz", 0, 0, 4},
        {"bin", "pkg", "fw.bin", 0, 0, 4},
        {"uImage", "pkg", "uImage-3", 0, 0, 2},
        {"cramfs", "pkg", "root.cramfs", 0, 0, 3},
        {"typeOneKept", "pkg", "notes.txt", 1, 0, 1},
        {"txtRefused", "pkg", "notes.txt", 0, 1400, -1},
        {"folderNameIgnored", "x.tar.gz", "notes.txt", 0, 1400, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::create_directories(dir.path() / r.folder);
        const fs::path file = dir.path() / r.folder / r.file;
        writeBytes(file, randomBytes(100, 4));
        DvkFileUpdateRecord up{};
        up.fileType = r.given;
        std::strncpy(up.path, file.c_str(), sizeof up.path - 1);
        // The count is taken before the call because accepted rows raise it; a refused row must
        // leave it as it was.
        const int before = term.received(kUpload);
        EXPECT_EQ(Dvk_FileUpdate(h, &up), r.code);
        if (r.type < 0) {
            EXPECT_EQ(term.received(kUpload), before);
            continue;
        }
        EXPECT_EQ(devfixture::get16(term.lastBody(kUpload), 0), r.type);
    }
}

TEST_F(FileTransferTest, ScreenImageMustBe800By200) {
    const fs::path wrong = dir.path() / "ui640.png";
    const fs::path right = dir.path() / "ui800.png";
    writeBytes(wrong, pngHeader(640, 200));
    writeBytes(right, pngHeader(800, 200));
    // The size is checked before anything is sent: 640 by 200 gives 6 and the terminal sees no
    // request.
    EXPECT_EQ(Dvk_ImportUiPng(h, wrong.c_str()), 6);
    EXPECT_EQ(term.received(kUpload), 0);
    EXPECT_EQ(Dvk_ImportUiPng(h, right.c_str()), 0);
    EXPECT_EQ(devfixture::get16(term.lastBody(kUpload), 0), 18);
    ASSERT_TRUE(ports.waitUploads(1, 3000));
    EXPECT_EQ(ports.uploaded(), pngHeader(800, 200));
}

TEST_F(FileTransferTest, DownloadWritesTheTerminalsFile) {
    const Bytes data = randomBytes(200000, 5);
    ports.setDownload(data);
    const fs::path target = dir.path() / "export.cfg";
    ASSERT_EQ(Dvk_ExportConfigEx(h, target.c_str()), 0);
    // Comparing digests keeps the output of a failure to 16 bytes instead of 200000.
    EXPECT_EQ(md5(readBytes(target)), md5(data));
    const Bytes req = term.lastBody(kDownload);
    ASSERT_EQ(req.size(), 200u);
    EXPECT_EQ(devfixture::get16(req, 0), 7);
    EXPECT_EQ(devfixture::get16(req, 2), ports.downloadPort());
    EXPECT_EQ(textAt(req, 4, 32), "127.0.0.1");
}

TEST_F(FileTransferTest, FileExportsUseTheirTypes) {
    // The calls share one signature, so a table can hold them; upload says which of the two
    // requests to look at.
    struct Row { const char* name; int (*fn)(int, const char*); bool upload; int type; };
    const Row rows[] = {
        {"importConfig", Dvk_ImportConfig, true, 7},     {"importConfigEx", Dvk_ImportConfigEx, true, 7},
        {"importFace", Dvk_ImportFaceJpgPic, true, 17},  {"exportConfig", Dvk_ExportConfig, false, 7},
        {"exportLog", Dvk_ExportLogEx, false, 13},       {"exportProtocol", Dvk_ExoprtProtocolConfig, false, 19},
    };
    // One file serves both directions: the import rows come first and send its 5000 bytes, then
    // the export rows use it as their target.
    const fs::path file = dir.path() / "file.dat";
    writeBytes(file, randomBytes(5000, 6));
    ports.setDownload(randomBytes(700, 7));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.fn(h, file.c_str()), 0);
        EXPECT_EQ(devfixture::get16(term.lastBody(r.upload ? kUpload : kDownload), 0), r.type);
        EXPECT_EQ(r.fn(h, nullptr), 6);
        // The path is valid here, so the 4 comes from the handle alone.
        EXPECT_EQ(r.fn(32, file.c_str()), 4);
    }
}

TEST_F(FileTransferTest, BadDownloadRepliesAreRefused) {
    // cut is the number of bytes after which the fixture breaks off, with -1 for no break; limit
    // is the text for the environment, null for none. A download cut short or over the limit
    // leaves no file behind, whereas an empty one returns 1254 and does leave its file. The limit
    // is inclusive: 1000 bytes pass a limit of 1000.
    struct Row { const char* name; std::size_t size; long cut; const char* limit; int code; bool fileLeft; };
    const Row rows[] = {
        {"cutShort", 300000, 100000, nullptr, 1255, false},
        {"oversized", 5000, -1, "1000", 1256, false},
        {"nothing", 0, -1, nullptr, 1254, true},
        {"atTheLimit", 1000, -1, "1000", 0, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ports.setDownload(randomBytes(r.size, 8), r.cut);
        if (r.limit) setenv("DEVLINKA_DOWNLOAD_LIMIT", r.limit, 1);
        else unsetenv("DEVLINKA_DOWNLOAD_LIMIT");
        // Each row has a target of its own, so the check for existence cannot find the file of an
        // earlier row.
        const fs::path target = dir.path() / (std::string(r.name) + ".log");
        EXPECT_EQ(Dvk_ExportLogEx(h, target.c_str()), r.code);
        EXPECT_EQ(fs::exists(target), r.fileLeft);
    }
}

TEST_F(FileTransferTest, PictureByFtpOnlyFromTheTerminal) {
    devfixture::FtpServer ftp;
    for (int i = 0; i < 10 && !ftp.start(static_cast<std::uint16_t>(testkit::heldPort())); ++i) {
    }
    ASSERT_NE(ftp.port(), 0);
    const Bytes pic = randomBytes(40000, 9);
    ftp.put("/snap/1.jpg", pic);
    const fs::path target = dir.path() / "1.jpg";
    // The remote text starts with a colon and the port and holds no host. Text that would bring in
    // another host after an @ gives 6, and so does a port that is not a number.
    const std::string remote = ":" + std::to_string(ftp.port()) + "/snap/1.jpg";
    EXPECT_EQ(Dvk_SaveImageByFtp(h, remote.c_str(), target.c_str()), 0);
    EXPECT_EQ(readBytes(target), pic);
    EXPECT_EQ(Dvk_SaveImageByFtp(h, "@10.0.0.9/snap/1.jpg", target.c_str()), 6);
    EXPECT_EQ(Dvk_SaveImageByFtp(h, ":1x/snap/1.jpg", target.c_str()), 6);
    // Port and form are right but the server has no such file: a failed transfer gives 10, not the
    // 6 of a refused address.
    EXPECT_EQ(Dvk_SaveImageByFtp(h, (":" + std::to_string(ftp.port()) + "/none.jpg").c_str(), target.c_str()), 10);
    EXPECT_EQ(Dvk_SaveImageByFtp(h, nullptr, target.c_str()), 6);
    ftp.stop();
}

}  // namespace
