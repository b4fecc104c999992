#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/alert_presenter.h"

class PhotoLibrary;

// The app's dialogs, one at a time, in the order they came: the engine's alert, and the photo
// library's two questions (may it add the photographs and videos to the user's folders; may it
// delete the copies). QML shows the dialog on top (`shown`, `title`, `message`, `buttons`) and
// calls answer() with the button pressed.
//
// The questions come from the library's service thread, which waits for the answer. The wait
// ends with the answer, or with no answer once the presenter is closed: close() runs when the
// application is about to quit and at destruction, so a waiting thread never outlives the main
// loop's will to answer it.
//
// Main thread, except ask() and the hooks, which run on any other thread.
class DialogPresenter : public QObject, public AlertPresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    // A dialog is shown; the properties below describe it.
    Q_PROPERTY(bool shown READ isShown NOTIFY currentChanged)
    // Its title; may be empty.
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    // Its buttons' titles in order; the last is the one the dialog proposes.
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY currentChanged)

public:
    struct Dialog {
        QString title;
        QString message;
        QStringList buttons;
    };

    // Closes itself when the application is about to quit.
    explicit DialogPresenter(QObject *parent = nullptr);
    // Closes, uninstalls itself as the alert presenter if installed, and takes its hooks back
    // from the library it was installed into.
    ~DialogPresenter() override;

    bool isShown() const { return !queue_.empty(); }
    QString title() const;
    QString message() const;
    QStringList buttons() const;

    // The alert as a dialog whose buttons only dismiss it. Any thread (handed to the main one).
    void present(const Alert &alert) override;
    // A screen's question, shown after those already waiting; `answered` runs as it is
    // answered, or with none when the presenter closes first. Main thread.
    void ask(const Alert &question, Answered answered) override;

    // Any thread but the main one: shows `dialog` and waits for the index of the button
    // pressed; none when it was dismissed without a choice, or the presenter is (or gets)
    // closed. On the main thread it cannot wait and gives none at once.
    std::optional<int> ask(const Dialog &dialog);

    // The answer to the dialog shown: the index of the pressed button, or -1 for dismissed
    // without a choice. The next dialog follows.
    Q_INVOKABLE void answer(int button);

    // Gives none to every question waiting and to every later one; alerts are no longer shown.
    void close();

    // Makes this the library's way of asking the user for access and for confirmation of
    // deletions. The library must outlive the presenter or be given other hooks first.
    void installHooks(PhotoLibrary &library);

    // The texts of the library's questions.
    static Dialog accessDialog();
    static Dialog deletionDialog(std::size_t count);

signals:
    void currentChanged();

private:
    // State the waiting threads share with the presenter, kept alive by them while they wait
    // (the presenter may go first).
    struct Shared {
        std::mutex mutex; // guards everything below and every reply
        std::condition_variable answered;
        bool closed = false;
        DialogPresenter *presenter = nullptr; // null once it is gone; used on the main thread
    };
    struct Reply {
        std::optional<int> button;
        bool done = false;
    };
    struct Entry {
        Dialog dialog;
        std::shared_ptr<Reply> reply; // for a waiting thread; null for alerts and screens
        Answered answered;            // for a screen's question; empty otherwise
    };

    // Any thread but the main one: ask() through the shared state alone, for the hooks, which
    // may run while the presenter goes.
    static std::optional<int> ask(const std::shared_ptr<Shared> &shared, const Dialog &dialog);
    // Main thread: shows `entry` after those already waiting.
    void enqueue(Entry entry);
    static void resolve(Shared &shared, Reply &reply, std::optional<int> button);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::deque<Entry> queue_; // main thread; the front one is shown
    PhotoLibrary *hookedLibrary_ = nullptr;
};
