// Screenshots of the login window and the message box in each language,
// rendered offscreen: Chinese captions must come out as real glyphs, not as
// empty space or the boxes drawn for missing characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <memory>

#include "foundation/data/TDM.h"
#include "app/TfrmLogin.h"
#include "foundation/tests/accounts_fixture.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/clickable.h"
#include "foundation/ui/look.h"
#include "foundation/ui/msgbox.h"

namespace {

QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// With VQ_SCREENSHOT_DIR set, the pictures are kept there for a look.
void keep(const QImage& img, const QString& name) {
    const QByteArray dir = qgetenv("VQ_SCREENSHOT_DIR");
    if (!dir.isEmpty()) img.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

// Pixels that differ from the top-left one (the background).
int inked(const QImage& img) {
    const QRgb bg = img.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != bg) ++n;
    return n;
}

// The same label drawn with other text, for comparison.
QImage labelWith(const QLabel* model, const QString& text) {
    QLabel l;
    l.setFont(model->font());
    l.setStyleSheet(model->styleSheet());
    l.setAlignment(model->alignment());
    l.setFixedSize(model->size());
    l.setText(text);
    return shot(&l);
}

// A CJK caption is drawn with glyphs: ink present, and different from both
// a blank label and missing-glyph boxes of the same length.
void expectGlyphs(const QLabel* label) {
    SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() + "\"");
    const QImage img = shot(const_cast<QLabel*>(label));
    EXPECT_GT(inked(img), 20);
    EXPECT_NE(img, labelWith(label, QString()));
    QString missing;
    for (int i = 0; i < label->text().size(); ++i) missing += QChar(label->text()[i] == ' ' ? ' ' : QChar(0xE000 + i % 2));
    EXPECT_NE(img, labelWith(label, missing));
    keep(labelWith(label, missing), "missing_" + label->objectName());
}

TEST(Screenshots, TheCjkFontIsInstalledAndChosen) {
    const QFontInfo info(app::yaheiFont(14));
    EXPECT_TRUE(QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::SimplifiedChinese))
        << info.family().toStdString();
}

TEST(Screenshots, LoginWindowDrawsChineseGlyphsInEveryLanguage) {
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        fixture::AccountsFolder f;
        f.setKey("Basic", "Language", QString::number(language));
        TDM dm;
        TfrmLogin w;
        w.show();  // FormShow reads the language
        w.Timer_ADOConn->stop();
        w.Timer_ADOConnTimer();
        QApplication::processEvents();
        EXPECT_EQ(texts::CurrentLanguage, language);
        const QImage window = shot(&w);
        keep(window, QString("login_%1").arg(language));
        EXPECT_EQ(window.size(), w.size());
        EXPECT_GT(inked(window), 1000);
        expectGlyphs(w.Image7);    // 登 录
        expectGlyphs(w.Image10);   // 记住密码
        w.RzPanel1->show();
        w.RzPanel1->raise();
        QApplication::processEvents();
        keep(shot(&w), QString("login_scenes_%1").arg(language));
        for (QLabel* caption : w.sceneCaptions) expectGlyphs(caption);
        // Two different captions give different pictures (boxes would not).
        EXPECT_NE(shot(w.sceneCaptions[0]), shot(w.sceneCaptions[1]));
        w.hide();
    }
    texts::CurrentLanguage = 0;
}

TEST(Screenshots, MessageBoxDrawsItsTextInEveryLanguage) {
    const struct {
        int language;
        const char* button;
    } rows[] = {{0, "确定"}, {1, "確定"}, {2, "OK"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.language);
        texts::CurrentLanguage = r.language;
        texts::LoadPublicTexts();
        texts::TML_Message m;
        ASSERT_TRUE(texts::findMessage(24, &m));
        app::TfrmMessageBox box;
        box.prepare({m.Title, m.Text, QString::fromUtf8(r.button), {}});
        box.show();
        QApplication::processEvents();
        EXPECT_GT(inked(shot(&box)), 1000);
        keep(shot(&box), QString("msgbox_%1").arg(r.language));
        expectGlyphs(box.Label_Text);
        if (r.language < 2) expectGlyphs(box.Label_Title);
        box.hide();
    }
    texts::CurrentLanguage = 0;
}

}  // namespace
