#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class NavigationController;

// A screen's controller: all of its behaviour, with its views as outlets (the view models of
// this folder) that its QML interface file lays out and binds. The navigation controller that
// shows it calls the life-cycle steps below; a subclass overrides those it needs.
// Main thread only.
class Screen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen controllers")
    // The identifier it is registered under ("gallery", "preview" …); empty for the root.
    Q_PROPERTY(QString identifier READ identifier CONSTANT)
    // Size of the screen's view in logical pixels, as the interface lays it out; empty until
    // the interface reports it.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)

public:
    explicit Screen(QString identifier, QObject *parent = nullptr);
    ~Screen() override;

    const QString &identifier() const { return identifier_; }

    // The stack the screen is on; null while it is on none.
    NavigationController *navigationController() const;

    QSizeF viewSize() const { return viewSize_; }
    void setViewSize(QSizeF size);

    // Runs viewDidLoad() once, the first time it is called (then viewDidLayout() when the size is
    // known).
    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }

    // --- life cycle, called by the navigation controller ---
    // Once, before the screen first appears.
    virtual void viewDidLoad() {}
    // As its push or the pop of the screen above it begins.
    virtual void viewWillAppear() {}
    // When that transition has ended.
    virtual void viewDidAppear() {}
    // As a push over it or its own pop begins.
    virtual void viewWillDisappear() {}
    // When that transition has ended.
    virtual void viewDidDisappear() {}
    // After viewSize changed, once loaded; and right after viewDidLoad() when the size is known.
    virtual void viewDidLayout() {}

signals:
    void viewSizeChanged();

private:
    friend class NavigationController;

    QString identifier_;
    QPointer<NavigationController> navigationController_;
    QSizeF viewSize_;
    bool viewLoaded_ = false;
};
