// The program's modal message box, its five operations and the test
// responder.
#include "foundation/ui/msgbox.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "foundation/texts/texts.h"
#include "foundation/ui/look.h"

namespace app {

// Working copy for the next box: the operations below fill it field by field, then runBox shows
// it. No lock guards it, so the functions that write it run inside onUiThread.
TMessageStr MessageBoxContent;
std::atomic<std::uint8_t> MessageBoxAnswer{0};

namespace {

// While set, it answers in place of the window, and runBox creates no dialog.
MessageBoxResponder g_responder;  // UI thread only

constexpr int kBoxWidth = 419;
constexpr int kBoxHeight = 177;
constexpr int kBandHeight = 40;
constexpr int kMiddleHeight = 97;
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 28;

// Any language other than 1 and 2 gets the Simplified Chinese title.
QString promptTitle(int language) {
    if (language == 2) return QStringLiteral("Prompt message");
    return language == 1 ? texts::ToTraditionalChinese(QStringLiteral("提示信息")) : QStringLiteral("提示信息");
}

// Free texts of the callers are Simplified Chinese; Traditional Chinese
// boxes show their conversion.
QString inBoxLanguage(const QString& text, int language) {
    // Language 2 gets the text unchanged, so a caller that wants an English box must pass English
    // text.
    return language == 1 ? texts::ToTraditionalChinese(text) : text;
}

void setOneButton(int language) {
    switch (language) {
        case 0: MessageBoxContent.FirstButton = QStringLiteral("确定"); break;
        case 1: MessageBoxContent.FirstButton = QStringLiteral("確定"); break;
        case 2: MessageBoxContent.FirstButton = QStringLiteral("OK"); break;
        default: break;  // keeps the previous caption
    }
    // Cleared for every language value, because an empty second caption is what makes runBox and
    // prepare treat the box as a one-button box.
    MessageBoxContent.SecondButton.clear();
}

// Languages 0 and 1 share a case because 是 and 否 are written alike in both scripts.
void setTwoButtons(int language) {
    switch (language) {
        case 0:
        case 1:
            MessageBoxContent.FirstButton = QStringLiteral("是");
            MessageBoxContent.SecondButton = QStringLiteral("否");
            break;
        case 2:
            MessageBoxContent.FirstButton = QStringLiteral("Yes");
            MessageBoxContent.SecondButton = QStringLiteral("No");
            break;
        default: break;
    }
}

// `language` only picks the fallback title; a message that is found is used as the table holds it.
// An unknown key still gives a box, with the general title and no text, so a detail added
// afterwards is still shown.
void setFromTable(int key, int language) {
    // The main window fills the table at its show; fill it here if nobody did yet.
    if (texts::MessageTable()->at(0).Title.isEmpty()) texts::LoadPublicTexts();
    texts::TML_Message m;
    if (texts::findMessage(key, &m)) {
        MessageBoxContent.Title = m.Title;
        MessageBoxContent.Text = m.Text;
    } else {
        MessageBoxContent.Title = promptTitle(language);
        MessageBoxContent.Text.clear();
    }
}

// Shows the current content on the UI thread; returns 1 / 2 / 0.
int runBox(QWidget* parent) {
    // The content keeps the wrapped text; the box itself wraps between
    // words, so it shows the text as given.
    TMessageStr shown = MessageBoxContent;
    // Wrapping happens after `shown` was copied: the responder gets the wrapped text, while the
    // window gets the unwrapped copy and wraps by its real width.
    MessageBoxContent.Text = WrapMessageText(MessageBoxContent.Text);
    QStringList buttons{MessageBoxContent.FirstButton};
    if (!MessageBoxContent.SecondButton.isEmpty()) buttons << MessageBoxContent.SecondButton;
    int result = 0;
    if (g_responder) {
        result = g_responder(MessageBoxContent.Title, MessageBoxContent.Text, buttons);
    } else {
        // Without this the window took the first control of its tab chain
        // back as focus, and the next Enter pressed it.
        const QPointer<QWidget> focused = QApplication::focusWidget();
        {
            // The inner scope destroys the box before the focus is handed back. The box runs its
            // own event loop, in which the formerly focused control may be deleted; the QPointer
            // then turns null and the step below is skipped.
            TfrmMessageBox box(parent);
            box.prepare(shown);
            box.exec();
            result = box.answer();
        }
        if (focused && focused->isVisible() && focused->isEnabled()) {
            focused->activateWindow();
            focused->setFocus(Qt::OtherFocusReason);
        }
    }
    // Answers 2 and 0 are both stored as 0, so "second button" and "closed without a button"
    // differ only in the returned value.
    MessageBoxAnswer.store(result == 1 ? 1 : 0);
    return result;
}

// Runs `f` on the UI thread and waits for it.
int onUiThread(const std::function<int()>& f) {
    QCoreApplication* a = QCoreApplication::instance();
    // On the UI thread the call must be direct, since a blocking queued call to one's own thread
    // would deadlock. With no application object, `f` runs on the calling thread.
    if (!a || QThread::currentThread() == a->thread()) return f();
    int result = 0;
    // Capturing `result` and `f` by reference is sound only because this call blocks until the
    // lambda has finished.
    QMetaObject::invokeMethod(a, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Application-wide event filter that acts on Polish, which Qt sends before a widget is first
// shown. The button must carry its object name by then, or the rule passes it by.
class ToolButtonRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish)
            if (auto* b = qobject_cast<QPushButton*>(o); b && b->objectName().startsWith(QLatin1String("RzBmpButton"))) {
                b->setFocusPolicy(Qt::NoFocus);
                // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter
                // could then press them even without a focus policy.
                b->setAutoDefault(false);
            }
        // Returning false lets the event go on to its widget; true would swallow it.
        return false;
    }
};

}  // namespace

// A call made before the application object exists does nothing and leaves `rule` null, so a later
// call can still install the filter. The application owns the filter.
void installToolButtonRule() {
    static ToolButtonRule* rule = nullptr;
    if (rule || !qApp) return;
    rule = new ToolButtonRule(qApp);
    qApp->installEventFilter(rule);
}

// Stores the function directly, without onUiThread, so it has to be called on the UI thread.
void setMessageBoxResponder(MessageBoxResponder r) { g_responder = std::move(r); }

int showMessageBox(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
    return onUiThread([&] {
        MessageBoxContent.Title = title;
        MessageBoxContent.Text = text;
        if (buttons.isEmpty()) {
            setOneButton(texts::CurrentLanguage);
        } else {
            MessageBoxContent.FirstButton = buttons.value(0);
            // QStringList::value gives an empty string past the end, so a single caption makes a
            // one-button box; captions after the second are ignored.
            MessageBoxContent.SecondButton = buttons.value(1);
        }
        return runBox(parent);
    });
}

void ShowMessageBox(int key, int language) {
    onUiThread([&] {
        setFromTable(key, language);
        setOneButton(language);
        return runBox(nullptr);
    });
}

void ShowMessageBox_exception(int key, int language, const QString& detail) {
    onUiThread([&] {
        setFromTable(key, language);
        // The CR puts the detail on its own line and restarts the count in WrapMessageText;
        // prepare later turns it into a line feed.
        MessageBoxContent.Text += QChar('\r') + detail;
        setOneButton(language);
        return runBox(nullptr);
    });
}

void ShowMessageBoxEx(const QString& text, int language) {
    onUiThread([&] {
        MessageBoxContent.Title = promptTitle(language);
        MessageBoxContent.Text = inBoxLanguage(text, language);
        setOneButton(language);
        return runBox(nullptr);
    });
}

// The result of runBox is dropped here; the caller learns the choice from MessageBoxAnswer, which
// the next box overwrites.
void ShowMessageBoxEx_Choose(const QString& text, int language) {
    onUiThread([&] {
        MessageBoxContent.Title = promptTitle(language);
        MessageBoxContent.Text = inBoxLanguage(text, language);
        setTwoButtons(language);
        return runBox(nullptr);
    });
}

void ShowMessageBoxEx_ChooseEx(int key, int language) {
    onUiThread([&] {
        setFromTable(key, language);
        setTwoButtons(language);
        return runBox(nullptr);
    });
}

// The counter starts at 1 and the break goes in before the character that brings it to 50. In 100
// Latin letters, breaks land before the 49th and the 98th: the first line holds 48, the second 49
// and the last 3.
QString WrapMessageText(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 48 + 1);
    int counter = 1;
    for (QChar c : text) {
        // Characters up to U+0080 count as narrow, except CR. A line feed is counted like a letter
        // and does not restart the run.
        if (c.unicode() > 0x80 || c == QChar('\r')) counter = 1;
        else ++counter;
        if (counter >= 50) {
            out += QChar('\r');
            counter = 1;
        }
        out += c;
    }
    return out;
}

// Builds the fixed frame; texts and final button positions come from prepare, which must run
// before exec. The three panels stack inside a one-pixel margin: the title band starts at 1, the
// text area at 41 and the button band at 138, which ends at 176 of 177.
TfrmMessageBox::TfrmMessageBox(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMessageBox");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(kBoxWidth, kBoxHeight);
    setStyleSheet(QString("TfrmMessageBox { background: white; border: 1px solid %1; }").arg(kAccent.name()));

    Panel_Title = new QFrame(this);
    Panel_Title->setObjectName("Panel_Title");
    Panel_Title->setGeometry(1, 1, kBoxWidth - 2, kBandHeight);
    Panel_Title->setStyleSheet(QString("background: %1;").arg(kAccent.name()));
    Label_Title = new QLabel(Panel_Title);
    Label_Title->setObjectName("Label_Title");
    Label_Title->setFont(yaheiFont(16, true));
    Label_Title->setStyleSheet("color: white; background: transparent;");
    Label_Title->move(22, 10);

    Panel_Text = new QFrame(this);
    Panel_Text->setObjectName("Panel_Text");
    Panel_Text->setGeometry(1, 1 + kBandHeight, kBoxWidth - 2, kMiddleHeight);
    Label_Text = new QLabel(Panel_Text);
    Label_Text->setObjectName("Label_Text");
    Label_Text->setFont(yaheiFont(13));
    Label_Text->setAlignment(Qt::AlignCenter);
    Label_Text->setWordWrap(true);

    Panel_Buttons = new QFrame(this);
    Panel_Buttons->setObjectName("Panel_Buttons");
    Panel_Buttons->setGeometry(1, 1 + kBandHeight + kMiddleHeight, kBoxWidth - 2, kBandHeight - 2);
    Panel_Buttons->setStyleSheet(QString("QFrame#Panel_Buttons { background: %1; }").arg(kBandGrey.name()));
    RzButton1 = new QPushButton(Panel_Buttons);
    RzButton1->setObjectName("RzButton1");
    RzButton1->setGeometry(240, 7, kButtonWidth, kButtonHeight);
    RzButton1->setFont(yaheiFont(13));
    RzButton1->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: 1px solid %1; }"
                                     "QPushButton:hover { background: %3; }")
                                 .arg(kAccent.name(), kNearWhite.name(), kAccentHover.name()));
    RzButton2 = new QPushButton(Panel_Buttons);
    RzButton2->setObjectName("RzButton2");
    RzButton2->setGeometry(328, 7, kButtonWidth, kButtonHeight);
    RzButton2->setFont(yaheiFont(13));
    RzButton2->setStyleSheet(QString("QPushButton { background: white; color: %1; border: 1px solid %2; }"
                                     "QPushButton:hover { background: %3; }")
                                 .arg(kAccent.name(), kSilver.name(), kLightHover.name()));

    connect(RzButton1, &QPushButton::clicked, this, &TfrmMessageBox::RzButton1Click);
    connect(RzButton2, &QPushButton::clicked, this, &TfrmMessageBox::RzButton2Click);
}

void TfrmMessageBox::prepare(const TMessageStr& content) {
    Label_Title->setText(content.Title);
    Label_Title->adjustSize();
    QString shown = content.Text;
    // CR LF pairs go first; replacing single CRs first would turn each pair into two line breaks.
    shown.replace("\r\n", "\n");
    shown.replace('\r', '\n');
    Label_Text->setText(shown);
    RzButton1->setText(content.FirstButton);
    RzButton2->setText(content.SecondButton);
    const int band = Panel_Buttons->width();
    if (!content.SecondButton.isEmpty()) {
        RzButton2->show();
        RzButton2->move(328, 7);
        // With two buttons the first ends 30 pixels before the second: 328 - 60 - 30 = 238. A lone
        // button is centred in the 417-pixel band, at (417 - 60) / 2 = 178.
        RzButton1->move(RzButton2->x() - RzButton1->width() - 30, 7);
    } else {
        RzButton2->hide();
        RzButton1->move((band - RzButton1->width()) / 2, 7);
    }
    // As wide as the text needs (at most the area less a margin), as high as it wraps.
    const int maxWidth = Panel_Text->width() - 20;
    // Measured without word wrap, so this is the width of the longest given line. At 100 pixels
    // the label becomes 104 wide and sits at x = 156; at 500 it is held to 397, wraps, and sits at
    // x = 10.
    const int natural = Label_Text->fontMetrics().boundingRect(QRect(0, 0, maxWidth, 1000), Qt::AlignCenter, shown).width();
    const int w = std::min(maxWidth, natural + 4);
    Label_Text->resize(w, Label_Text->heightForWidth(w));
    const int x = std::max(0, (Panel_Text->width() - Label_Text->width()) / 2);
    // Text higher than its panel starts at the top edge instead of at a negative offset.
    const int y = std::max(0, (Panel_Text->height() - Label_Text->height()) / 2);
    Label_Text->move(x, y);
    // Centres on the whole screen, not on the parent window.
    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
}

// The answer is kept in `answer_` because the dialog code cannot tell the second button from
// Escape: both end in reject(). Closing without a button leaves it at 0.
void TfrmMessageBox::RzButton1Click() {
    answer_ = 1;
    accept();
}

void TfrmMessageBox::RzButton2Click() {
    answer_ = 2;
    reject();
}

}  // namespace app
