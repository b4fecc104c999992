#pragma once

#include <QtQml/qqmlregistration.h>

#include "ui/view.h"

// A spinner that says "loading": shown while it animates, hidden when stopped.
class ActivityIndicator : public View {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen controllers")
    // Spinning; the interface shows the spinner only then.
    Q_PROPERTY(bool animating READ isAnimating NOTIFY animatingChanged)

public:
    // Starts animating, as a spinner laid out in an interface file does.
    explicit ActivityIndicator(QObject *parent = nullptr);

    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();

signals:
    void animatingChanged();

private:
    void setAnimating(bool animating);

    bool animating_ = true;
};
