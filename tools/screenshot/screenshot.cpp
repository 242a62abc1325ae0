// Draws the main window as the program starts it, with a station on the bus,
// into a PNG: the picture at the top of the README.
//
//   tolvenar_screenshot <picture.png>
//
// It reads its settings file beside itself, as the program does, so it is
// run from a folder of its own with the station's file next to it
// (scripts/screenshot does that). The windows are built by the program's own
// start-up; the bus is a stand-in port whose lines go through the link
// window's real receive path, so what the picture shows is what those lines
// show on the real window.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "devsim/PtyBus.h"
#include "link/Codec.h"
#include "link/Comm.h"
#include "shared/Global.h"
#include "support/RecordingPort.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <cstdio>

namespace {

// Lets the window settle: queued events, the data signal and its repaints.
void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>   (run through scripts/screenshot)\n", argv[0]);
        return 2;
    }
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!QFileInfo::exists(DefaultSettingsPath())) {
        std::fprintf(stderr, "%s: no settings file %s beside it (run through scripts/screenshot)\n", argv[0],
                     qPrintable(DefaultSettingsPath()));
        return 2;
    }

    CreateForms();
    auto *bus = new RecordingPort;
    fmComm->SetSerialPort(bus);
    fmMain->show();
    Settle(200);

    // The link unit answers the keep-alive; radio 2 (a YG-8, unit 2) reports
    // 40 m, then radio 1 (unit 1) 20 m, so radio 1 is the current one, in
    // Auto, on its band's default antenna. Switch 1 then reports radio 1 on
    // antenna 3 and radio 2 on antenna 5, with no conflict.
    bus->Feed(QByteArray(Codec::KeepAliveAnswer) + '\r');
    bus->Feed(DevSim::ReplyLine(0x13, 0, 0x1A, 0, QByteArray::fromHex("0205")) + '\r');
    bus->Feed(DevSim::ReplyLine(0x13, 0, 0x19, 0, QByteArray::fromHex("0107")) + '\r');
    bus->Feed(DevSim::ReplyLine(0x18, 0, 0x21, 0, QByteArray::fromHex("04100000FFFF0000")) + '\r');
    Settle(500);

    const QImage picture = fmMain->grab().toImage();
    DestroyForms();
    if (picture.isNull() || !picture.save(out, "PNG")) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], qPrintable(out));
        return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(out), picture.width(), picture.height());
    return 0;
}
