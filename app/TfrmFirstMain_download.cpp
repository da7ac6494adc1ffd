// Main window: the automatic person download's start and its progress label.
#include <QLabel>
#include <QTimer>

#include "app/TfrmFirstMain.h"
#include "app/services.h"
#include "base/paths.h"
#include "foundation/texts/texts.h"
#include "permissions/download_sender.h"

void TfrmFirstMain::StartPersonDownload() {
    if (!app::Services() || !app::Services()->demoFun) return;
    perm::SenderSettings s;
    s.calls = perm::WrapperCalls(*app::Services()->demoFun);
    s.scene = texts::CurrentScene;
    s.programFolder = app::ProgramFolder();
    perm::downloader().configure(std::move(s));
    // The sender threads emit; the label and the timer are touched here, queued.
    perm::DownloadNotifier& n = perm::downloadNotifier();
    disconnect(&n, nullptr, this, nullptr);
    connect(&n, &perm::DownloadNotifier::progress, this, [this](const QString& text) {
        Lab_ShowDown->setText(text);
        Lab_ShowDown->show();
    }, Qt::QueuedConnection);
    connect(&n, &perm::DownloadNotifier::sendersIdle, this, [this] {
        if (!perm::PersonDownloadBusy()) Lab_ShowDown->hide();
    }, Qt::QueuedConnection);
    connect(&n, &perm::DownloadNotifier::passEnded, this, [this] {
        if (Timer_DSDownPerson) Timer_DSDownPerson->start();
    }, Qt::QueuedConnection);
}

void TfrmFirstMain::Timer_MyTh021() {
    perm::downloader().setScene(texts::CurrentScene);   // the scene may have changed in the settings
    perm::downloader().Timer_MyTh021();
}
