// The kill test's child: one scheduler pass over a terminal fixture and the
// senders it starts, on the database the parent made.
//   permissions_kill_child "folder|sqlite|file|port|devAutoId"
//   permissions_kill_child "folder|mysql|database|port|devAutoId"
// Exit 0 when the pass started a sender and every sender ended.
#include <QCoreApplication>
#include <QStringList>

#include "sender_env.h"
#include "testing/dbkit.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const QStringList a = QString::fromUtf8(argv[1]).split('|');
    if (a.size() != 5) return 2;
    app::setProgramFolder(a[0]);
    db::ConnectionSpec spec;
    if (a[1] == "sqlite") {
        spec.engine = db::Engine::Embedded;
        spec.file = a[2];
    } else {
        spec = testkit::mariaSpec(a[2]);
    }
    db::setSharedSpec(spec);
    permtest::initLibrary();
    TDemoFun_Unit wrapper;
    const int h = permtest::connectHandle(wrapper, a[3].toInt());
    if (h < 0) return 3;
    permtest::enterTerminal("127.0.0.1", a[4].toInt(), h);
    perm::downloader().configure(permtest::settingsFor(wrapper, a[0].toStdString()));
    const int started = perm::downloader().RunSchedulerPass();
    const bool idle = perm::downloader().waitIdle(std::chrono::seconds(300));
    db::releaseThreadConnection();
    wrapper.DisConnCamera(h);
    return started == 1 && idle ? 0 : 4;
}
