// The attendance pages offscreen on SQLite and MariaDB, messages answered
// through the message-box seam: the cycle page (names, Save, Delete,
// Search, moves).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "attendance/Tfrmcycle.h"
#include "attendance/tests/schedule_fixture.h"
#include "foundation/ui/msgbox.h"

using schedule_test::Backend;

namespace {

// Records every box and answers questions with `answer`.
struct Boxes {
    QStringList texts;
    int answer = 1;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            texts << QString(text).remove('\r');
            return answer;
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

class Pages : public testing::TestWithParam<Backend> {};

TEST_P(Pages, CyclePageNewNamesAndRefusals) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addShift("A班", "A");
    d.addCycle("新建周期2", "");
    d.addCycle("新建周期1", "");
    Tfrmcycle page(d.conn());
    EXPECT_EQ(items(page.ListBox_Shift), (QStringList{"A班--A"}));
    page.RzBmpButton_DeleteClick();
    EXPECT_EQ(boxes.last(), "请选要删除周期班次");
    page.RzBmpButton_EditClick();
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "请选要编辑周期班次");
    page.RzBmpButton_NewClick();
    EXPECT_EQ(page.currentCycleName(), "新建周期3") << "never a name in use";
    EXPECT_TRUE(page.editMode());
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Cycle WHERE CY_Name = ?", {"新建周期3"}), 1);
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "班次未添加，请先添加班次");
    page.RzBitBtn_AddClick();
    EXPECT_EQ(boxes.last(), "请先选择要添加的班次");
    page.ListBox_Shift->setCurrentRow(0);
    page.ListBox_ShiftClick();
    page.RzBitBtn_AddClick();
    page.Edit_Name->setText("新建周期1");
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "周期班次名称已经存在，请重新选择名称");
    EXPECT_TRUE(page.editMode());
    page.Edit_Name->clear();
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "周期班次名称不能为空");
    // A "no" to the question stores nothing.
    page.Edit_Name->setText("O'Neil周");
    boxes.answer = 2;
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Cycle WHERE CY_Name = ?", {"O'Neil周"}), 0);
}

// A new cycle: a click into the name box and typing replace the default
// name, and Save asks to add it under the typed name; a stored cycle is
// still asked to be changed under its old name.
TEST_P(Pages, CyclePageNewCycleTakesTheTypedNameAndAsksToAdd) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addShift("A班", "A");
    Tfrmcycle page(d.conn());
    page.resize(900, 600);
    page.show();
    QApplication::processEvents();
    page.RzBmpButton_NewClick();
    EXPECT_TRUE(page.newCycle());
    ASSERT_EQ(page.Edit_Name->text(), "新建周期1");
    QTest::mouseClick(page.Edit_Name, Qt::LeftButton, {}, QPoint(page.Edit_Name->width() - 8, page.Edit_Name->height() / 2));
    QTest::keyClicks(page.Edit_Name, "Five days");
    page.ListBox_Shift->setCurrentRow(0);
    page.RzBitBtn_AddClick();
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "您确定要新增【Five days】周期班次信息?");
    EXPECT_EQ(d.texts("SELECT CY_Name FROM FC_Cycle", {}), (std::vector<QString>{"Five days"}));
    EXPECT_FALSE(page.newCycle());

    // Typed into after the click: the rest of a default name that was
    // edited, not replaced, stays as typed.
    page.RzBmpButton_EditClick();
    QTest::mouseClick(page.Edit_Name, Qt::LeftButton, {}, QPoint(page.Edit_Name->width() - 8, page.Edit_Name->height() / 2));
    page.Edit_Name->end(false);
    QTest::keyClicks(page.Edit_Name, " 2");
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "您确定要修改【Five days】周期班次信息?");
    EXPECT_EQ(d.texts("SELECT CY_Name FROM FC_Cycle", {}), (std::vector<QString>{"Five days 2"}));
}

TEST_P(Pages, CyclePageSaveMovesSearchDelete) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addShift("A班", "A");
    d.addShift("B班", "B");
    d.addShift("C班", "C");
    d.addCycle("夜班周期", "A");
    Tfrmcycle page(d.conn());
    page.RzBmpButton_NewClick();
    for (int s : {0, 1, 2, 1}) {
        page.ListBox_Shift->setCurrentRow(s);
        page.RzBitBtn_AddClick();
    }
    EXPECT_EQ(items(page.ListBox_Day), (QStringList{"1--A", "2--B", "3--C", "4--B"}));
    // Moves: the first up and the last down change nothing.
    page.ListBox_Day->setCurrentRow(0);
    page.RzBitBtn_UpClick();
    page.ListBox_Day->setCurrentRow(3);
    page.RzBitBtn_DownClick();
    EXPECT_EQ(page.dayEntries(), (QStringList{"A", "B", "C", "B"}));
    page.ListBox_Day->setCurrentRow(2);
    page.RzBitBtn_UpClick();
    EXPECT_EQ(items(page.ListBox_Day), (QStringList{"1--A", "2--C", "3--B", "4--B"}));
    EXPECT_EQ(page.ListBox_Day->currentRow(), 1);
    page.RzBitBtn_DownClick();
    page.RzBitBtn_DownClick();
    EXPECT_EQ(page.dayEntries(), (QStringList{"A", "B", "B", "C"}));
    EXPECT_FALSE(page.RzBitBtn_Down->isEnabled()) << "now last";
    page.ListBox_Day->setCurrentRow(0);
    page.RzBitBtn_RemoveClick();
    EXPECT_EQ(items(page.ListBox_Day), (QStringList{"1--B", "2--B", "3--C"}));
    page.Edit_Name->setText("O'Neil周");
    page.RzBitBtn_SaveClick();
    EXPECT_FALSE(page.editMode());
    EXPECT_EQ(d.texts("SELECT CY_DayNum, CY_Work FROM FC_Cycle WHERE CY_Name = ?", {"O'Neil周"}),
              (std::vector<QString>{"3;B;B;C"}));
    // Cancel after adding restores the stored sequence.
    page.RzBmpButton_EditClick();
    page.ListBox_Shift->setCurrentRow(0);
    page.RzBitBtn_AddClick();
    page.RzBitBtn_CancelClick();
    EXPECT_EQ(page.dayEntries(), (QStringList{"B", "B", "C"}));
    // Search: the first name containing the text, in list order.
    page.Edit_Search->setText("周");
    page.RzBmpButton_SearchClick();
    EXPECT_EQ(page.currentCycleName(), "夜班周期");
    EXPECT_EQ(page.dayEntries(), (QStringList{"A"}));
    page.Edit_Search->setText("none");
    page.RzBmpButton_SearchClick();
    EXPECT_EQ(page.currentCycleName(), "夜班周期");
    // Delete asks, deletes by the current name and clears it.
    boxes.answer = 1;
    page.RzBmpButton_DeleteClick();
    EXPECT_TRUE(boxes.last().startsWith("您确定要删除【夜班周期】")) << boxes.last().toStdString();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_Cycle"), 1);
    EXPECT_EQ(items(page.ListBox_Cycle), (QStringList{"O'Neil周"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, Pages, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
