#pragma once

#include <string>
#include <vector>

// Shows an alert to the user: a dialog in the app, a line on stderr in the command-line tool.
// The engines call present() from the main thread.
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

    virtual ~AlertPresenter() = default;
    virtual void present(const Alert &alert) = 0;

    // The presenter the app currently shows alerts with. Never null: until one is installed,
    // alerts go to the log. The installed presenter is borrowed and must outlive its use.
    static AlertPresenter &current();
    static void install(AlertPresenter *presenter);
};
