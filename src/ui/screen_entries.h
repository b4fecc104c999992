#pragma once

#include <QtPlugin>

#include <optional>
#include <string>

class QUrl;

// How a screen opens another without linking it: each screen that others open has one typed
// entry, which it implements and the opener reaches with qobject_cast on the screen the
// navigation stack made for the identifier. A screen without the entry is a programming fault
// of the registration.

// The preview pager ("preview").
class PreviewEntry {
public:
    virtual ~PreviewEntry() = default;
    // Shows the newest kept item, the file at `newest` as the opener knows it (none: not known
    // yet), with a gallery below. Its page shows at once; the store's items are read off the main
    // thread and bring the pages around it.
    virtual void enterPreview(std::optional<std::string> newest) = 0;
};

// The photo editor ("EditVC").
class EditorEntry {
public:
    virtual ~EditorEntry() = default;
    // Edits the photograph in the file at `imageUrl`.
    virtual void enterEditor(const QUrl &imageUrl) = 0;
};

#define PreviewEntry_iid "org.nocterra.PreviewEntry"
Q_DECLARE_INTERFACE(PreviewEntry, PreviewEntry_iid)
#define EditorEntry_iid "org.nocterra.EditorEntry"
Q_DECLARE_INTERFACE(EditorEntry, EditorEntry_iid)
