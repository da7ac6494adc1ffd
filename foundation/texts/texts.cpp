// Language setting, Simplified-to-Traditional conversion (OpenCC s2t), the
// numbered text sets, the message table and the scene lookups.
#include <opencc/opencc.h>

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <mutex>

#include "base/inifile.h"
#include "base/paths.h"
#include "foundation/texts/texts_internal.h"

namespace texts {

int CurrentLanguage = 0;
int CurrentScene = 2;

TML_SystemSet WindowTable;
TML_SysConst WindowTexts;
TML_Sysmanager GroupTable;
std::vector<TML_Hint> HintTable;
std::vector<TML_DBGridEh> GridTable;
QString GroupCaption, IdentityCaption, PersonTypeText;

namespace {

// Guards the text-set pointers; the objects they point to never change.
std::mutex g_setsMutex;
// The four sets start as default objects of empty strings, so a getter called before the loaders
// have run hands out an empty set and not a null pointer.
std::shared_ptr<const TML_Public_const> g_public = std::make_shared<TML_Public_const>();
std::shared_ptr<const TML_SysConst> g_device = std::make_shared<TML_SysConst>();
std::shared_ptr<const TML_SysConst> g_person = std::make_shared<TML_SysConst>();
std::shared_ptr<const TML_MessageTable> g_messages = std::make_shared<TML_MessageTable>();

// Takes the global pointer by reference so that the copy is made under the lock; a copy made by
// the caller could race with putSet. The returned pointer keeps its set alive after a loader has
// swapped in a new one.
template <typename T>
std::shared_ptr<const T> getSet(const std::shared_ptr<const T>& p) {
    std::lock_guard lock(g_setsMutex);
    return p;
}
template <typename T>
void putSet(std::shared_ptr<const T>& p, std::shared_ptr<const T> value) {
    std::lock_guard lock(g_setsMutex);
    p = std::move(value);
}

// The converter is opened once and used under its own lock.
std::mutex g_openccMutex;
// opencc_open reports failure as -1 cast to the handle type, not as null, so the unopened state
// uses the same value.
opencc_t g_opencc = reinterpret_cast<opencc_t>(-1);
// Set before the first attempt, so a failed open is not repeated for each later text.
bool g_openccTried = false;

// Builds a set in the language current at this moment; a later change of CurrentLanguage shows up
// after the loader runs again. Numbers without a row stay empty, and of two rows with the same
// number the later one wins.
std::shared_ptr<const TML_SysConst> numberedSet(std::span<const detail::NumberedRow> rows) {
    auto set = std::make_shared<TML_SysConst>();
    for (const auto& r : rows) {
        // The set holds numbers 0 to 79: a row numbered 80 or -1 is skipped, since indexing the
        // array with it would run out of bounds.
        if (r.n < 0 || r.n >= static_cast<int>(set->size())) continue;
        (*set)[static_cast<std::size_t>(r.n)] = detail::pickSet(r.zh, r.en);
    }
    return set;
}

}  // namespace

// Reads the file on each call and leaves CurrentLanguage alone; loadCurrentLanguage is what stores
// the value.
int readLanguageSetting() {
    return ini::readInt(app::settingsPath().toStdString(), "Basic", "Language", 0);
}

namespace {

// Words of Qt's file dialogs that its Chinese translations leave in English.
class FileDialogWords : public QTranslator {
public:
    explicit FileDialogWords(bool traditional) : traditional_(traditional) {}
    // A QTranslator with no file loaded reports itself empty; this one answers from its own word
    // list, so it has to say otherwise.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        // A null string tells Qt that this translator has no answer, and the search goes on to the
        // next one. Matching the context keeps a source text such as "File" elsewhere in Qt out of
        // reach of this list.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct { const char* en; const char* zh; const char* tw; } kWords[] = {
            {"Folder", "文件夹", "資料夾"}, {"File Folder", "文件夹", "資料夾"}, {"Drive", "驱动器", "磁碟機"},
            {"File", "文件", "檔案"}};
        for (const auto& w : kWords)
            if (qstrcmp(source, w.en) == 0) return QString::fromUtf8(traditional_ ? w.tw : w.zh);
        return {};
    }

private:
    bool traditional_;
};

// A number other than 1 or 2 falls back to Simplified Chinese, as it does in pickSet and
// InLanguage.
QLocale localeOf(int language) {
    if (language == 2) return QLocale(QLocale::English, QLocale::UnitedStates);
    if (language == 1) return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
}

}  // namespace

// Can be called again on a language change: the translators of the previous call are held in the
// two statics and dropped first. Without an application object it returns before changing
// anything.
bool installQtTranslations(int language) {
    static QTranslator* installed = nullptr;
    static QTranslator* words = nullptr;
    if (!QCoreApplication::instance()) return false;
    // Removal comes before the new load, so after a failed load both pointers are null, Qt's texts
    // are English and the next call has nothing stale to delete.
    for (QTranslator** t : {&installed, &words}) {
        if (!*t) continue;
        QCoreApplication::removeTranslator(*t);
        delete *t;
        *t = nullptr;
    }
    QLocale::setDefault(localeOf(language));
    // Qt's source texts are English already, so success here means that no translator is
    // installed.
    if (language == 2) return true;
    auto* t = new QTranslator;
    const QString name = language == 1 ? "qtbase_zh_TW" : "qtbase_zh_CN";
    if (!t->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    // Qt asks the translator installed last first. The word list therefore goes in after the
    // qtbase file and gets its few words in ahead of it.
    words = new FileDialogWords(language == 1);
    QCoreApplication::installTranslator(words);
    return true;
}

// The number is stored without a range check. With 7 in the file, pickWindow reports failure while
// pickSet gives Chinese. Call this before the loaders, because they pick their texts as they run.
int loadCurrentLanguage() {
    CurrentLanguage = readLanguageSetting();
    return CurrentLanguage;
}

QString ToTraditionalChinese(const QString& text) {
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Plain ASCII returns before the lock is taken, so such texts neither open the converter nor
    // wait for another thread's conversion.
    if (ascii) return text;
    // Held to the end of the function: it covers the one-time open as well as the use of the
    // shared handle.
    std::lock_guard lock(g_openccMutex);
    if (!g_openccTried) {
        g_openccTried = true;
        g_opencc = opencc_open("s2t.json");
    }
    if (g_opencc == reinterpret_cast<opencc_t>(-1)) return text;
    const QByteArray in = text.toUtf8();
    // The result is a buffer owned by OpenCC's C interface. It is null on error and must go back
    // through opencc_convert_utf8_free once it has been copied into a QString.
    char* out = opencc_convert_utf8(g_opencc, in.constData(), static_cast<size_t>(in.size()));
    if (!out) return text;
    QString result = QString::fromUtf8(out);
    opencc_convert_utf8_free(out);
    // The conversion maps character for character; anything else is refused.
    if (result.size() != text.size()) return text;
    return result;
}

namespace detail {

// Unlike pickSet, an unknown language yields a null text and sets *ok to false, so a caller can
// tell "not written" from a real text. Passing null for ok is allowed.
QString pickWindow(const char* zh, const char* en, bool* ok) {
    if (ok) *ok = true;
    switch (CurrentLanguage) {
        case 0: return u8(zh);
        case 1: return ToTraditionalChinese(u8(zh));
        case 2: return u8(en);
        default:
            if (ok) *ok = false;
            return {};
    }
}

QString pickSet(const char* zh, const char* en) {
    if (!zh) return u8(en);  // only an English literal exists
    if (CurrentLanguage == 2) return u8(en);
    if (CurrentLanguage == 1) return ToTraditionalChinese(u8(zh));
    return u8(zh);
}

}  // namespace detail

// A negative language is resolved to the current one here, which lets the callers below pass their
// default of -1 straight through. A null literal gives a null text; the English one does not step
// in as it does in pickSet.
QString InLanguage(const char* zh, const char* en, int language) {
    if (language < 0) language = CurrentLanguage;
    if (language == 2) return detail::u8(en);
    if (language == 1) return ToTraditionalChinese(detail::u8(zh));
    return detail::u8(zh);
}

// The singular applies to exactly 1, so 0 gives "0 pages" in English. Chinese has the same literal
// in both branches because it does not inflect.
QString PagesText(int pages, int language) {
    return (pages == 1 ? InLanguage("共%1页", "%1 page", language) : InLanguage("共%1页", "%1 pages", language))
        .arg(pages);
}

QString RowsText(int rows, int language) {
    return (rows == 1 ? InLanguage("共%1条", "%1 row", language) : InLanguage("共%1条", "%1 rows", language))
        .arg(rows);
}

// Compares with the Simplified Chinese form, whatever the display language, since that is the form
// in which words are stored. The first match wins, and the comparison is exact, blanks included.
QString StoredWordInLanguage(std::span<const app::StoredWord> words, const QString& stored, int language) {
    for (const app::StoredWord& w : words)
        if (stored == QString::fromUtf8(w.zh)) return InLanguage(w.zh, w.en, language);
    return stored;
}

namespace {

// Built on first use and kept for the life of the process; initialization of a function-local
// static is thread-safe. The values point into the caption table and are not copies. When two rows
// share a Chinese text, the first one counts.
const QHash<QString, const detail::CaptionRow*>& captionIndex() {
    static const QHash<QString, const detail::CaptionRow*> index = [] {
        QHash<QString, const detail::CaptionRow*> h;
        for (const auto& r : detail::kPageCaptions)
            if (!h.contains(QString::fromUtf8(r.zh))) h.insert(QString::fromUtf8(r.zh), &r);
        return h;
    }();
    return index;
}

const detail::CaptionRow* captionRow(const QString& trimmed) {
    const auto& index = captionIndex();
    auto it = index.constFind(trimmed);
    return it == index.constEnd() ? nullptr : it.value();
}

}  // namespace

bool hasPageCaption(const QString& zh) { return captionRow(zh.trimmed()) != nullptr; }

// Looks up the text without its outer blanks, then puts them back. For " 姓名 " the core is "姓名" and
// lead is 1, so the result is one blank, the caption, and what follows position 1 + 2, the last
// blank.
QString PageCaption(const QString& zh) {
    const QString core = zh.trimmed();
    const detail::CaptionRow* r = captionRow(core);
    if (!r && core != zh) r = captionRow(zh);  // a row that carries its own blanks
    if (!r) return zh;
    // A row that matched with its own blanks has them in its translation too, so nothing is added
    // around it.
    const bool whole = core == zh || QString::fromUtf8(r->zh) == zh;
    const QString text = InLanguage(r->zh, r->en);
    if (whole) return text;
    const qsizetype lead = zh.indexOf(core);
    return zh.left(lead) + text + zh.mid(lead + core.size());
}

std::shared_ptr<const TML_Public_const> PublicTexts() { return getSet(g_public); }
std::shared_ptr<const TML_SysConst> DeviceTexts() { return getSet(g_device); }
std::shared_ptr<const TML_SysConst> PersonTexts() { return getSet(g_person); }
std::shared_ptr<const TML_MessageTable> MessageTable() { return getSet(g_messages); }

// Holds its own pointer to the set while reading, so a reload on the UI thread cannot free the
// string before it is copied out.
QString PublicText(int n) {
    const auto set = PublicTexts();
    return n >= 0 && n < static_cast<int>(set->size()) ? (*set)[static_cast<std::size_t>(n)] : QString();
}
QString DeviceText(int n) {
    const auto set = DeviceTexts();
    return n >= 0 && n < static_cast<int>(set->size()) ? (*set)[static_cast<std::size_t>(n)] : QString();
}
QString PersonText(int n) {
    const auto set = PersonTexts();
    return n >= 0 && n < static_cast<int>(set->size()) ? (*set)[static_cast<std::size_t>(n)] : QString();
}

// Takes one snapshot of the table for the whole search. Unused rows have key 0, so a search for 0
// also succeeds on an empty row when no earlier row has that key. A null out just tests for
// presence.
bool findMessage(int key, TML_Message* out) {
    const auto table = MessageTable();
    for (const TML_Message& m : *table) {
        if (m.Key == key) {
            if (out) *out = m;
            return true;
        }
    }
    return false;
}

void LoadDeviceTexts() { putSet(g_device, numberedSet(detail::kDeviceRows)); }

void LoadPersonImportTexts() { putSet(g_person, numberedSet(detail::kPersonRows)); }

// Run this again after CurrentLanguage changes. New objects are filled completely before they are
// published, so a reader sees an old set or a new one but no half-filled one. The sets are swapped
// one by one, not together.
void LoadPublicTexts() {
    LoadDeviceTexts();
    LoadPersonImportTexts();
    auto pub = std::make_shared<TML_Public_const>();
    for (std::size_t i = 0; i < detail::kPublicRows.size() && i < pub->size(); ++i)
        (*pub)[i] = detail::pickSet(detail::kPublicRows[i].zh, detail::kPublicRows[i].en);
    // The conversion to a pointer to const is spelled out because putSet deduces T from both
    // arguments and they have to agree.
    putSet(g_public, std::shared_ptr<const TML_Public_const>(std::move(pub)));

    auto msgs = std::make_shared<TML_MessageTable>();  // rows past the data stay key 0, empty
    std::size_t i = 0;
    for (const auto& r : detail::kMessageRows) {
        if (i >= msgs->size()) break;
        TML_Message& m = (*msgs)[i++];
        m.Key = r.key;
        // Keys 0 to 2 match the language numbers, and their rows ignore the current language: key
        // 1 is converted to Traditional Chinese even while the program runs in English. Other keys
        // follow CurrentLanguage through pickSet.
        if (r.key == 0) {  // fixed Simplified Chinese
            m.Title = detail::u8(r.zhTitle);
            m.Text = detail::u8(r.zhText);
        } else if (r.key == 1) {  // fixed Traditional Chinese
            m.Title = ToTraditionalChinese(detail::u8(r.zhTitle));
            m.Text = ToTraditionalChinese(detail::u8(r.zhText));
        } else if (r.key == 2) {  // fixed English
            m.Title = detail::u8(r.enTitle);
            m.Text = detail::u8(r.enText);
        } else {
            m.Title = detail::pickSet(r.zhTitle, r.enTitle);
            m.Text = detail::pickSet(r.zhText, r.enText);
        }
    }
    putSet(g_messages, std::shared_ptr<const TML_MessageTable>(std::move(msgs)));
}

QString SceneName(int scene) {
    if (scene < 0 || scene >= static_cast<int>(detail::kSceneRows.size())) return {};
    const auto& r = detail::kSceneRows[static_cast<std::size_t>(scene)];
    return detail::pickSet(r.zh, r.en);
}

// An unknown scene is treated as 0, so PersonTypeText is replaced on each call, whereas the group
// captions below stay as they were.
void PersonTypeName(int scene) {
    if (scene < 0 || scene >= static_cast<int>(detail::kPersonTypeRows.size())) scene = 0;
    const auto& r = detail::kPersonTypeRows[static_cast<std::size_t>(scene)];
    PersonTypeText = detail::pickSet(r.zh, r.en);
}

// Gives Chinese whatever CurrentLanguage is; choosing between this and GroupCaptionsEn is up to
// the caller. The single range check covers both tables, so the identity table needs at least as
// many rows as the group table. An unknown scene leaves both captions untouched.
void GroupCaptionsZh(int scene) {
    if (scene < 0 || scene >= static_cast<int>(detail::kGroupCaptionRows.size())) return;
    GroupCaption = detail::u8(detail::kGroupCaptionRows[static_cast<std::size_t>(scene)].zh);
    IdentityCaption = detail::u8(detail::kIdentityCaptionRows[static_cast<std::size_t>(scene)].zh);
}

void GroupCaptionsEn(int scene) {
    if (scene < 0 || scene >= static_cast<int>(detail::kGroupCaptionRows.size())) return;
    GroupCaption = detail::u8(detail::kGroupCaptionRows[static_cast<std::size_t>(scene)].en);
    IdentityCaption = detail::u8(detail::kIdentityCaptionRows[static_cast<std::size_t>(scene)].en);
}

}  // namespace texts
