// Catalogue rows in search order and the body conversion routine.
#include "catalogue.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "textcode.h"

namespace devlink {
namespace {

std::atomic<std::uint8_t> g_coding{0};

using N = NumField;
using T = TextField;

constexpr N kTime[] = {{0, 2}};
constexpr N kNet[] = {{4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}};
constexpr N kSntp[] = {{68, 2}};
constexpr N kSubtitle[] = {{4, 4}, {8, 4}, {12, 2}, {14, 2}};
constexpr N kExposure[] = {{4, 4}, {8, 2}, {10, 2}};
constexpr N kPortNego[] = {{2, 2}, {4, 4}};
constexpr N kBe32At4[] = {{4, 4}};
constexpr N kSnapshot[] = {{0, 4}, {6, 2}};
constexpr N kTransfer[] = {{0, 2}, {2, 2}, {164, 4}};
constexpr N kVersion[] = {{448, 4}};
constexpr N kGeneric[] = {{0, 4}, {4, 4}};
constexpr N kBe16At2[] = {{2, 2}};
constexpr N kLogCountQ[] = {{4, 4}, {8, 4}, {12, 4}, {16, 4}};
constexpr N kLog5[] = {{4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}};
constexpr N kLogPage[] = {{4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}, {280, 4}, {284, 4}, {288, 4}};
constexpr N kPark[] = {{4, 2}, {6, 2}, {12, 2}, {14, 2}, {20, 2}, {22, 2}};
constexpr N kWireless[] = {{132, 4}, {136, 4}, {140, 4}};
constexpr N kTcpClients[] = {{0, 4}, {4, 2}, {24, 4}, {28, 2}, {48, 4}, {52, 2},
                             {72, 4}, {76, 2}, {96, 4}, {100, 2}};
constexpr N kBe32At0[] = {{0, 4}};
constexpr N kUserInfo[] = {{4, 4}, {128, 4}, {132, 4}, {140, 4}, {144, 4}, {152, 4}, {156, 4}};
constexpr N kRelay[] = {{4, 4}, {8, 4}};
constexpr N kHttpPush[] = {{2, 2}, {20, 2}, {22, 2}};

constexpr T kDevInfoT[] = {{0, 16}, {16, 64}, {80, 16}, {96, 64}, {160, 16}, {244, 32}};
constexpr T kUserInfoT[] = {{60, 24}};
constexpr T kFaceRegT[] = {{20, 24}};
constexpr T kLayoutT[] = {{0, 32}, {36, 16}, {52, 16}, {68, 32}, {100, 102}};
constexpr T kInputT[] = {{12, 24}, {36, 16}, {52, 16}};

template <std::size_t K>
struct Strided {
    N n[K]{};
};
constexpr auto makeUserListN() {
    Strided<33> s;
    s.n[0] = {0, 4}; s.n[1] = {4, 4}; s.n[2] = {8, 4};
    for (int k = 0; k < 30; ++k) s.n[3 + k] = {static_cast<std::uint16_t>(12 + 44 * k), 4};
    return s;
}
constexpr auto makeFunctionListN() {
    Strided<100> s;
    for (int k = 0; k < 100; ++k) s.n[k] = {static_cast<std::uint16_t>(4 + 8 * k), 4};
    return s;
}
constexpr auto kUserListN = makeUserListN();
constexpr auto kFunctionListN = makeFunctionListN();
struct UserListTexts { T t[30]{}; };
constexpr UserListTexts makeUserListT() {
    UserListTexts u;
    for (int k = 0; k < 30; ++k) u.t[k] = {static_cast<std::uint16_t>(32 + 44 * k), 24};
    return u;
}
constexpr auto kUserListT = makeUserListT();
constexpr N kUserCount[] = {{4, 4}};

constexpr std::span<const N> none{};
constexpr std::span<const T> noText{};

CatalogueRow row(std::uint32_t id, std::uint32_t len) { return {id, len, none, noText, TextDir::None, false, false}; }
CatalogueRow rowN(std::uint32_t id, std::uint32_t len, std::span<const N> n) {
    return {id, len, n, noText, TextDir::None, false, true};
}
CatalogueRow rowT(std::uint32_t id, std::uint32_t len, std::span<const N> n, std::span<const T> t, TextDir d) {
    return {id, len, n, t, d, false, true};
}

const std::vector<CatalogueRow>& rows() {
    static const std::vector<CatalogueRow> r = [] {
        const auto to = TextDir::ToDevice, from = TextDir::FromDevice;
        std::vector<CatalogueRow> v = {
            row(0x00000001, 0), row(0x00000002, 0),
            rowN(0x00010000, 12, kTime), rowN(0x30010000, 12, kTime),
            rowT(0x00010002, 276, none, kDevInfoT, to), rowT(0x30010002, 276, none, kDevInfoT, from),
            rowN(0x00011000, 40, kNet), rowN(0x30011000, 40, kNet),
            row(0x30011001, 10),
            row(0x00013006, 68), row(0x30013006, 68),
            rowN(0x00010001, 70, kSntp), rowN(0x30010001, 70, kSntp),
            rowN(0x00012009, 84, kSubtitle), rowN(0x30012009, 84, kSubtitle),
            rowN(0x00012000, 12, kExposure), rowN(0x30012000, 12, kExposure),
            rowN(0x00015082, 12, kExposure), rowN(0x30015082, 12, kExposure),
            row(0x00014001, 0),
            rowN(0x000F0001, 8, kPortNego), rowN(0x300F0001, 8, kPortNego),
            row(0x000F0003, 68), row(0x300F0003, 68),
            rowN(0x000F0004, 12, kBe32At4), rowN(0x300F0004, 12, kBe32At4),
            rowN(0x000F0005, 8, kSnapshot),
            rowN(0x0001E01A, 168, kTransfer), rowN(0x0001E011, 200, kTransfer), rowN(0x0001E012, 200, kTransfer),
            rowN(0x2001F001, 516, kVersion), rowN(0x3001F001, 516, kVersion),
            rowN(0x2FFFFFFF, 8, kGeneric),
            row(0xFFFFFFFE, 4),
            row(0x00010003, 8), row(0x30010003, 8),
            rowN(0x0001E007, 8, kBe32At4), rowN(0x3001E007, 8, kBe32At4),
            rowN(0x0001E01B, 168, kTransfer), rowN(0x0001E01C, 168, kTransfer),
            rowN(0x00015004, 1028, kBe16At2),
            rowN(0x2001F009, 20, kLogCountQ), rowN(0x2001F00A, 24, kLog5),
            rowN(0x3001F009, 24, kLog5), rowN(0x3001F00A, 292, kLogPage),
            rowN(0x00015005, 8, kSnapshot), rowN(0x30015005, 8, kSnapshot),
            rowN(0x2001500B, 1028, kBe16At2), rowN(0x3001500B, 1028, kBe16At2),
            row(0x00015002, 4),
            row(0x00011022, 68), row(0x00011023, 136),
            row(0x30015027, 4),
            rowN(0x30015028, 24, kPark), rowN(0x00015028, 24, kPark),
            rowN(0x0001506E, 24, kPark), rowN(0x3001506E, 24, kPark),
            rowN(0x30011021, 144, kWireless), rowN(0x00011021, 144, kWireless),
            row(0x30015034, 4),
            rowN(0x3001503E, 1028, kBe16At2),
            rowN(0x00015059, 120, kTcpClients), rowN(0x30015059, 120, kTcpClients),
            rowN(0x00015069, 4, kBe32At0), rowN(0x30015069, 4, kBe32At0),
            row(0x2001507E, 12), row(0x3001507E, 12),
            row(0x00013010, 48), row(0x30013010, 48),
            row(0x0001D006, 32), row(0x3001D006, 32),
            row(0x0001D004, 64), row(0x3001D004, 64),
            row(0x0001D002, 36), row(0x3001D002, 36),
            rowT(0x2001D001, 1332, kUserListN.n, kUserListT.t, to),
            rowT(0x3001D001, 1332, none, kUserListT.t, from),
            row(0x0001D009, 64), row(0x3001D009, 64),
            row(0x0001D00A, 64), row(0x3001D00A, 64),
            rowT(0x2001D000, 352, kUserInfo, kUserInfoT, to),
            rowT(0x3001D000, 352, none, kUserInfoT, from),
            rowT(0x0001D007, 44, kBe32At0, kFaceRegT, to),
            rowN(0x3001D008, 176, kBe32At0),
            CatalogueRow{0x3001D00E, 136, kUserCount, noText, TextDir::None, true, true},
            row(0x3001D011, 64),
            rowN(0x3001D010, 68, kRelay), rowN(0x0001D010, 68, kRelay),
            rowT(0x0001D013, 256, none, kLayoutT, to), rowT(0x3001D013, 256, none, kLayoutT, from),
            rowN(0x2001D015, 800, kFunctionListN.n), rowN(0x3001D015, 800, kFunctionListN.n),
            row(0x0001D014, 64), row(0x3001D014, 64),
            row(0x0001D01A, 16), row(0x3001D01A, 16),
            rowT(0x0001D01B, 100, kRelay, kInputT, to), rowT(0x3001D01B, 100, kRelay, kInputT, from),
            row(0x0001D01E, 4), row(0x3001D01E, 4),
            row(0x0001D01D, 68), row(0x3001D01D, 68),
            row(0x0001D01F, 320), row(0x3001D01F, 320),
            row(0x0001506D, 8), row(0x3001506D, 8),
            rowT(0x0001DB4C, 256, none, kLayoutT, to), rowT(0x3001DB4C, 256, none, kLayoutT, from),
            rowN(0x00015053, 540, kHttpPush), rowN(0x30015053, 540, kHttpPush),
            rowT(0x0001D003, 352, none, kUserInfoT, to),
        };
        return v;
    }();
    return r;
}

void swapField(std::uint8_t* p, int width) {
    if (width == 2) {
        std::swap(p[0], p[1]);
    } else {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

void convertText(std::uint8_t* field, std::size_t width, TextDir dir) {
    // The field's content ends at its first zero or at its end.
    std::string src(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), width));
    char* conv = dir == TextDir::ToDevice ? Convert_Utf8ToGb2312(src.c_str()) : Convert_Gb2312ToUtf8(src.c_str());
    copyTextField(field, width, conv ? conv : "", dir == TextDir::ToDevice ? TextKind::Gb : TextKind::Utf8);
    Convert_FreeBuff(conv);
}

}  // namespace

const CatalogueRow* findRow(std::uint32_t id) {
    for (const auto& r : rows()) {
        if (r.id == id) return &r;
    }
    return nullptr;
}

int catalogueSize() { return static_cast<int>(rows().size()); }

const CatalogueRow* catalogueRow(int index) {
    return index >= 0 && index < catalogueSize() ? &rows()[static_cast<std::size_t>(index)] : nullptr;
}

void setCodingSwitch(std::uint8_t v) { g_coding = v; }
std::uint8_t codingSwitch() { return g_coding; }

int convertBody(std::uint32_t id, std::uint8_t* body, std::uint32_t len) {
    const CatalogueRow* r = findRow(id);
    if (!r) return 0;
    if (r->length != len) return 6;
    if (!r->hasRoutine || !body) return 0;
    if (r->userCount) {
        // Wire: 16-bit big-endian at 0; caller: 32-bit little-endian at 0.
        std::uint32_t v = (static_cast<std::uint32_t>(body[0]) << 8) | body[1];
        std::memcpy(body, &v, 4);
    }
    for (const auto& f : r->numbers) swapField(body + f.offset, f.width);
    if (g_coding == 1 && r->dir != TextDir::None) {
        for (const auto& t : r->texts) convertText(body + t.offset, t.width, r->dir);
    }
    return 0;
}

}  // namespace devlink
