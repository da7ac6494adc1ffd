// The shell's windows in the three languages: every caption comes from the
// text tables (no Simplified Chinese in the English run, only Traditional
// characters in the Traditional run) and no caption is wider than its
// control. Screenshots land in build/ for a look.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <functional>

#include "app/TfrmChangePassWord.h"
#include "app/TfrmFirstMain.h"
#include "app/TfrmSysmanger.h"
#include "app/tests/shell3_fixture.h"
#include "foundation/ui/msgbox.h"
#include "foundation/ui/tile.h"

namespace {

bool hasCjk(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

QString captionOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// Texts that are data, not captions: the operator and the stored type word.
bool isData(QWidget* w) {
    const QString n = w->objectName();
    return n == "Label_UserName" || n == "Label_UserName2" || n == "Label_UserType2" || n == "Label_UserTime2";
}

struct Finding {
    QString where;
    QString text;
};

// Every caption under `root` (visible or not) and every tab text.
void eachCaption(QWidget* root, const std::function<void(QWidget*, const QString&)>& f) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString t = captionOf(w);
        if (!t.isEmpty() && !isData(w)) f(w, t);
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) f(tabs, tabs->tabText(i));
    }
}

std::vector<Finding> wrongLanguage(QWidget* root, int language) {
    std::vector<Finding> out;
    eachCaption(root, [&](QWidget* w, const QString& t) {
        const bool wrong = language == 2 ? hasCjk(t) : language == 1 ? texts::ToTraditionalChinese(t) != t : false;
        if (wrong) out.push_back({root->objectName() + "/" + w->objectName(), t});
    });
    return out;
}

// A single-line caption of a shown control must fit its control.
std::vector<Finding> clipped(QWidget* root) {
    std::vector<Finding> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 1) continue;
        QString t = captionOf(w);
        if (t.isEmpty()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText || !l->pixmap().isNull()) continue;
        }
        int widest = 0;
        for (const QString& line : t.split(QRegularExpression("[\r\n]")))
            widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
        const int room = qobject_cast<QAbstractButton*>(w) ? w->width() - 4 : w->contentsRect().width();
        if (widest > room)
            out.push_back({root->objectName() + "/" + w->objectName(),
                           t + QString(" (%1 px in %2)").arg(widest).arg(room)});
    }
    return out;
}

std::string show(const std::vector<Finding>& f) {
    std::string s;
    for (const Finding& x : f) s += "\n  " + x.where.toStdString() + ": " + x.text.toStdString();
    return s;
}

void keep(QWidget* w, const QString& name) {
    w->grab().save(QDir::currentPath() + "/" + name + ".png");
}

class Languages : public shell3::ShellFolder, public ::testing::WithParamInterface<int> {};

TEST_P(Languages, EveryWindowSpeaksTheLanguageAndNoCaptionIsClipped) {
    const int language = GetParam();
    const QString tag = QStringList{"zh", "tw", "en"}[language];
    setKey("Basic", "Language", QString::number(language));
    texts::CurrentLanguage = language;
    texts::LoadPublicTexts();
    TfrmFirstMain w;
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    w.ShowRzBmpButton();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wrongLanguage(&w, language).empty()) << show(wrongLanguage(&w, language));
    EXPECT_TRUE(clipped(&w).empty()) << show(clipped(&w));
    EXPECT_EQ(w.Label24->text(), texts::SceneName(texts::CurrentScene));
    EXPECT_EQ(w.Label_UserName->text(), "admin");
    keep(&w, "mainwindow-" + tag);
    w.ShowAccessWizard(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(clipped(w.RzPanel_MJ).empty()) << show(clipped(w.RzPanel_MJ));
    keep(&w, "wizard-" + tag);
    w.ShowAccessWizard(false);

    w.RzP_8Click();
    auto* sys = qobject_cast<TfrmSysmanger*>(w.openPage(PageKind::Sysmanger));
    ASSERT_NE(sys, nullptr);
    sys->Timer_ShowInitTimer();
    for (QPushButton* g : sys->groups) {
        SCOPED_TRACE(g->objectName().toStdString());
        g->click();
        QCoreApplication::processEvents();
        ASSERT_NE(sys->currentSubPage(), nullptr);
        EXPECT_TRUE(wrongLanguage(sys, language).empty()) << show(wrongLanguage(sys, language));
        EXPECT_TRUE(clipped(sys->currentSubPage()).empty()) << show(clipped(sys->currentSubPage()));
        // The sub-page tab carries the group's caption.
        auto* tabs = sys->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), g->text().trimmed());
        if (g->objectName() == "RzGroup1") keep(&w, "maintenance-" + tag);
    }

    // The main window's tabs, the maintenance tab now among them.
    EXPECT_TRUE(wrongLanguage(&w, language).empty()) << show(wrongLanguage(&w, language));
    EXPECT_EQ(w.cxPageMain->tabText(1), texts::InLanguage("系统维护", "System maintenance"));

    TfrmChangePassWord pw;
    pw.show();
    EXPECT_TRUE(wrongLanguage(&pw, language).empty()) << show(wrongLanguage(&pw, language));

    // A message box: title, text and button in the language, words kept whole.
    app::TfrmMessageBox box;
    app::TMessageStr content;
    content.Title = language == 2 ? "Prompt message" : texts::InLanguage("提示信息", "Prompt message");
    content.Text = texts::InLanguage("数据库初始化成功，请重新启动软件以连接新的数据库。",
                                     "The database was initialised successfully, please restart the software "
                                     "to connect the new database.");
    content.FirstButton = language == 2 ? "OK" : language == 1 ? "確定" : "确定";
    box.prepare(content);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wrongLanguage(&box, language).empty()) << show(wrongLanguage(&box, language));
    EXPECT_TRUE(clipped(&box).empty()) << show(clipped(&box));
    if (language == 2) {
        for (const QString& line : box.Label_Text->text().split('\n'))
            EXPECT_FALSE(line.endsWith("restar")) << "a word broken: " << line.toStdString();
    }
    keep(&box, "messagebox-" + tag);
}

INSTANTIATE_TEST_SUITE_P(AllThree, Languages, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "Simplified" : i.param == 1 ? "Traditional" : "English");
                         });

}  // namespace
