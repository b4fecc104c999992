#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/view.h"

// A button: selected (a toggle that is on), enabled (takes presses), highlighted (drawn as
// pressed down), a tag carrying a value (a duration's seconds, a mode's number) and a title.
class Button : public View {
    Q_OBJECT
    // In QML ButtonModel: "Button" names Qt Quick Controls' Button.
    QML_NAMED_ELEMENT(ButtonModel)
    QML_UNCREATABLE("made by the screen controllers")
    // On, for buttons that toggle.
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected NOTIFY selectedChanged)
    // Takes presses; a disabled button is drawn dimmed.
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    // Drawn as held down.
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted NOTIFY highlightedChanged)
    // The value the button stands for; 0 unless set.
    Q_PROPERTY(int tag READ tag WRITE setTag NOTIFY tagChanged)
    // The text on the button; empty for icon buttons.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)

public:
    explicit Button(QObject *parent = nullptr);
    Button(int tag, QString title, QObject *parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    int tag() const { return tag_; }
    void setTag(int tag);
    const QString &title() const { return title_; }
    void setTitle(const QString &title);

signals:
    void selectedChanged();
    void enabledChanged();
    void highlightedChanged();
    void tagChanged();
    void titleChanged();

private:
    bool selected_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    int tag_ = 0;
    QString title_;
};
