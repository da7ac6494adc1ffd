// Main window and the person download: progress shown on Lab_ShowDown from a
// sender thread through a queued call, hidden when the senders fall idle, the
// timer enabled again when a scheduler pass ends.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app/TfrmFirstMain.h"
#include "app/services.h"
#include "base/inifile.h"
#include "base/paths.h"
#include "permissions/download_sender.h"
#include "testing/testkit.h"

namespace {

TEST(MainWindowDownload, ProgressFromASenderThreadReachesLabShowDown) {
    testkit::TempProgramFolder pf;
    app::setProgramFolder(QString::fromStdString(pf.str()));
    for (const auto& p : testkit::programPorts()) ini::writeString(pf.ini().string(), p.section, p.key, std::to_string(p.port));
    perm::downloadNotifier();   // made on this (the UI) thread
    app::ShellServices services;
    TfrmFirstMain w;
    w.StartPersonDownload();
    ASSERT_TRUE(perm::downloader().configured());
    ASSERT_EQ(w.Lab_ShowDown, w.Label_DownProgress);
    std::thread sender([] { emit perm::downloadNotifier().progress(perm::ProgressText(120, 7, "192.168.1.20")); });
    sender.join();
    QTRY_COMPARE(w.Lab_ShowDown->text(), QString("同步总数:120,当前数:7,设备:192.168.1.20"));
    EXPECT_FALSE(w.Lab_ShowDown->isHidden());
    EXPECT_TRUE(w.downloadRunning());
    std::thread([] { emit perm::downloadNotifier().sendersIdle(); }).join();
    QTRY_VERIFY(w.Lab_ShowDown->isHidden());
    // A scheduler pass that ends enables the 30 s timer again.
    w.Timer_DSDownPerson = new QTimer(&w);
    w.Timer_DSDownPerson->setInterval(30000);
    std::thread([] { emit perm::downloadNotifier().passEnded(); }).join();
    QTRY_VERIFY(w.Timer_DSDownPerson->isActive());
}

}  // namespace
