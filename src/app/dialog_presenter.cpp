/*
 * Queues dialogs on the main thread and hands each answer back to whoever asked. An alert expects
 * no answer, a screen's question carries a callback, and a worker thread's question carries a
 * Reply, on which that thread sleeps through the shared condition variable. All of them pass
 * through enqueue(); the front of the queue is shown, answer() pops it and close() drops the rest.
 * Closing is final: later questions get none.
 */
#include "app/dialog_presenter.h"

#include <utility>

#include <QCoreApplication>
#include <QDebug>

#include "platform/dispatch.h"
#include "mediaio/photo_library.h"

DialogPresenter::DialogPresenter(QObject *parent) : QObject(parent)
{
    shared_->presenter = this;
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DialogPresenter::close);
}

DialogPresenter::~DialogPresenter()
{
    close();
    {
        std::lock_guard lock(shared_->mutex);
        // Blocks already posted to the main thread may run after this; they hold the shared state,
        // find null and leave the presenter alone.
        shared_->presenter = nullptr;
    }
    if (hookedLibrary_) {
        hookedLibrary_->setPromptHook({});
        hookedLibrary_->setConfirmDeletionHook({});
    }
    if (&AlertPresenter::current() == this)
        AlertPresenter::install(nullptr);
}

QString DialogPresenter::title() const
{
    return queue_.empty() ? QString() : queue_.front().dialog.title;
}

QString DialogPresenter::message() const
{
    return queue_.empty() ? QString() : queue_.front().dialog.message;
}

QStringList DialogPresenter::buttons() const
{
    return queue_.empty() ? QStringList() : queue_.front().dialog.buttons;
}

void DialogPresenter::present(const Alert &alert)
{
    Dialog dialog{QString::fromStdString(alert.title), QString::fromStdString(alert.message), {}};
    for (const std::string &button : alert.buttons)
        dialog.buttons << QString::fromStdString(button);
    if (dialog.buttons.isEmpty())
        dialog.buttons << tr("OK");
    if (!alert.reason.empty())
        qWarning().noquote() << QString::fromStdString(alert.reason);
    if (dispatch::isMainThread()) {
        enqueue({std::move(dialog), nullptr, {}});
        return;
    }
    dispatch::async([shared = shared_, dialog = std::move(dialog)] {
        if (shared->presenter)
            shared->presenter->enqueue({dialog, nullptr, {}});
    });
}

void DialogPresenter::ask(const Alert &question, Answered answered)
{
    Dialog dialog{
        QString::fromStdString(question.title), QString::fromStdString(question.message), {}};
    for (const std::string &button : question.buttons)
        dialog.buttons << QString::fromStdString(button);
    enqueue({std::move(dialog), nullptr, std::move(answered)});
}

std::optional<int> DialogPresenter::ask(const Dialog &dialog) { return ask(shared_, dialog); }

std::optional<int> DialogPresenter::ask(const std::shared_ptr<Shared> &shared,
                                        const Dialog &dialog)
{
    if (dispatch::isMainThread()) {
        qWarning().noquote() << "cannot ask \"" + dialog.title +
                                    "\": the main thread cannot wait for its own answer";
        return std::nullopt;
    }
    // The waiting thread and the posted block both own the reply: close() can end the wait while
    // the block has yet to run and write to it.
    auto reply = std::make_shared<Reply>();
    std::unique_lock lock(shared->mutex);
    if (shared->closed)
        return std::nullopt;
    // Posted under the lock: close() cannot slip in between, and the application, which close()
    // precedes on the way out, still takes posts.
    dispatch::async([shared, dialog, reply] {
        DialogPresenter *presenter = nullptr;
        {
            // Released before enqueue() or resolve() is called: both lock this same mutex, which
            // is not recursive.
            std::lock_guard lock(shared->mutex);
            presenter = shared->presenter;
        }
        if (presenter)
            presenter->enqueue({dialog, reply, {}});
        else
            resolve(*shared, *reply, std::nullopt);
    });
    // Waiting releases the mutex, so the main thread can resolve the reply. Testing closed too
    // covers a question posted but not yet queued, which close() cannot find in queue_ to mark
    // done.
    shared->answered.wait(lock, [&] { return reply->done || shared->closed; });
    return reply->button;
}

void DialogPresenter::answer(int button)
{
    if (queue_.empty())
        return;
    // The entry leaves the queue before anyone is told, so handlers of currentChanged and the
    // callback already see the next dialog in front.
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    // With the buttons Cancel and Delete, 0 and 1 are choices; -1 and 2 both become none.
    const bool chosen = button >= 0 && button < entry.dialog.buttons.size();
    const std::optional<int> choice = chosen ? std::optional(button) : std::nullopt;
    if (entry.reply)
        resolve(*shared_, *entry.reply, choice);
    emit currentChanged();
    // Last: the answer may ask again.
    if (entry.answered)
        entry.answered(choice);
}

void DialogPresenter::close()
{
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed)
            return;
        shared_->closed = true;
        for (Entry &entry : queue_) {
            if (entry.reply)
                entry.reply->done = true;
        }
    }
    shared_->answered.notify_all();
    const bool wasShown = isShown();
    // Emptied before the signal and the callbacks: the properties then read as no dialog, and a
    // callback that asks again cannot disturb the entries being walked.
    std::deque<Entry> dropped = std::exchange(queue_, {});
    if (wasShown)
        emit currentChanged();
    for (Entry &entry : dropped) {
        if (entry.answered)
            entry.answered(std::nullopt);
    }
}

void DialogPresenter::installHooks(PhotoLibrary &library)
{
    hookedLibrary_ = &library;
    // The hooks hold the shared state, not the presenter: one may be running as it goes.
    library.setPromptHook([shared = shared_]() -> std::optional<bool> {
        const std::optional<int> button = ask(shared, accessDialog());
        if (!button)
            return std::nullopt;
        // No answer stays apart from a refusal: button 0 gives false, while a missing choice has
        // already returned nullopt.
        return *button == 1;
    });
    library.setConfirmDeletionHook([shared = shared_](std::size_t count) {
        // An empty optional never equals 1, so a dismissed or closed dialog counts as not
        // confirmed.
        return ask(shared, deletionDialog(count)) == 1;
    });
}

DialogPresenter::Dialog DialogPresenter::accessDialog()
{
    // The order of the buttons matters, here and in deletionDialog(): the hooks take index 1 as
    // consent.
    return {tr("Add your photos and videos to Pictures and Videos?"),
            tr("Nocterra keeps everything you take. It can also put a copy in the Nocterra "
               "folder of your Pictures and Videos, where your other apps find them."),
            {tr("Don't Allow"), tr("Allow")}};
}

DialogPresenter::Dialog DialogPresenter::deletionDialog(std::size_t count)
{
    return {count == 1 ? tr("Delete this item?") : tr("Delete %n items?", nullptr, int(count)),
            count == 1 ? tr("Its copy in your Pictures or Videos folder will be deleted too.")
                       : tr("Their copies in your Pictures and Videos folders will be deleted "
                            "too."),
            {tr("Cancel"), tr("Delete")}};
}

void DialogPresenter::enqueue(Entry entry)
{
    bool closed = false;
    {
        std::lock_guard lock(shared_->mutex);
        closed = shared_->closed;
        if (closed && entry.reply)
            entry.reply->done = true;
    }
    if (closed) {
        shared_->answered.notify_all();
        if (entry.answered)
            entry.answered(std::nullopt);
        return;
    }
    queue_.push_back(std::move(entry));
    // Only the first entry changes what is shown; one queued behind it waits silently until
    // answer() brings it to the front.
    if (queue_.size() == 1)
        emit currentChanged();
}

void DialogPresenter::resolve(Shared &shared, Reply &reply, std::optional<int> button)
{
    {
        std::lock_guard lock(shared.mutex);
        reply.button = button;
        reply.done = true;
    }
    // Several threads may wait on this one condition variable, each for its own reply; waking just
    // one could pick the wrong thread.
    shared.answered.notify_all();
}
