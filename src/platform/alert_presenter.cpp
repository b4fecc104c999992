/*
 * Keeps the presenter that alerts go to in an atomic pointer, and falls back to one that writes
 * the message to the log while that pointer is null.
 */
#include "platform/alert_presenter.h"

#include <atomic>

#include <QDebug>

namespace {

class LogAlertPresenter final : public AlertPresenter {
public:
    void present(const Alert &alert) override
    {
        qWarning().noquote() << QString::fromStdString(alert.message);
    }
};

LogAlertPresenter logPresenter;
std::atomic<AlertPresenter *> installed{nullptr};

} // namespace

void AlertPresenter::ask(const Alert &question, Answered answered)
{
    qWarning().noquote() << QStringLiteral("cannot ask \"%1\": no one to answer it")
                                .arg(QString::fromStdString(question.title));
    // Calling an empty std::function throws std::bad_function_call, so a question without a
    // callback is only logged.
    if (answered)
        answered(std::nullopt);
}

AlertPresenter &AlertPresenter::current()
{
    AlertPresenter *presenter = installed.load();
    return presenter ? *presenter : logPresenter;
}

void AlertPresenter::install(AlertPresenter *presenter)
{
    installed.store(presenter);
}
