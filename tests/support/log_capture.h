#pragma once

#include <QtMessageHandler>

#include <mutex>
#include <string>
#include <vector>

// Collects the Qt log lines written while it lives (from any thread) instead of printing them.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<std::string> lines() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler previous_;
};
