/*
 * Turns the process's locale variables into an ordered list of languages, picks the first
 * catalogue that fits, and hands it to the running application. install() drives the other two:
 * preferredLanguages() depends on its argument alone, load() reads from kFolder, and install()
 * changes application state only once load() has returned a translator.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// "de_DE.UTF-8@euro" → "de_DE".
QString plainLocale(QString name)
{
    // Cuts at whichever mark comes first; without one the index is -1 and the name stays whole.
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    return name;
}

bool isEnglish(const QString &language)
{
    // The underscore keeps longer codes that merely begin with "en" from matching.
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

} // namespace

QStringList Translations::preferredLanguages(const QProcessEnvironment &environment)
{
    QString locale;
    // A variable set to an empty string counts as unset, so the next one is tried.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QString::fromLatin1(variable));
        if (!locale.isEmpty())
            break;
    }
    locale = plainLocale(locale);
    // Tested after the cut, so "C.UTF-8" counts as C too.
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    QStringList languages;
    for (const QString &entry :
         environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts)) {
        const QString language = plainLocale(entry);
        if (!language.isEmpty() && !languages.contains(language))
            languages << language;
    }
    if (!languages.contains(locale))
        languages << locale;
    return languages;
}

std::unique_ptr<QTranslator> Translations::load(const QStringList &languages)
{
    for (const QString &language : languages) {
        // English ends the search instead of being skipped: "en:de" never reaches German.
        if (isEnglish(language))
            return nullptr;
        // "de_AT" is looked for as nocterra_de_AT, then as nocterra_de.
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("nocterra_") + language, QString::fromLatin1(kFolder)))
            return translator;
    }
    return nullptr;
}

bool Translations::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    std::unique_ptr<QTranslator> translator =
        load(preferredLanguages(QProcessEnvironment::systemEnvironment()));
    if (!translator)
        return false;
    // Dates follow the language the interface speaks ("2. Jan. 2027" beside German words), also
    // where LANGUAGE chose it over the locale; a locale of that language keeps its region.
    const QLocale spoken(translator->language());
    if (spoken.language() != QLocale::system().language())
        QLocale::setDefault(spoken);
    // installTranslator() takes no ownership, so the application becomes the parent and deletes
    // the translator; release() keeps the unique_ptr from deleting it on return.
    translator->setParent(app);
    QCoreApplication::installTranslator(translator.release());
    return true;
}
