#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

class QTranslator;

// The interface in the user's language: the catalogues compiled into the app (translations/,
// resource folder :/i18n), chosen the way gettext programs choose theirs, so that Nocterra speaks
// the language the rest of the desktop does.
class Translations {
public:
    // Where the compiled catalogues are: nocterra_<language>.qm.
    static constexpr const char *kFolder = ":/i18n";

    // The languages the user asks for, most wanted first, from `environment`: LANGUAGE's list
    // (colon-separated), then the locale's language (LC_ALL, else LC_MESSAGES, else LANG);
    // codesets and modifiers taken off ("de_DE.UTF-8@euro" is "de_DE"). Empty where the locale
    // is C or POSIX, or not set: then LANGUAGE is ignored too, as gettext does.
    static QStringList preferredLanguages(const QProcessEnvironment &environment);

    // The catalogue of the first of `languages` that the app has ("de_AT" finds "de"); none when
    // an English one comes first (the app's own strings are English) or the app has none of them.
    static std::unique_ptr<QTranslator> load(const QStringList &languages);

    // Loads the catalogue for the process's environment and installs it in the application,
    // which keeps it to the end, and makes its language the default locale's where the system
    // locale speaks another. Call once the application object exists, before any window.
    // False when the interface stays English.
    static bool install();
};
