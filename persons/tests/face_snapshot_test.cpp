// Routing of terminal face-registration snapshots: a pending request first,
// then the open worker page, then the person page; a closed page drops out
// and a page that closes after a newer one opened leaves the newer one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <memory>
#include <thread>

#include "persons/face_snapshot.h"

namespace {

using persons::FaceSnapshotRoute;

struct Receivers {
    QStringList got[3];
    std::unique_ptr<QObject> ctx[3];
    void install(FaceSnapshotRoute r) {
        const int i = static_cast<int>(r);
        ctx[i] = std::make_unique<QObject>();
        persons::setFaceSnapshotReceiver(r, ctx[i].get(), [this, i](const QString& f) { got[i] << f; });
    }
    // Delivers from another thread, as the device image thread does.
    bool deliver(const QString& file) {
        bool taken = false;
        std::thread([&] { taken = persons::deliverFaceSnapshot(file); }).join();
        QCoreApplication::processEvents();
        return taken;
    }
    ~Receivers() {
        for (int i = 0; i < 3; ++i) persons::removeFaceSnapshotReceiver(static_cast<FaceSnapshotRoute>(i), ctx[i].get());
        persons::setFaceSnapshotPending(false);
    }
};

TEST(FaceSnapshotRouting, WorkerPageBeforePersonPageAndPendingBeforeBoth) {
    Receivers r;
    r.install(FaceSnapshotRoute::Person);
    r.install(FaceSnapshotRoute::Worker);
    r.install(FaceSnapshotRoute::Pending);
    // Installed last, but not pending: the worker page takes it.
    ASSERT_TRUE(r.deliver("a.jpg"));
    EXPECT_EQ(r.got[1], QStringList{"a.jpg"});
    // A pending request takes the next one and clears its flag.
    persons::setFaceSnapshotPending(true);
    ASSERT_TRUE(r.deliver("b.jpg"));
    EXPECT_EQ(r.got[0], QStringList{"b.jpg"});
    EXPECT_FALSE(persons::faceSnapshotPending());
    ASSERT_TRUE(r.deliver("c.jpg"));
    EXPECT_EQ(r.got[1], (QStringList{"a.jpg", "c.jpg"}));
    // The worker page closes: the person page gets them.
    r.ctx[1].reset();
    ASSERT_TRUE(r.deliver("d.jpg"));
    EXPECT_EQ(r.got[2], QStringList{"d.jpg"});
    // Nobody left: dropped.
    r.ctx[2].reset();
    EXPECT_FALSE(r.deliver("e.jpg"));
    // The pending page closes with its request open: dropped as well.
    persons::setFaceSnapshotPending(true);
    r.ctx[0].reset();
    EXPECT_FALSE(r.deliver("f.jpg"));
}

TEST(FaceSnapshotRouting, AnOlderPageClosingLeavesTheNewerOne) {
    Receivers r;
    QObject older;
    persons::setFaceSnapshotReceiver(FaceSnapshotRoute::Person, &older, [](const QString&) {});
    r.install(FaceSnapshotRoute::Person);  // a second person page replaces it
    persons::removeFaceSnapshotReceiver(FaceSnapshotRoute::Person, &older);
    ASSERT_TRUE(r.deliver("x.jpg"));
    EXPECT_EQ(r.got[2], QStringList{"x.jpg"});
}

}  // namespace
