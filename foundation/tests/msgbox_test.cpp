// The message box: operations, answer flag, wrapping, button placement, the
// real modal box and calls from a worker thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <thread>

#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

namespace {

struct Seen {
    QString title, text;
    QStringList buttons;
    int calls = 0;
};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        texts::CurrentLanguage = 0;
        texts::LoadPublicTexts();
        answer = 1;
        app::setMessageBoxResponder([this](const QString& t, const QString& x, const QStringList& b) {
            seen.title = t;
            seen.text = x;
            seen.buttons = b;
            ++seen.calls;
            return answer;
        });
    }
    void TearDown() override { app::setMessageBoxResponder({}); }
    Seen seen;
    int answer = 1;
};

TEST_F(MessageBoxTest, OperationsFillTitleTextAndButtons) {
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* title;
        const char* text;
        QStringList buttons;
    };
    const Row rows[] = {
        {"keyed", [] { app::ShowMessageBox(21, 0); }, "提示信息", "带【*】项,不能为空。", {"确定"}},
        {"keyedTw", [] { app::ShowMessageBox(24, 1); }, "提示信息", "请先选择要操作的对象。", {"確定"}},
        {"exception", [] { app::ShowMessageBox_exception(23, 0, "x"); }, "提示信息", "操作失败，请重新操作。\rx", {"确定"}},
        {"text", [] { app::ShowMessageBoxEx("用户名或密码错误", 2); }, "Prompt message", "用户名或密码错误", {"OK"}},
        {"choose", [] { app::ShowMessageBoxEx_Choose("q", 0); }, "提示信息", "q", {"是", "否"}},
        {"chooseEn", [] { app::ShowMessageBoxEx_Choose("q", 2); }, "Prompt message", "q", {"Yes", "No"}},
        {"chooseKeyed", [] { app::ShowMessageBoxEx_ChooseEx(26, 0); }, "提示信息", "您确定要删除所选对象。", {"是", "否"}},
        {"keyFive", [] { app::ShowMessageBox(5, 0); }, "数据库初始化", nullptr, {"确定"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.call();
        EXPECT_EQ(seen.title, QString::fromUtf8(r.title));
        if (r.text) {
            EXPECT_EQ(seen.text, QString::fromUtf8(r.text));
        }
        EXPECT_EQ(seen.buttons, r.buttons);
    }
}

TEST_F(MessageBoxTest, AnswerFlagFollowsTheButton) {
    answer = 1;
    app::ShowMessageBoxEx_Choose("q", 2);
    EXPECT_EQ(app::MessageBoxAnswer.load(), 1);
    answer = 2;
    app::ShowMessageBoxEx_ChooseEx(25, 0);
    EXPECT_EQ(app::MessageBoxAnswer.load(), 0);
    answer = 0;  // closed without a button counts as the second
    app::MessageBoxAnswer = 1;
    app::ShowMessageBoxEx_Choose("q", 0);
    EXPECT_EQ(app::MessageBoxAnswer.load(), 0);
}

TEST_F(MessageBoxTest, UnknownLanguageKeepsThePreviousCaptions) {
    app::ShowMessageBoxEx_Choose("q", 2);
    app::ShowMessageBoxEx_Choose("q", 9);
    EXPECT_EQ(seen.buttons, (QStringList{"Yes", "No"}));
    app::ShowMessageBoxEx("q", 9);  // one button: second caption cleared
    EXPECT_EQ(seen.buttons, (QStringList{"Yes"}));
}

TEST(WrapMessageText, BreaksLongSingleByteRuns) {
    const QString longText(120, QChar('a'));
    const QString wrapped = app::WrapMessageText(longText);
    ASSERT_EQ(wrapped.size(), 122);
    EXPECT_EQ(wrapped.indexOf('\r'), 48);
    EXPECT_EQ(wrapped.indexOf('\r', 49), 48 + 1 + 49);
    const QString chinese = QString::fromUtf8("您尚有访客未审核").repeated(10);
    EXPECT_EQ(app::WrapMessageText(chinese), chinese);
    // A line break of the text restarts the count.
    const QString lines = QString(40, 'a') + '\r' + QString(40, 'b');
    EXPECT_EQ(app::WrapMessageText(lines), lines);
}

TEST(MessageBoxWindow, OneButtonCentredTwoButtonsAtDesignPositions) {
    app::TfrmMessageBox box;
    box.prepare({"t", "text", "确定", ""});
    EXPECT_TRUE(box.RzButton2->isHidden());
    EXPECT_EQ(box.RzButton1->x(), (box.Panel_Buttons->width() - 60) / 2);
    box.prepare({"t", "text", "是", "否"});
    EXPECT_FALSE(box.RzButton2->isHidden());
    EXPECT_EQ(box.RzButton2->x(), 328);
    EXPECT_EQ(box.RzButton1->x(), 328 - 60 - 30);
    EXPECT_EQ(box.width(), 419);
    EXPECT_EQ(box.height(), 177);
    EXPECT_EQ(box.Label_Text->text(), "text");
    EXPECT_GE(box.Label_Text->x(), 0);
}

// Without a responder the real box runs modally; clicking its buttons answers.
TEST(MessageBoxWindow, RealBoxAnswersByItsButtons) {
    app::setMessageBoxResponder({});
    for (int button : {1, 2}) {
        SCOPED_TRACE(button);
        QString shownText;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<app::TfrmMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownText = box->Label_Text->text();
            (button == 1 ? box->RzButton1 : box->RzButton2)->click();
        });
        app::ShowMessageBoxEx_Choose("line1\rline2", 0);
        EXPECT_EQ(app::MessageBoxAnswer.load(), button == 1 ? 1 : 0);
        EXPECT_EQ(shownText, "line1\nline2");
    }
}

// A box closed with Enter gives the focus back to the control that had it;
// a second Enter then goes there, never to a bitmap (tool) button, which
// takes no focus and is no default button.
TEST(MessageBoxWindow, EnterClosesTheBoxAndTheFocusGoesBack) {
    app::setMessageBoxResponder({});
    app::installToolButtonRule();
    QDialog window;
    auto* tool = new QPushButton("?", &window);
    tool->setObjectName("RzBmpButton22");
    auto* edit = new QLineEdit(&window);
    edit->move(0, 40);
    auto* save = new QPushButton("save", &window);
    save->setObjectName("RzBitBtn_Save");
    save->move(0, 80);
    int toolClicks = 0, saveClicks = 0;
    QObject::connect(tool, &QPushButton::clicked, [&] { ++toolClicks; });
    QObject::connect(save, &QPushButton::clicked, [&] { ++saveClicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    EXPECT_EQ(tool->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(tool->autoDefault());
    for (QWidget* had : std::initializer_list<QWidget*>{edit, save}) {
        SCOPED_TRACE(had->metaObject()->className());
        had->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), had);
        bool boxSeen = false;
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            boxSeen = qobject_cast<app::TfrmMessageBox*>(box) != nullptr;
            if (box) QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        app::ShowMessageBoxEx("saved", 0);
        QApplication::processEvents();
        EXPECT_TRUE(boxSeen);
        EXPECT_EQ(QApplication::focusWidget(), had);
    }
    // The next Enter goes to the control that had the focus.
    saveClicks = 0;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(saveClicks, 1);
    // With the focused control gone, the focus never lands on the tool button.
    save->hide();
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), tool);
    if (QApplication::focusWidget()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(toolClicks, 0);
}

TEST_F(MessageBoxTest, WorkerCallRunsOnTheUiThreadAndWaits) {
    QThread* uiThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    app::setMessageBoxResponder([&](const QString&, const QString&, const QStringList&) {
        ranOn = QThread::currentThread();
        return 1;
    });
    std::atomic<int> answerSeen{-1};
    QEventLoop loop;
    std::thread worker([&] {
        app::ShowMessageBoxEx_Choose("from worker", 0);
        answerSeen = app::MessageBoxAnswer.load();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(answerSeen.load(), 1);
}

}  // namespace
