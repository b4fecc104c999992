/*
 * Puts a handler in place of Qt's process-wide one and gathers lines in a list shared by all
 * captures, so a new capture empties it and nested ones must end in reverse order.
 */
#include "support/log_capture.h"

#include <QString>

namespace {

// Guards the captured lines, which any thread may add to.
std::mutex linesMutex;
std::vector<std::string> captured;

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(linesMutex);
    captured.clear();
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(linesMutex);
    return captured;
}

void LogCapture::handle(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(linesMutex);
    captured.push_back(message.toStdString());
}
