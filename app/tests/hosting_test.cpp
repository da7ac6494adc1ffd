// The shell hosts the pass-record pages in the access-control menu and
// gives the live monitor its device wrapper.
#include <QCoreApplication>

#include <QPushButton>
#include <cstring>

#include "app/TfrmFirstMain.h"
#include "attendance/TfrmCwControl1.h"
#include "app/tests/shell3_fixture.h"
#include "permissions/TfrmAccessControl1.h"
#include "records/TfrmInOutStatistics1.h"
#include "records/TfrmSelectInOut1.h"

namespace {

using Hosting = shell3::ShellFolder;

TEST_F(Hosting, AccessControlMenuOpensThePassRecordPages) {
    TfrmFirstMain w;
    w.RzP_3Click();
    auto* menu = qobject_cast<TfrmAccessControl1*>(w.openPage(PageKind::AccessControl));
    ASSERT_NE(menu, nullptr);
    menu->Timer_ShowInitTimer();
    struct Row {
        int index;
        const char* className;
    };
    for (const Row& r : {Row{TfrmAccessControl1::kPassRecords, "TfrmSelectInOut1"},
                         Row{TfrmAccessControl1::kStatistics, "TfrmInOutStatistics1"}}) {
        SCOPED_TRACE(r.className);
        menu->chooseEntry(r.index);
        QCoreApplication::processEvents();
        ASSERT_NE(menu->openPage(), nullptr);
        EXPECT_STREQ(menu->openPage()->metaObject()->className(), r.className);
    }
}

// The attendance sub-tiles open the hub and the page asked for; the hub's
// default page does not replace it afterwards.
TEST_F(Hosting, AttendanceSubTilesOpenTheirPageInTheHub) {
    struct Row {
        const char* button;
        int group;
        const char* page;
    };
    for (const Row& r : {Row{"RzBmpButton28", 2, "Tfrmcycle"}, Row{"RzBmpButton29", 3, "Tfrmcwdepartment1"},
                         Row{"RzBmpButton12", 6, "TfrmCWTotal1"}}) {
        SCOPED_TRACE(r.button);
        TfrmFirstMain w;
        ASSERT_EQ(w.openPage(PageKind::CwControl), nullptr);
        w.findChild<QPushButton*>(r.button)->click();
        auto* hub = qobject_cast<TfrmCwControl1*>(w.openPage(PageKind::CwControl));
        ASSERT_NE(hub, nullptr);
        waitFor([&] { return hub->embeddedPage() && !std::strcmp(hub->embeddedPage()->metaObject()->className(), r.page); },
                20000);
        ASSERT_NE(hub->embeddedPage(), nullptr);
        EXPECT_STREQ(hub->embeddedPage()->metaObject()->className(), r.page);
        EXPECT_EQ(hub->currentGroup(), r.group);
        // The main window's notifications go through the hub to its page.
        w.UpdateOSInfo();
        w.RzBmpButton2Click();
        EXPECT_STREQ(hub->embeddedPage()->metaObject()->className(), r.page);
    }
}

}  // namespace
