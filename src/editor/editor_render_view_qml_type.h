#pragma once

#include <QtQml/qqml.h>

#include "filters/render_view.h"

// The render view the editor hands to QML (its video sink and fill mode), from the filters layer, which
// has no QML of its own. Read by the module's type registration only.
struct EditorRenderViewForeign {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(RenderView)
};
