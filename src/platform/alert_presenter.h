#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Shows an alert to the user: a dialog in the app, a line on stderr in the command-line tool.
// The engines call present() from the main thread; screens ask() their questions there.
class AlertPresenter {
public:
    struct Alert {
        std::string title;   // may be empty
        std::string message;
        std::vector<std::string> buttons; // each only dismisses the alert
        // What went wrong, in the pattern "cannot <verb> <what>: <reason>", for the log and the
        // command-line tool; the app's dialog shows the title and the message only. May be empty.
        std::string reason;
    };

    // Runs on the main thread: the index of the button pressed, or none when the question was
    // dismissed without a choice.
    using Answered = std::function<void(std::optional<int> button)>;

    virtual ~AlertPresenter() = default;
    virtual void present(const Alert &alert) = 0;

    // Main thread: asks `question` (its buttons in order, the last the one proposed) without
    // waiting, and calls `answered` once with the answer. A presenter that cannot ask, such as
    // the log, answers none at once: nothing that needs the user's yes happens without it.
    virtual void ask(const Alert &question, Answered answered);

    // The presenter the app currently shows alerts with. Never null: until one is installed,
    // alerts go to the log. The installed presenter is borrowed and must outlive its use.
    static AlertPresenter &current();
    static void install(AlertPresenter *presenter);
};
