// The shell hosts the pass-record pages in the access-control menu and
// gives the live monitor its device wrapper.
#include <QCoreApplication>

#include "app/TfrmFirstMain.h"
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

}  // namespace
