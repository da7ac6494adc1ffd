// The shift page offscreen on SQLite and MariaDB: the form's change checks
// with their reset values, the abbreviation filled from the name, the check
// before a save marking labels and notes, add and edit with the carried
// abbreviation, select-all under a filter and the delete guard.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimeEdit>

#include "attendance/TfrmCWShifts1.h"
#include "attendance/attendance.h"
#include "attendance/tests/schedule_fixture.h"
#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"

using namespace attendance;
using schedule_test::Backend;

namespace {

// Answers the page's message boxes in place of a person and keeps each text in order. The
// responder captures this object, so the destructor must take it out again before the object dies.
// A test sets answer between clicks, because the lambda reads it at each box: 1 by default, 2
// where the test answers no.
struct Boxes {
    QStringList texts;
    int answer = 1;
    Boxes() {
        app::setMessageBoxResponder([this](const QString&, const QString& text, const QStringList&) {
            // Carriage returns are dropped so that an expected text can be written as one plain
            // string.
            texts << QString(text).remove('\r');
            return answer;
        });
    }
    ~Boxes() { app::setMessageBoxResponder({}); }
    QString last() const { return texts.isEmpty() ? QString() : texts.back(); }
};

// Gives the row that shows the shift now, or -1 when the list does not hold it. Row numbers move
// with filters and deletes, so the tests look a row up right before they use it.
int rowOf(const TfrmCWShifts1& page, const QString& name) {
    for (int i = 0; i < page.rowCount(); ++i)
        if (page.rowName(i) == name) return i;
    return -1;
}

class ShiftPage : public testing::TestWithParam<Backend> {};

TEST_P(ShiftPage, FormChecksAndAdd) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    TfrmCWShifts1 page(d.conn());
    page.resize(1200, 800);
    page.RzBmpButton1Click();
    EXPECT_TRUE(page.formOpen());
    EXPECT_EQ(page.mode(), TfrmCWShifts1::EditorMode::Add);
    EXPECT_FALSE(page.CheckBox2->isChecked()) << "a new shift clears 忽略打卡方向";
    EXPECT_EQ(page.P[0].start->time(), QTime(8, 0));
    EXPECT_EQ(page.P[0].end->time(), QTime(18, 0));
    // Change checks: the message, then the reset value.
    page.Edit[1]->setText("101");
    // setText alone sets off the check, without a save. 101 is one above the range 0 to 100, so
    // the box reports it and the field falls back to 5.
    EXPECT_EQ(boxes.last(), "允许迟到时间只能为[0~100]的整数");
    EXPECT_EQ(page.Edit[1]->text(), "5");
    page.Edit[11]->setText("-");
    EXPECT_EQ(page.Edit[11]->text(), "60");
    page.Edit[5]->setText("0");
    EXPECT_EQ(page.Edit[5]->text(), "60");
    // Name -> abbreviation, in GBK bytes, and the 14-byte limit.
    for (const auto& [name, abbreviation] : std::vector<std::pair<QString, QString>>{
             {"早班", "早"}, {"AB班", "AB"}, {"A班", "A班"}, {"A", "A"}}) {
        // The rule counts GBK bytes: the first two are taken, and a two-byte character that
        // straddles the cut stays whole. So AB班 gives AB, while A班 keeps all three bytes.
        page.Edit[6]->setText(name);
        EXPECT_EQ(page.Edit[20]->text(), abbreviation) << name.toStdString();
    }
    // Eight characters of two bytes make 16, over the limit of 14, so the last character goes and
    // seven stay.
    page.Edit[6]->setText("早班早班早班早班");
    EXPECT_EQ(page.Edit[6]->text(), "早班早班早班早");
    // The check before a save marks the empty fields and the notes.
    page.Edit[6]->clear();
    page.Edit[20]->clear();
    page.P[0].noIn->setChecked(true);
    page.P[0].noOut->setChecked(true);
    // Name and abbreviation are empty and turn red. allowLate still holds its reset value 5 and
    // stays black. The note of the first period shows because neither sign-in nor sign-out is
    // needed there.
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "红色字体为必填项");
    EXPECT_TRUE(page.labelRed("name"));
    EXPECT_TRUE(page.labelRed("abbreviation"));
    EXPECT_FALSE(page.labelRed("allowLate"));
    EXPECT_TRUE(page.noteShown(0));
    page.P[0].noIn->setChecked(false);
    // Setting the name fills the abbreviation cleared above, which is why the stored row below
    // holds 早 without a setText on that field.
    page.Edit[6]->setText("早班");
    page.P[0].end->setTime(QTime(7, 0));
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(boxes.last(), "上班时间不能晚于下班时间");
    EXPECT_FALSE(page.labelRed("name")) << "black again at the next attempt";
    page.P[0].end->setTime(QTime(17, 0));
    // Empties the engine's shift rules first, so that finding 早 after the save proves the save
    // itself brought them up to date.
    setShiftRules({});
    page.RzBitBtn_SaveClick();
    EXPECT_FALSE(page.formOpen());
    EXPECT_EQ(d.texts("SELECT CW_Name, CW_Abbreviation, CW_EndTime1, CW_IsOutCard1 FROM FC_CheckWork"),
              (std::vector<QString>{"早班;早;17:00:00;1"}));
    EXPECT_GE(findShift(*shiftRules(), "早"), 0);
    ASSERT_EQ(page.rowCount(), 1);
}

TEST_P(ShiftPage, EditCarriesTheAbbreviationAndDeleteIsGuarded) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addShift("A班", "A");
    d.addShift("O'Neil班", "O");
    d.addCycle("c", "A;A");
    d.exec("INSERT INTO FC_WorkTime (WT_Name, WT_WorkName, WT_WorkName1, WT_Time) VALUES ('D', 'A', '', 20200101)");
    TfrmCWShifts1 page(d.conn());
    page.resize(1200, 800);
    page.RzBmpButton9Click();
    EXPECT_EQ(boxes.last(), "请先选择需要编辑的班次！");
    page.markRow(rowOf(page, "A班"), true);
    page.RzBmpButton9Click();
    EXPECT_EQ(page.mode(), TfrmCWShifts1::EditorMode::Edit);
    EXPECT_EQ(page.Edit[6]->text(), "A班");
    page.Edit[20]->setText("B");
    // A changed abbreviation is confirmed by a box before anything is written. After answer 2 the
    // table is unchanged and the form still holds B, so the second save needs no new input.
    boxes.answer = 2;
    page.RzBitBtn_SaveClick();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_CheckWork WHERE CW_Abbreviation = 'B'"), 0) << "answered no";
    boxes.answer = 1;
    page.RzBitBtn_SaveClick();
    EXPECT_FALSE(page.formOpen()) << boxes.last().toStdString();
    EXPECT_EQ(d.texts("SELECT CY_Work FROM FC_Cycle"), (std::vector<QString>{"B;B"}));
    EXPECT_EQ(d.texts("SELECT WT_WorkName FROM FC_WorkTime"), (std::vector<QString>{"B"}));
    // Select-all under a filter marks the rows shown only; the cycle guards B.
    page.Edit_CWName->setText("O'Neil");
    page.RzBitBtn4Click();
    ASSERT_EQ(page.rowCount(), 1);
    page.RzCheckBox1->setChecked(true);
    // setChecked does not emit clicked in Qt, so the handler is called by hand.
    page.RzCheckBox1Click();
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_CheckWork WHERE CW_Check <> 0"), 1);
    page.RzBmpButton2Click();
    EXPECT_EQ(d.texts("SELECT CW_Name FROM FC_CheckWork"), (std::vector<QString>{"A班"}));
    page.markRow(rowOf(page, "A班"), true);
    page.RzBmpButton2Click();
    // A班 now carries B, and the cycle was rewritten to B;B by the edit, so the guard finds it.
    EXPECT_EQ(boxes.last(), "周期班次中已经使用该班次，请先删除含该班次的周期班次");
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM FC_CheckWork"), 1);
}

// The mode and state cells hold stored Chinese words; the list shows them in
// the operator's language.
TEST_P(ShiftPage, ModeAndStateCellsInTheLanguage) {
    SCHEDULE_DB(d, GetParam());
    Boxes boxes;
    d.addShift("A班", "A");
    d.addShift("B班", "B");
    d.exec("UPDATE FC_CheckWork SET CW_ModeStr = '固定时间', CW_IsEnableStr = '启用' WHERE CW_Name = 'A班'");
    d.exec("UPDATE FC_CheckWork SET CW_ModeStr = '弹性时间', CW_IsEnableStr = '停用' WHERE CW_Name = 'B班'");
    struct Cells {
        const char* name;
        const char* mode[2];
        const char* state[2];
    };
    const Cells shifts[] = {{"A班", {"固定时间", "Fixed hours"}, {"启用", "Enabled"}},
                            {"B班", {"弹性时间", "Flexible hours"}, {"停用", "Disabled"}}};
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        // The language is set before the page is built, and a new page is made for each one.
        texts::CurrentLanguage = language;
        TfrmCWShifts1 page(d.conn());
        page.resize(1200, 800);
        for (const Cells& c : shifts) {
            const int row = rowOf(page, c.name);
            ASSERT_GE(row, 0);
            EXPECT_EQ(page.DBGridEh1->item(row, 4)->text(), texts::InLanguage(c.mode[0], c.mode[1], language));
            EXPECT_EQ(page.DBGridEh1->item(row, 5)->text(), texts::InLanguage(c.state[0], c.state[1], language));
        }
    }
    // CurrentLanguage is shared by the whole process, so it goes back to 0 for the tests that
    // follow.
    texts::CurrentLanguage = 0;
    // Showing the cells in three languages must leave the stored words as they were.
    EXPECT_EQ(d.texts("SELECT CW_ModeStr, CW_IsEnableStr FROM FC_CheckWork ORDER BY CW_Name"),
              (std::vector<QString>{"固定时间;启用", "弹性时间;停用"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ShiftPage, testing::ValuesIn(schedule_test::kBackends),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
