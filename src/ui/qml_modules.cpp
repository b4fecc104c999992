/*
 * Extends the import search of the one engine passed in.
 */
#include "ui/qml_modules.h"

#include <QQmlEngine>
#include <QString>

void addNocterraImportPath(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}
