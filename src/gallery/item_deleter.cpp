/*
 * Moves items to the trash after a confirmed question and keeps the records needed to put them
 * back for as long as the notice stands. deleteItems() asks; the answer's callback trashes, stores
 * the records and calls showNotice(), which starts the timer. From there either undoAction() or
 * the timer ends in hide(), which clears records, callback and timer together, so a deletion can
 * be undone here no longer than its notice is shown.
 */
#include "gallery/item_deleter.h"

#include <QPointer>

#include <algorithm>
#include <utility>

#include "platform/alert_presenter.h"

ItemDeleter::ItemDeleter(FileController &files, AlertPresenter &questions, Scheduler &scheduler,
                         QObject *parent)
    : QObject(parent), files_(files), questions_(questions), scheduler_(scheduler)
{
}

ItemDeleter::~ItemDeleter()
{
    if (hideTimer_)
        scheduler_.cancel(*hideTimer_);
}

bool ItemDeleter::canUndo() const
{
    // One restorable item is enough. When nothing could be trashed the list is empty, so a failure
    // notice offers no Undo.
    return shown_ && std::ranges::any_of(trashed_, [](const FileController::TrashedItem &item) {
               return item.file.restorable();
           });
}

std::string ItemDeleter::questionTitle(std::size_t count)
{
    return count == 1 ? tr("Delete this item?").toStdString()
                      : tr("Delete %n items?", nullptr, int(count)).toStdString();
}

std::string ItemDeleter::questionMessage(std::size_t count, std::size_t copies)
{
    if (copies == 0)
        return (count == 1 ? tr("It goes to the trash.") : tr("They go to the trash."))
            .toStdString();
    return (count == 1 ? tr("Its copy in Pictures or Videos goes too.")
                       : tr("Their copies in Pictures and Videos go too."))
        .toStdString();
}

void ItemDeleter::deleteItems(const std::vector<std::string> &paths, Done deleted, Done restored)
{
    if (paths.empty())
        return;
    // The callback compares its own copy of this number with the newest, so an answer to question
    // 1 does nothing once question 2 was asked.
    const int question = ++question_;
    AlertPresenter::Alert ask{questionTitle(paths.size()),
                              questionMessage(paths.size(), files_.libraryCopyCount(paths)),
                              {tr("Cancel").toStdString(), tr("Delete").toStdString()},
                              {}};
    QPointer<ItemDeleter> self(this);
    // Paths and callbacks are captured by value, because the answer may come after deleteItems()
    // has returned and the caller's vector is gone.
    questions_.ask(ask, [self, question, paths, deleted = std::move(deleted),
                         restored = std::move(restored)](std::optional<int> button) mutable {
        // Button 1 is Delete, the second of the two labels above. An empty answer also differs
        // from 1 and so deletes nothing.
        if (!self || question != self->question_ || button != 1)
            return;
        std::vector<FileController::TrashedItem> trashed = self->files_.trashItems(paths);
        std::vector<std::string> gone;
        for (const FileController::TrashedItem &item : trashed)
            gone.push_back(item.file.original);
        const std::size_t failed = paths.size() - gone.size();
        // Stored before showNotice(), whose signal makes the interface read canUndo() again.
        self->trashed_ = std::move(trashed);
        self->restored_ = std::move(restored);
        if (failed == 0)
            self->showNotice(tr("Deleted"));
        else if (gone.empty())
            self->showNotice(paths.size() == 1 ? tr("This item cannot be deleted")
                                               : tr("These items cannot be deleted"));
        else
            self->showNotice(
                tr("Deleted %1 of %n; the others cannot be deleted", nullptr, int(paths.size()))
                    .arg(gone.size()));
        if (!gone.empty() && deleted)
            deleted(gone);
    });
}

void ItemDeleter::undoAction()
{
    if (!canUndo())
        return;
    // restored_ is taken out before hide(), which would drop it, and called last, when the
    // notice's state is already cleared and the callback may start another deletion.
    const std::vector<std::string> back = files_.restoreItems(std::exchange(trashed_, {}));
    Done restored = std::exchange(restored_, nullptr);
    hide();
    if (!back.empty() && restored)
        restored(back);
}

void ItemDeleter::hide()
{
    if (hideTimer_)
        scheduler_.cancel(*std::exchange(hideTimer_, std::nullopt));
    trashed_.clear();
    restored_ = nullptr;
    if (!shown_)
        return;
    shown_ = false;
    emit noticeChanged();
}

void ItemDeleter::showNotice(QString text)
{
    // Without this, the timer of an earlier notice would hide the new one before its six seconds
    // are over.
    if (hideTimer_)
        scheduler_.cancel(*hideTimer_);
    QPointer<ItemDeleter> self(this);
    hideTimer_ = scheduler_.schedule(kNoticeTime, [self] {
        if (!self)
            return;
        // This timer has already fired, so its id is forgotten before hide() could cancel it.
        self->hideTimer_.reset();
        self->hide();
    });
    shown_ = true;
    text_ = std::move(text);
    emit noticeChanged();
}
