#pragma once

#include <QList>
#include <QtQml/qqml.h>

#include "ui/button.h"

// The controllers' lists of buttons (QList<Button *> properties) as QML sees them: sequences of
// ButtonModel. Read by the module's type registration only.
struct ButtonListForeign {
    Q_GADGET
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(Button *)
    QML_FOREIGN(QList<Button *>)
};
