// Reader back-ends: the CVR reader, the Synjones reader, the CVR reader with
// a card wait and the kiosk scanner, each over its library loaded at run time.
#include "cardreader/service.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <dlfcn.h>

#include <QString>

#include "base/inifile.h"
#include "cardreader/vendor_api.h"

namespace cardreader {
namespace fs = std::filesystem;
namespace {

// A shared object opened by path; closed when the object goes.
class Library {
public:
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    bool load(const std::string& path) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        return handle_ != nullptr;
    }
    bool loaded() const { return handle_ != nullptr; }
    template <typename F>
    bool get(const char* name, F& fn) const {
        fn = handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
        return fn != nullptr;
    }
    std::string handleText() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", handle_);
        return buf;
    }

private:
    void* handle_ = nullptr;
};

std::string textOf(const char* buf, std::size_t cap) {
    return gbkToUtf8(std::string(buf, ::strnlen(buf, cap)));
}

bool fileExists(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The portrait and text files a read leaves in the work folder: removed
// before each read, so that a read that writes none shows none (a card
// reader type change would otherwise serve the last card's portrait).
// Returns the files removed.
std::vector<std::string> removeLastRead(const std::string& folder) {
    std::vector<std::string> removed;
    for (const char* name : {"zp.jpg", "zp.bmp", "ZP.BMP", "wz.txt"}) {
        const std::string p = folder + name;
        std::error_code ec;
        if (fileExists(p) && fs::remove(p, ec)) removed.push_back(p);
    }
    return removed;
}

using Clock = std::chrono::steady_clock;
long elapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

// CVR library: every call answers 0 (not success) when the library or one of
// its entry points is missing.
struct Reader::CvrApi {
    Library lib;
    bool ok = false;
    CvrInitComm initComm = nullptr;
    CvrCloseComm closeComm = nullptr;
    CvrAuthenticate authenticate = nullptr;
    CvrReadContent readContent = nullptr;
    CvrGetManuId getManuId = nullptr;
    CvrGetText name = nullptr, sex = nullptr, nation = nullptr, birthday = nullptr,
               address = nullptr, idCode = nullptr, department = nullptr, startDate = nullptr,
               endDate = nullptr;

    void load(const std::string& path) {
        if (!lib.load(path)) return;
        ok = lib.get("CVR_InitComm", initComm) && lib.get("CVR_CloseComm", closeComm) &&
             lib.get("CVR_Authenticate", authenticate) && lib.get("CVR_Read_Content", readContent) &&
             lib.get("GetManuID", getManuId) && lib.get("GetPeopleName", name) &&
             lib.get("GetPeopleSex", sex) && lib.get("GetPeopleNation", nation) &&
             lib.get("GetPeopleBirthday", birthday) && lib.get("GetPeopleAddress", address) &&
             lib.get("GetPeopleIDCode", idCode) && lib.get("GetDepartment", department) &&
             lib.get("GetStartDate", startDate) && lib.get("GetEndDate", endDate);
    }
    int InitComm(int port) { return ok ? initComm(port) : 0; }
    int CloseComm() { return ok ? closeComm() : 0; }
    int Authenticate() { return ok ? authenticate() : 0; }
    int ReadContent(int mode) { return ok ? readContent(mode) : 0; }
    void ManuId() {
        char buf[256] = {};
        if (ok) getManuId(buf);
    }
    // A getter's text in UTF-8; `rc` gets the getter's result.
    std::string text(CvrGetText fn, int* rc = nullptr) {
        char buf[256] = {};
        int len = static_cast<int>(sizeof buf) - 1;
        const int r = ok ? fn(buf, &len) : 0;
        if (rc) *rc = r;
        buf[sizeof buf - 1] = '\0';
        return textOf(buf, sizeof buf);
    }
};

Reader::Reader(ReaderOptions options) : opt_(std::move(options)), cvr_(std::make_shared<CvrApi>()) {
    cvr_->load(opt_.workFolder + opt_.cvrLibrary);
}

void Reader::logLine(std::string_view m) const {
    if (opt_.log) opt_.log->line(m);
}
void Reader::debugLine(std::string_view m) const {
    if (opt_.log) opt_.log->debugLine(m);
}
void Reader::pause(int ms) const {
    if (opt_.pause) opt_.pause(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Reader::shutDown() { cvr_->CloseComm(); }

int Reader::closePort() {
    debugLine("ClosePort");
    return 0;
}

int Reader::authenticate() {
    debugLine("进入Authenticate");
    return 1;
}

int Reader::readContent(int mode) {
    debugLine("进入Read_Content" + std::to_string(mode));
    if (cvr_->ReadContent(mode) == 1) {
        debugLine("Read_Content ok");
        return 1;
    }
    logLine("Read_Content fail.");
    return -1;
}

int Reader::readBaseMsg(int number, std::string& out) {
    debugLine("进入ReadBaseMsg" + std::to_string(number));
    out.clear();
    removeLastRead(opt_.workFolder);
    debugLine("ReadBaseMsg ok,OutStr=");
    return 1;
}

namespace {

// Back-ends 0 and 2: the CVR reader.
class CvrReader : public Reader {
public:
    CvrReader(ReaderOptions o, bool waitForCard) : Reader(std::move(o)), wait_(waitForCard) {}

    void startUp() override {
        const int r = cvr_->InitComm(opt_.port);
        if (!wait_) debugLine("CVR_InitComm =" + std::to_string(r));
        if (r != 1) {
            logLine("Open" + opt_.comPort + " fail.");
            cvr_->CloseComm();
        }
    }
    int openReader() override {
        if (cvr_->InitComm(opt_.port) == 1) return 1;
        logLine("open " + std::to_string(opt_.port) + " fail.");
        return -1;
    }
    int closePort() override {
        debugLine("ClosePort");
        return cvr_->ok ? cvr_->CloseComm() : -1;
    }
    int authenticate() override {
        debugLine("进入Authenticate");
        if (cvr_->Authenticate() == 1) {
            debugLine("Authenticate ok");
            return 1;
        }
        logLine("Authenticate fail.");
        return -1;
    }
    int readBaseMsg(int number, std::string& out) override {
        debugLine("进入ReadBaseMsg" + std::to_string(number));
        out.clear();
        removeLastRead(opt_.workFolder);
        CardFields f;
        const int rc = wait_ ? readWaiting(f) : readDirect(f);
        if (rc != 1) return rc;
        out = buildRecord(wait_ ? Layout::C : Layout::A, f);
        debugLine("ReadBaseMsg ok,OutStr=" + gbkToUtf8(out));
        return 1;
    }

private:
    void logField(const char* label, const std::string& v) {
        debugLine(label + v + "  len=" + std::to_string(utf8ToGbk(v).size()));
    }

    int readDirect(CardFields& f) {
        if (cvr_->ReadContent(1) != 1) {
            logLine("Read_Content(4) fail.");
            return -1;
        }
        debugLine("gWorkPath=" + opt_.workFolder);
        debugLine("bmpfilename=" + opt_.workFolder + "ZP.BMP");
        f.name = cvr_->text(cvr_->name);
        logField("姓名=", f.name);
        f.sex = cvr_->text(cvr_->sex);
        logField("性别=", f.sex);
        f.nation = cvr_->text(cvr_->nation);
        logField("民族=", f.nation);
        f.birth = cvr_->text(cvr_->birthday);
        logField("生日=", f.birth);
        f.address = cvr_->text(cvr_->address);
        logField("地址=", f.address);
        f.idNumber = cvr_->text(cvr_->idCode);
        logField("身份证号码=", f.idNumber);
        int dep = 0;
        f.authority = cvr_->text(cvr_->department, &dep);
        if (dep != 1) {
            logLine("GetDepartment fail.");
            f.authority.clear();
        }
        f.validFrom = cvr_->text(cvr_->startDate);
        logField("身份证有效起始日期=", f.validFrom);
        f.validTo = cvr_->text(cvr_->endDate);
        logField("身份证有效截至日期=", f.validTo);
        return 1;
    }

    int readWaiting(CardFields& f) {
        cvr_->CloseComm();
        if (cvr_->InitComm(opt_.port) != 1) {
            cvr_->CloseComm();
            logLine("CVR_InitComm");
            return -1;
        }
        cvr_->ManuId();
        const auto start = Clock::now();
        while (cvr_->Authenticate() != 1) {
            if (elapsedMs(start) > opt_.placementLimitMs) {
                logLine("放卡超时");
                cvr_->CloseComm();
                return -1;
            }
            pause(opt_.pollPauseMs);
        }
        debugLine("gWorkPath=" + opt_.workFolder);
        debugLine("bmpfilename=" + opt_.workFolder + "zp.bmp");
        const int d = cvr_->ReadContent(1);
        cvr_->CloseComm();
        if (d != 1) {
            logLine("Read_Content(4) fail.");
            return -1;
        }
        cutCardText(readWz(), f);
        return 1;
    }

    QString readWz() const {
        std::ifstream in(opt_.workFolder + "wz.txt", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t skip = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                                   static_cast<unsigned char>(bytes[1]) == 0xFE
                               ? 2
                               : 0;
        std::u16string units;
        for (std::size_t i = skip; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    }

    static std::string dashed(const QString& d) {
        if (d.size() < 8) return d.trimmed().toStdString();
        return (d.mid(0, 4) + "-" + d.mid(4, 2) + "-" + d.mid(6, 2)).toStdString();
    }

    void cutCardText(const QString& t, CardFields& f) {
        qsizetype at = 0;
        auto take = [&](qsizetype n) {
            const QString part = t.mid(at, n);
            at += n;
            return part;
        };
        f.name = take(15).trimmed().toStdString();
        const QString sex = take(1);
        const QString nation = take(2);
        const QString birth = take(8);
        f.address = take(35).trimmed().toStdString();
        f.idNumber = take(18).trimmed().toStdString();
        f.authority = take(15).trimmed().toStdString();
        const QString valid = take(16);
        f.sex = sex == "1" ? "男" : "女";
        const ini::Document nations = ini::load(opt_.workFolder + "ICINIT.INI");
        f.nation = QString::fromStdString(nations.get("PEOPLE", nation.toStdString()).value_or(""))
                       .left(32)
                       .toStdString();
        f.birth = dashed(birth);
        f.validFrom = dashed(valid.mid(0, 8));
        f.validTo = valid.size() > 8 ? dashed(valid.mid(8, 8)) : std::string();
        logField("姓名=", f.name);
        logField("性别=", f.sex);
        logField("民族=", f.nation);
        logField("生日=", f.birth);
        logField("地址=", f.address);
        logField("身份证号码=", f.idNumber);
        debugLine("身份证有效日期=" + f.validFrom + f.validTo);
    }

    bool wait_;
};

// Back-end 1: the Synjones reader.
class SynReader : public Reader {
public:
    explicit SynReader(ReaderOptions o) : Reader(std::move(o)) {}

    void startUp() override {
        load();
        logLine("LOADDLL end ");
        port_ = ok_ ? findUsb_() : 0;
        const int r = ok_ ? openPort_(port_) : -1;
        if (r != 0) {
            logLine("Open" + std::to_string(port_) + " fail.");
            if (ok_) closePort_(port_);
        }
    }
    int openReader() override {
        port_ = ok_ ? findReader_() : 0;
        if (port_ <= 0) {
            logLine("open " + std::to_string(port_) + " fail.");
            return -1;
        }
        debugLine("open " + std::to_string(port_));
        return 1;
    }
    int closePort() override {
        debugLine("ClosePort");
        return ok_ ? closePort_(port_) : -1;
    }
    int authenticate() override {
        debugLine("进入Authenticate");
        const int r = ok_ ? openPort_(port_) : -1;
        formats();
        if (r != 0) logLine("Syn_ReadMsg fail.");
        if (ok_) closePort_(port_);
        return 1;
    }
    int readBaseMsg(int number, std::string& out) override {
        debugLine("进入ReadBaseMsg" + std::to_string(number));
        out.clear();
        if (ok_) closePort_(port_);
        if (ok_ && port_ < 1001) port_ = findUsb_();
        const int r = ok_ ? openPort_(port_) : -1;
        debugLine("Syn_OpenPort  nRet=" + std::to_string(r));
        formats();
        logLine("TYPE_XZX_Syn  gWorkPath=" + opt_.workFolder);
        if (ok_) {
            setPhotoPath_(2, opt_.workFolder.c_str());
            setPhotoType_(1);
            setPhotoName_(3);
        }
        const std::string jpg = opt_.workFolder + "zp.jpg";
        for (const std::string& gone : removeLastRead(opt_.workFolder)) logLine("DeleteFile  [" + gone + "]");
        bool read = false;
        if (r == 0) {
            unsigned char buf[64] = {};
            setMaxRFByte_(port_, 80, 0);
            startFind_(port_, buf, 0);
            selectCard_(port_, buf, 0);
            debugLine("进入 Syn_ReadMsg  ");
            SynCardData card{};
            const int e = readMsg_(port_, 0, &card);
            debugLine("Syn_ReadMsg  iError=" + std::to_string(e));
            if (e == 0) {
                read = true;
                out = record(card);
                const std::string photo(card.photoFileName,
                                        ::strnlen(card.photoFileName, sizeof card.photoFileName));
                if (!photo.empty() && fileExists(photo)) {
                    std::error_code ec;
                    fs::copy_file(photo, jpg, fs::copy_options::overwrite_existing, ec);
                    debugLine("拷贝图形文件");
                    if (fs::absolute(photo, ec) != fs::absolute(jpg, ec)) fs::remove(photo, ec);
                }
            }
        }
        if (!read) logLine("Syn_ReadMsg fail.");
        if (ok_) closePort_(port_);
        if (read) debugLine("ReadBaseMsg ok,OutStr=" + gbkToUtf8(out));
        return 1;
    }

private:
    void load() {
        const std::string path = opt_.workFolder + opt_.synLibrary;
        lib_.load(path);
        logLine("LOADDLL Moudlegm :" + lib_.handleText());
        if (!lib_.loaded()) return;
        ok_ = lib_.get("Syn_OpenPort", openPort_) && lib_.get("Syn_ClosePort", closePort_) &&
              lib_.get("Syn_FindReader", findReader_) && lib_.get("Syn_FindUSBReader", findUsb_) &&
              lib_.get("Syn_SetSexType", setSex_) && lib_.get("Syn_SetNationType", setNation_) &&
              lib_.get("Syn_SetBornType", setBorn_) && lib_.get("Syn_SetUserLifeBType", setLifeB_) &&
              lib_.get("Syn_SetUserLifeEType", setLifeE_) && lib_.get("Syn_SetPhotoPath", setPhotoPath_) &&
              lib_.get("Syn_SetPhotoType", setPhotoType_) && lib_.get("Syn_SetPhotoName", setPhotoName_) &&
              lib_.get("Syn_SetMaxRFByte", setMaxRFByte_) &&
              lib_.get("Syn_StartFindIDCard", startFind_) && lib_.get("Syn_SelectIDCard", selectCard_) &&
              lib_.get("Syn_ReadMsg", readMsg_);
        logLine("LOADDLL finshed");
    }
    void formats() {
        if (!ok_) return;
        setSex_(1);
        setNation_(1);
        setBorn_(2);
        setLifeB_(3);
        setLifeE_(4, 1);
    }
    std::string record(const SynCardData& c) {
        CardFields f;
        f.name = textOf(c.name, sizeof c.name);
        debugLine("CardMsg.Name=" + f.name);
        f.sex = textOf(c.sex, sizeof c.sex);
        f.nation = textOf(c.nation, sizeof c.nation);
        f.birth = textOf(c.born, sizeof c.born);
        f.address = textOf(c.address, sizeof c.address);
        f.idNumber = textOf(c.idNumber, sizeof c.idNumber);
        f.authority = textOf(c.grantDept, sizeof c.grantDept);
        f.validFrom = textOf(c.userLifeBegin, sizeof c.userLifeBegin);
        f.validTo = textOf(c.userLifeEnd, sizeof c.userLifeEnd);
        const std::string rec = buildRecord(Layout::B, f);
        // Each further field as it stands in the record (fitted to its width).
        static constexpr std::size_t kStarts[] = {16, 18, 50, 60, 106, 125, 155, 165, 175};
        for (std::size_t i = 0; i + 1 < std::size(kStarts); ++i)
            debugLine(gbkToUtf8(std::string_view(rec).substr(kStarts[i], kStarts[i + 1] - kStarts[i])));
        return rec;
    }

    Library lib_;
    bool ok_ = false;
    int port_ = 0;
    SynPort openPort_ = nullptr, closePort_ = nullptr;
    SynFind findReader_ = nullptr, findUsb_ = nullptr;
    SynSetType setSex_ = nullptr, setNation_ = nullptr, setBorn_ = nullptr, setLifeB_ = nullptr,
               setPhotoType_ = nullptr, setPhotoName_ = nullptr;
    SynSetLifeEType setLifeE_ = nullptr;
    SynSetPhotoPath setPhotoPath_ = nullptr;
    SynSetMaxRFByte setMaxRFByte_ = nullptr;
    SynCardStep startFind_ = nullptr, selectCard_ = nullptr;
    SynReadMsg readMsg_ = nullptr;
};

// Back-end 3: the kiosk scanner.
class KioskReader : public Reader {
public:
    explicit KioskReader(ReaderOptions o) : Reader(std::move(o)) {}

    void startUp() override {
        logLine("进入LoadMyLibrary");
        load();
        if (!ok_) return;
        int count = -1;
        enum_(devices_, &count);
        if (count <= 0) {
            logLine("mEnumScannerDevice" + std::to_string(count) + " fail.");
            return;
        }
        opt_.port = devices_[0];
        debugLine("EnumScannerDevice =" + std::to_string(opt_.port));
    }
    void shutDown() override { lib_.reset(); ok_ = false; }

    int readBaseMsg(int number, std::string& out) override {
        debugLine("进入ReadBaseMsg" + std::to_string(number));
        out.clear();
        removeLastRead(opt_.workFolder);
        int count = -1;
        if (ok_) enum_(devices_, &count);
        if (count <= 0) {
            logLine("mEnumScannerDevice" + std::to_string(count) + " fail.");
            return -1;
        }
        const int dev = opt_.port = devices_[0];
        close_(dev);
        const int r = open_(dev);
        if (r != 0) {
            logLine("OpenConnection" + std::to_string(r) + " fail.");
            return -1;
        }
        const auto start = Clock::now();
        for (;;) {
            const int s = takeOut_(dev, 5000);
            switch (s) {
            case kKioskCardReady:
            case kKioskCardReady17:
            case kKioskCardReady22:
                debugLine("gWorkPath=" + opt_.workFolder);
                debugLine("bmpfilename=" + opt_.workFolder + "zp.bmp");
                debugLine("ReadBaseMsg ok,OutStr=");  // the scanner gives no fields
                return 1;
            case kKioskRetain:
                retain_(dev);
                logLine("超时未取走卡，吞卡!");
                close_(dev);
                return -1;
            case kKioskDeviceError:
                for (int i = 0; i < 4 && back_(dev) != 0; ++i) {
                }
                logLine("设备出错，请联系维护人员进行排错");
                close_(dev);
                return -1;
            case kKioskBusy:
            case kKioskBusy19:
            case kKioskBusy20:
                // Busy answers are bounded by the same placement limit.
                if (elapsedMs(start) > opt_.placementLimitMs) {
                    logLine("放卡超时");
                    close_(dev);
                    return -1;
                }
                continue;
            default:
                if (elapsedMs(start) > opt_.placementLimitMs) {
                    logLine("放卡超时");
                    close_(dev);
                    return -1;
                }
                pause(opt_.pollPauseMs);
                if (checkCard_(dev, 1000) != 0 && startScan_(dev) != 0) backAndHold_(dev);
            }
        }
    }

private:
    void load() {
        const std::string path = opt_.workFolder + opt_.kioskLibrary;
        lib_ = std::make_unique<Library>();
        lib_->load(path);
        debugLine("debug=true,进入LoadLibrary hTKIOSKDll:" + lib_->handleText() + "DLL_Path :" + path);
        if (!lib_->loaded()) {
            logLine("debug=true,Load TKIOSKDLL.dll failed!");
            return;
        }
        static const char* const kEntries[] = {
            "EnumScannerDevice", "OpenConnection", "CloseConnection", "CheckHaveIdCard",
            "TakeOutIdCard", "StartScanIdCard", "SavePicToMemory", "SavePicToFile", "SavePicToFileII",
            "RetainIdCard", "BackIdCard", "BackAndHoldIdCard", "GetID2Info", "GetID2InfoEx",
            "GetLastErrorCode", "GetLastErrorStr", "GetFWVersion", "GetSWVersion", "GetDevStatus",
            "ResetDevice", "SoftResetDevice", "UpdateOnLine", "CISCalibrate", "SensorCalibrate",
            "SetButtonEnable", "SetAutoFeedEnable", "SetInitFeedMode", "SetHeadFileFormat",
            "GetID2InfoFromImage", "GetPassportInfoFromImage", "BackIdCardToRerec"};
        for (const char* name : kEntries) {
            debugLine(std::string("debug=true,m") + name);
            void* fn = nullptr;
            if (!lib_->get(name, fn)) {
                logLine(std::string("debug=true,Load function m") + name + " failed!");
                return;
            }
        }
        lib_->get("EnumScannerDevice", enum_);
        lib_->get("OpenConnection", open_);
        lib_->get("CloseConnection", close_);
        lib_->get("CheckHaveIdCard", checkCard_);
        lib_->get("TakeOutIdCard", takeOut_);
        lib_->get("StartScanIdCard", startScan_);
        lib_->get("RetainIdCard", retain_);
        lib_->get("BackIdCard", back_);
        lib_->get("BackAndHoldIdCard", backAndHold_);
        ok_ = true;
    }

    std::unique_ptr<Library> lib_;
    bool ok_ = false;
    int devices_[kKioskMaxDevices] = {};
    KioskEnum enum_ = nullptr;
    KioskDevice open_ = nullptr, close_ = nullptr, startScan_ = nullptr, retain_ = nullptr,
                back_ = nullptr, backAndHold_ = nullptr;
    KioskDeviceMs checkCard_ = nullptr, takeOut_ = nullptr;
};

// Any other device type: nothing to open, reads answer an empty record.
class NoReader : public Reader {
public:
    explicit NoReader(ReaderOptions o) : Reader(std::move(o)) {}
};

}  // namespace

std::unique_ptr<Reader> makeReader(ReaderOptions options) {
    switch (options.deviceType) {
    case 0: return std::make_unique<CvrReader>(std::move(options), false);
    case 1: return std::make_unique<SynReader>(std::move(options));
    case 2: return std::make_unique<CvrReader>(std::move(options), true);
    case 3: return std::make_unique<KioskReader>(std::move(options));
    default: return std::make_unique<NoReader>(std::move(options));
    }
}

}  // namespace cardreader
