#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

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
