// visitorfixture: a visitor terminal for the walks through the real program.
//   visitorfixture --photo FILE
//       writes a 320 x 240 JPEG face picture there.
//   visitorfixture --port P [--source 127.x.y.z] --id PID --name NAME [--idnum N] [--stay S]
//       connects from the source address, registers, logs in, sends a
//       heartbeat and one verified visitor's identity with two pictures,
//       then a heartbeat every 2 s for S seconds (default 0). Prints each
//       reply's body; exits 1 when the identity got no reply.
#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tools/visitorfixture/visitor_fixture.h"

namespace {

QImage facePicture() {
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(40, 90, 120));
    QPainter p(&img);
    p.setBrush(QColor(230, 200, 170));
    p.drawEllipse(110, 40, 100, 140);
    p.end();
    return img;
}

QByteArray jpeg(const QImage& img) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 80);
    return bytes;
}

std::string body(const std::string& frame) { return frame.size() > 20 ? frame.substr(20) : std::string(); }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int port = 0, stay = 0;  // --port is required to connect
    std::string source = "127.0.0.1", photo;
    QString id = "V0001", name = "访客", idnum = "110101199001011234";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const QString v = QString::fromLocal8Bit(argv[i + 1]);
        if (a == "--photo") photo = argv[i + 1];
        else if (a == "--port") port = v.toInt();
        else if (a == "--source") source = argv[i + 1];
        else if (a == "--id") id = v;
        else if (a == "--name") name = v;
        else if (a == "--idnum") idnum = v;
        else if (a == "--stay") stay = v.toInt();
    }
    if (!photo.empty()) return facePicture().save(QString::fromLocal8Bit(photo.c_str()), "JPEG") ? 0 : 1;

    if (port <= 0) {
        std::fprintf(stderr, "visitorfixture: --port PORT is required\n");
        return 2;
    }
    fixture::VisitorTerminal t;
    if (!t.connect(port, source)) {
        std::fprintf(stderr, "visitorfixture: cannot connect to %d from %s\n", port, source.c_str());
        return 1;
    }
    std::uint32_t seq = 1;
    auto ask = [&](const QJsonObject& msg) {
        t.send(fixture::vxktFrame(4, seq++, QJsonDocument(msg).toJson(QJsonDocument::Compact).toStdString()));
        const std::string reply = t.receive(3000);
        std::printf("%s\n", body(reply).c_str());
        std::fflush(stdout);
        return !reply.empty();
    };
    ask({{"message", "register"}});
    ask({{"message", "login"}});
    t.send(fixture::vxktFrame(1, seq++, ""));
    const QString picture = QString::fromLatin1(jpeg(facePicture()).toBase64());
    const QJsonObject data{{"result", "1"},
                           {"personId", id},
                           {"idNum", idnum},
                           {"fullname", name},
                           {"gender", "男"},
                           {"ethnic", "汉"},
                           {"birthday", "1990.01.01"},
                           {"address", "北京市海淀区"},
                           {"expiredate", "2035.01.01"},
                           {"issuingAuthority", "北京市公安局"},
                           {"faceId", "1"},
                           {"snapPic", picture},
                           {"comparePic", picture},
                           {"opt", "1"},
                           {"score", "90"},
                           {"snaptime", QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss")}};
    const bool answered = ask({{"message", "visitor_snapshot_identity"}, {"data", data}});
    for (int s = 0; s < stay; s += 2) {
        t.send(fixture::vxktFrame(1, seq++, ""));
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    return answered ? 0 : 1;
}
