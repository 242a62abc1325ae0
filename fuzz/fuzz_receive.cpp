// The whole receive path on any bytes: the main window and every dialog are
// created as at start (offscreen), the link window reads the bytes from an
// in-memory port in reads of a size the input chooses, and every line that
// is a packet goes through the main window's dispatch to its handlers and
// on to the dialogs. Whatever the bytes, nothing may crash, read out of
// bounds, hang or behave undefined, and no more packets may come out than
// lines went in.
#include "FuzzSupport.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "prompts/Notifier.h"
#include "support/RecordingPort.h"
#include <QApplication>
#include <QFile>

namespace {
RecordingPort *Port = nullptr;
long Packets = 0;

// A station that has something for most handlers to do: every kind of
// radio-side device, a receive switch, controller macros in both modes.
const char StationSettings[] = "[Main]\n"
                               "AppWidth=1024\n"
                               "[Device]\n"
                               "Type_1=1\nUnitId_1=1\nSwitch_1=1\n"
                               "Type_2=2\nUnitId_2=2\nSwitch_2=2\n"
                               "Type_3=3\nUnitId_3=3\nSwitch_3=3\n"
                               "Type_4=5\nUnitId_4=4\nSwitch_4=4\n"
                               "[Macros-Direct]\n"
                               "Controller1-1=1\nAddress1-1=1\nController2-1=2\nAddress2-1=1\n"
                               "Controller1-2=3\nAddress1-2=1\nController2-2=4\nAddress2-2=2\n"
                               "Controller1-3=5\nAddress1-3=1\nController2-3=6\nAddress2-3=1\n"
                               "Controller1-4=7\nAddress1-4=1\nController2-4=8\nAddress2-4=1\n"
                               "[Macros-160]\n"
                               "Controller1-1=2\nAddress1-1=1\nController2-1=3\nAddress2-1=1\n";
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    // Never destroyed: the windows live until the process ends, and a
    // static application would be torn down after Qt's own thread storage
    // (made later, at the first window), which its windows still use.
    static QApplication *app = new QApplication(qtArgc, qtArgv);
    (void)app;
    {
        QFile f(DefaultSettingsPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(StationSettings);
    }
    CreateForms();
    // No ticks: only the bytes drive the windows, so every input runs the
    // same code whatever the time.
    fmMain->Timer1.stop();
    fmComm->Timer1.stop();
    // A notice (the universal controller's answer to a saved record) stays
    // up for seven ticks of its timer; ticking at once runs the same code
    // without 1.75 s of waiting per input.
    fmNotifier->Timer1.setInterval(0);
    Port = new RecordingPort;
    fmComm->SetSerialPort(Port);
    // Every packet the link hands on, counted on its way to the main window.
    fmComm->PacketSink = [](const TNetPacket &p) {
        ++Packets;
        fmMain->HandlePacket(p);
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte: how many bytes each read brings (0: all at once).
    const std::size_t chunk = data[0] == 0 ? size : data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const long carriageReturns = long(bytes.count('\r'));
    const long before = Packets;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(chunk))
        Port->Feed(bytes.mid(at, qsizetype(chunk)));
    // Link-state reports come from the link itself, one per "[LINKOK]" at
    // most; every other packet needs a line of its own.
    FUZZ_CHECK(Packets - before <= carriageReturns);
    Port->TakeWritten();
    return 0;
}
