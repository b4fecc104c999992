#pragma once

#include <QObject>

#include "ui/application_delegate.h"

// The application's delegate: the interface orientations the application allows now, as screens
// write them when they appear (portrait only at start). Installed as ApplicationDelegate::current()
// for the life of the app. On Linux no app turns the compositor's screen, so the mask is the
// record screens and tests read; the camera screen stays portrait and turns its controls.
// Main thread only.
class AppDelegate final : public QObject, public ApplicationDelegate {
    Q_OBJECT
    // The allowed interface orientations: a mask of ApplicationDelegate's bits; 2 (portrait)
    // at start, 30 for all four.
    Q_PROPERTY(int orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)

public:
    explicit AppDelegate(QObject *parent = nullptr);
    // Uninstalls itself if it is the installed delegate.
    ~AppDelegate() override;

    int orientation() const override { return orientation_; }
    // Bits outside kAll are dropped.
    void setOrientation(int mask) override;

signals:
    void orientationChanged();

private:
    int orientation_ = kPortrait;
};
