#pragma once
#include "link/Comm.h"
#include <QObject>
#include <QTimer>
#include <functional>

// Runs the link timer's handler from a zero-delay timer while the code under
// test pumps events, counting ticks; OnTick sees the count after each tick.
// Stop the link's own Timer1 first, so that these are the only ticks.
struct TickDriver {
    QTimer Timer;
    int Ticks = 0;
    std::function<void(int)> OnTick;
    explicit TickDriver(TfmComm *comm)
    {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, &Timer, [this, comm]() {
            ++Ticks;
            comm->Timer1Timer();
            if (OnTick)
                OnTick(Ticks);
        });
        Timer.start();
    }
};
