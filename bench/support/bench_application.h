#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>

#include <functional>

// The Qt application of a benchmark process, of type App (QCoreApplication, QGuiApplication or a
// subclass taking argc and argv): made on first use and kept to the end of the process, in a
// home of its own (the media store, the settings) where the photo library's access is refused,
// so that nothing a benchmark keeps reaches the user's folders.
template <typename App> App &benchApplication()
{
    static int argc = 1;
    static char name[] = "nocterra_bench";
    static char *argv[] = {name, nullptr};
    static QTemporaryDir home;
    static App *app = [] {
        qputenv("NOCTERRA_HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        qputenv("NOCTERRA_PHOTO_ACCESS", "denied");
        return new App(argc, argv);
    }();
    return *app;
}

// Runs the main thread's events until `done` returns true (looked at every millisecond and after
// each event) or `timeoutMs` passes; returns the last answer. The thread sleeps while no event
// comes, so it leaves the cores to the work it waits for.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs = 30'000)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    if (!done()) {
        poll.start();
        loop.exec();
    }
    return done();
}
