// The project menu: tiles by the operator's rights (admin, "0" at the four
// positions, no rights row, one right), the first tick opening the first
// tile shown or none, one hosted page at a time and the registry after tile
// presses and after the menu goes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "site/TFrmClassManage.h"
#include "site/TFrmCreateUnitManage.h"
#include "site/TfrmProjectControl1.h"
#include "site/TfrmProjectInfo.h"
#include "site/tests/site_fixture.h"
#include "foundation/ui/clickable.h"

using namespace site_test;
using site::HostedPageRegistry;
using site::hostedPages;

namespace {

class ProjectMenu : public ::testing::TestWithParam<Backend> {};

std::vector<int> shownTiles(TfrmProjectControl1& m) {
    std::vector<int> out;
    for (int t : {4, 5, 2, 6})
        if (!m.tile(t)->isHidden()) out.push_back(t);
    return out;
}

TEST_P(ProjectMenu, TilesFollowTheRightsAndTheFirstTickOpensTheFirstShown) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    // 24 characters, all granted but for the positions given.
    auto power = [](std::initializer_list<int> zeros) {
        QString p(24, '1');
        for (int z : zeros) p[z - 1] = '0';
        return p;
    };
    d.exec("INSERT INTO FC_OptorInfo (OP_UserName, OP_Power) VALUES ('none', ?)", {power({4, 8, 9, 10})});
    d.exec("INSERT INTO FC_OptorInfo (OP_UserName, OP_Power) VALUES ('units', ?)", {power({4, 8, 9})});
    d.exec("INSERT INTO FC_OptorInfo (OP_UserName, OP_Power) VALUES ('admin', ?)", {power({4, 8, 9, 10})});
    const struct {
        const char* user;
        std::vector<int> tiles;
        int opened;  // tile hosted after the first tick, 0 none
    } rows[] = {{"admin", {4, 5, 2, 6}, 4}, {"none", {}, 0}, {"nobody", {}, 0}, {"units", {5}, 5}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.user);
        TfrmProjectControl1 m(d.conn(), r.user);
        m.FormShow();
        EXPECT_EQ(shownTiles(m), r.tiles);
        m.Timer_ShowInitTimer();
        EXPECT_EQ(m.hostedTile(), r.opened);
        EXPECT_EQ(m.hosted() != nullptr, r.opened != 0);
    }
}

TEST_P(ProjectMenu, OnePageAtATimeAndTheRegistryFollows) {
    SITE_DB(d, GetParam());
    Boxes boxes;
    QPointer<QWidget> units;
    {
        TfrmProjectControl1 m(d.conn(), "admin");
        m.FormShow();
        m.Timer_ShowInitTimer();
        // The project information tile opens first.
        EXPECT_EQ(m.hostedTile(), 4);
        ASSERT_TRUE(qobject_cast<TfrmProjectInfo*>(m.hosted()));
        EXPECT_TRUE(hostedPages().isOpen(HostedPageRegistry::ProjectInfo));
        // Over and off the selected tile: its look stays.
        const QString selected = m.RzGroup4->styleSheet();
        m.RzGroupMouseMove(4);
        EXPECT_NE(m.RzGroup4->styleSheet(), selected);
        m.RzGroupMouseLeave(4);
        EXPECT_EQ(m.RzGroup4->styleSheet(), selected);
        m.RzGroupMouseDown(5);
        units = m.hosted();
        ASSERT_TRUE(qobject_cast<TFrmCreateUnitManage*>(units.data()));
        m.RzGroupMouseDown(5);
        EXPECT_EQ(m.hosted(), units.data());
        EXPECT_TRUE(hostedPages().isOpen(HostedPageRegistry::Units));
        EXPECT_EQ(hostedPages().page(HostedPageRegistry::Units), units.data());
        EXPECT_EQ(TfrmProjectControl1::SelectedTile, 5);
        m.RzGroupMouseDown(2);
        EXPECT_TRUE(units.isNull());
        EXPECT_TRUE(qobject_cast<TFrmClassManage*>(m.hosted()));
        EXPECT_FALSE(hostedPages().isOpen(HostedPageRegistry::Units));
        EXPECT_TRUE(hostedPages().isOpen(HostedPageRegistry::Teams));
        m.RzGroupMouseDown(6);
        m.RzGroupMouseDown(4);
        for (auto p : {HostedPageRegistry::Units, HostedPageRegistry::Teams, HostedPageRegistry::Boards})
            EXPECT_FALSE(hostedPages().isOpen(p));
        EXPECT_TRUE(hostedPages().isOpen(HostedPageRegistry::ProjectInfo));
        m.RzGroupMouseDown(5);
        units = m.hosted();
    }
    // The menu is gone: its page with it, and no flag is left.
    EXPECT_TRUE(units.isNull());
    EXPECT_FALSE(hostedPages().isOpen(HostedPageRegistry::Units));
    EXPECT_EQ(hostedPages().page(HostedPageRegistry::Units), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProjectMenu, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         [](const auto& i) { return schedule_test::backendName(i.param); });

}  // namespace
