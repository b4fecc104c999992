#include "app/translations.h"

#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> set)
{
    QProcessEnvironment result;
    for (const auto &[name, value] : set)
        result.insert(QString::fromLatin1(name), QString::fromUtf8(value));
    return result;
}

// The languages are chosen as gettext programs choose theirs, so that the app speaks the
// desktop's language.
TEST(TranslationsTest, TheUsersLanguagesComeFromLanguageThenTheLocale)
{
    struct Case {
        const char *what;
        QProcessEnvironment environment;
        QStringList expected;
    };
    const Case cases[] = {
        {"LANG alone", environment({{"LANG", "de_DE.UTF-8"}}), {"de_DE"}},
        {"LC_ALL before LC_MESSAGES before LANG",
         environment({{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LC_ALL", "de_CH"}}),
         {"de_CH"}},
        {"LC_MESSAGES before LANG",
         environment({{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "it_IT"}}),
         {"it_IT"}},
        {"LANGUAGE's list first, then the locale",
         environment({{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr_CA:fr::en"}}),
         {"fr_CA", "fr", "en", "de_DE"}},
        {"codesets and modifiers taken off",
         environment({{"LANG", "de_DE.ISO-8859-15@euro"}}),
         {"de_DE"}},
        {"the C locale: English, LANGUAGE ignored",
         environment({{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}),
         {}},
        {"POSIX", environment({{"LC_ALL", "POSIX"}, {"LANGUAGE", "fr"}}), {}},
        {"nothing set", environment({}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Translations::preferredLanguages(c.environment), c.expected) << c.what;
}

// The catalogues compiled into the app are found for a language and its regions; an English
// language first keeps the app's own English; a language the app lacks gives way to the next.
TEST(TranslationsTest, TheFirstLanguageTheAppHasIsLoadedFromTheCompiledCatalogues)
{
    struct Case {
        const char *what;
        QStringList languages;
        const char *settings; // "Settings" as the settings screen's title reads then
    };
    const Case cases[] = {
        {"German", {"de_DE"}, "Einstellungen"},
        {"German of Austria: the German catalogue", {"de_AT"}, "Einstellungen"},
        {"French", {"fr"}, "Paramètres"},
        {"a language the app lacks, then French", {"pt_BR", "fr_CA"}, "Paramètres"},
        {"English first", {"en_GB", "de"}, nullptr},
        {"none the app has", {"pt_BR", "ja"}, nullptr},
        {"none asked for", {}, nullptr},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<QTranslator> translator = Translations::load(c.languages);
        if (!c.settings) {
            EXPECT_EQ(translator, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(translator, nullptr) << c.what;
        EXPECT_EQ(translator->translate("SettingsScreen", "Settings"),
                  QString::fromUtf8(c.settings))
            << c.what;
    }
}

// A plural is chosen by the count, in each language's own forms.
TEST(TranslationsTest, PluralsFollowTheCount)
{
    const std::unique_ptr<QTranslator> german = Translations::load({"de"});
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->translate("DialogPresenter", "Delete %n items?", nullptr, 3),
              "%n Objekte löschen?");
    const std::unique_ptr<QTranslator> french = Translations::load({"fr"});
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->translate("DialogPresenter", "Delete %n items?", nullptr, 1),
              "Supprimer %n élément ?");
    EXPECT_EQ(french->translate("DialogPresenter", "Delete %n items?", nullptr, 2),
              "Supprimer %n éléments ?");
}

} // namespace
