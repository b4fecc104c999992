#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "media/file_controller.h"
#include "platform/scheduler.h"

class AlertPresenter;

// How the gallery's screens delete kept items, so that no tap loses one: they ask first, once,
// naming what goes; the items (and their photo library copies) go to the desktop's trash; a
// short notice "Deleted" then offers Undo, which brings them back in place. The screen hears
// which items went and which came back, and shows the notice (`shown`, `text`, `canUndo`).
// Main thread only.
class ItemDeleter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the gallery's screens")
    // The notice after a deletion is shown.
    Q_PROPERTY(bool shown READ isShown NOTIFY noticeChanged)
    // Its text: what was deleted, or what could not be.
    Q_PROPERTY(QString text READ text NOTIFY noticeChanged)
    // Undo is offered: something went, and the trash said where.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY noticeChanged)

public:
    // How long the notice stays.
    static constexpr Scheduler::Clock kNoticeTime = std::chrono::seconds(6);

    // Runs on the main thread with the paths of the items that went (or came back), in order.
    using Done = std::function<void(const std::vector<std::string> &paths)>;

    // `questions` asks the user; the notice hides through `scheduler`.
    ItemDeleter(FileController &files, AlertPresenter &questions, Scheduler &scheduler,
                QObject *parent = nullptr);
    ~ItemDeleter() override;

    bool isShown() const { return shown_; }
    const QString &text() const { return text_; }
    bool canUndo() const;

    // Asks whether the items at `paths` may be deleted, and on Delete moves them to the trash,
    // calls `deleted` with those that went, and shows the notice. Cancel, or a question
    // dismissed, deletes nothing and calls nothing. Nothing for no paths. `restored` is called
    // when Undo brings items back. A question still open for earlier items gives way.
    void deleteItems(const std::vector<std::string> &paths, Done deleted, Done restored);

    // The notice's Undo: the items of the last deletion come back, `restored` hears which.
    Q_INVOKABLE void undoAction();
    // Hides the notice; its deletion can no longer be undone here (the trash still holds it).
    Q_INVOKABLE void hide();

    // The question asked before deleting `count` items, `copies` of which have a copy in the
    // photo library; its last button deletes.
    static std::string questionTitle(std::size_t count);
    static std::string questionMessage(std::size_t count, std::size_t copies);

signals:
    void noticeChanged();

private:
    void showNotice(QString text);

    FileController &files_;
    AlertPresenter &questions_;
    Scheduler &scheduler_;
    bool shown_ = false;
    QString text_;
    std::vector<FileController::TrashedItem> trashed_; // what Undo brings back
    Done restored_;
    std::optional<Scheduler::TimerId> hideTimer_;
    int question_ = 0; // counts questions, so that only the newest one's answer acts
};
