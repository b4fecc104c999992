#include "app/translations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_scene.h"
#include "support/event_loop.h"
#include "support/rerun_in_child.h"
#include "support/temp_home.h"

namespace {

using namespace std::chrono_literals;

// The languages the app ships: translations/nocterra_<language>.ts.
QStringList shippedLanguages()
{
    const QDir folder(QStringLiteral(NOCTERRA_SOURCE_DIR "/translations"));
    QStringList languages;
    for (const QString &name : folder.entryList({QStringLiteral("nocterra_*.ts")}, QDir::Files))
        languages << name.mid(9, name.size() - 12);
    return languages;
}

// The languages of the desktop entry and the metainfo: data/po/LINGUAS.
QStringList dataLanguages()
{
    QFile file(QStringLiteral(NOCTERRA_SOURCE_DIR "/data/po/LINGUAS"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList languages;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (const QString language = line.trimmed();
            !language.isEmpty() && !language.startsWith(u'#'))
            languages << language;
    }
    return languages;
}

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
    // French counts 0 and 1 as singular; a narrow no-break space before the question mark.
    EXPECT_EQ(french->translate("DialogPresenter", "Delete %n items?", nullptr, 1),
              "Supprimer %n élément\u202f?");
    EXPECT_EQ(french->translate("DialogPresenter", "Delete %n items?", nullptr, 0),
              "Supprimer %n élément\u202f?");
    EXPECT_EQ(french->translate("DialogPresenter", "Delete %n items?", nullptr, 2),
              "Supprimer %n éléments\u202f?");
    EXPECT_EQ(QCoreApplication::translate("DialogPresenter", "Delete %n items?", nullptr, 2),
              "Delete 2 items?")
        << "without a catalogue installed the English stays";
}

// One message of a catalogue, as a .ts file holds it.
struct Message {
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    bool unfinished = false;
    QStringList translations; // one, or one per plural form

    std::string where() const
    {
        return (context + QStringLiteral(" \"") + source + u'"').toStdString();
    }
};

// The messages of the Qt Linguist catalogue at `path`; ADD_FAILURE when it cannot be read.
std::vector<Message> readCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": "
                      << file.errorString().toStdString();
        return {};
    }
    std::vector<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            Message message;
            message.context = context;
            message.numerus = xml.attributes().value("numerus") == u"yes";
            while (xml.readNextStartElement()) {
                if (xml.name() == u"source") {
                    message.source = xml.readElementText();
                } else if (xml.name() == u"comment") {
                    message.comment = xml.readElementText();
                } else if (xml.name() == u"translation") {
                    const auto type = xml.attributes().value("type");
                    message.unfinished =
                        type == u"unfinished" || type == u"vanished" || type == u"obsolete";
                    if (!message.numerus) {
                        message.translations << xml.readElementText();
                        continue;
                    }
                    while (xml.readNextStartElement())
                        message.translations << xml.readElementText();
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages.push_back(std::move(message));
        }
    }
    if (xml.hasError())
        ADD_FAILURE() << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// The placeholders a text holds: %1 … %99, %L1 …, %n.
std::set<QString> placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%(L?\\d{1,2}|n)"));
    std::set<QString> found;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// Every string the sources and the QML mark (as the build's update_translations target reads
// them, by lupdate over src/ and qml/) has a finished translation in every catalogue, with each
// of its plural forms and all its placeholders, and the app's compiled catalogue gives it. A
// string added without updating the catalogues, a catalogue entry left unfinished or an
// argument dropped by a translation fails here.
TEST(TranslationsTest, EveryMarkedStringHasAFinishedTranslationInEveryCatalogue)
{
    const QDir sources(QStringLiteral(NOCTERRA_SOURCE_DIR));
    const QStringList languages = shippedLanguages();
    ASSERT_TRUE(languages.contains(u"de") && languages.contains(u"fr"))
        << languages.join(u' ').toStdString();
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        const QString name = QStringLiteral("nocterra_%1.ts").arg(language);
        // lupdate brings a copy of the catalogue up to the sources, as the target would.
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString copy = scratch.filePath(name);
        ASSERT_TRUE(QFile::copy(sources.filePath(QStringLiteral("translations/") + name), copy));
        QProcess lupdate;
        lupdate.setWorkingDirectory(sources.path());
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(NOCTERRA_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("src"), QStringLiteral("qml"),
                       QStringLiteral("-ts"), copy, QStringLiteral("-locations"),
                       QStringLiteral("none"), QStringLiteral("-no-obsolete")});
        ASSERT_TRUE(lupdate.waitForFinished(60000)) << lupdate.errorString().toStdString();
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

        const std::vector<Message> messages = readCatalogue(copy);
        // lupdate found the sources: the mode strip's names are among them.
        ASSERT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [](const Message &m) {
                                    return m.context == u"CameraViewController" &&
                                           m.source == u"LONG EXP";
                                }))
            << "lupdate read no sources in " << sources.path().toStdString();

        const std::unique_ptr<QTranslator> compiled = Translations::load({language});
        ASSERT_NE(compiled, nullptr);
        for (const Message &m : messages) {
            if (m.unfinished) {
                ADD_FAILURE() << m.where()
                              << " is not translated (or not finished); run the "
                                 "update_translations target and translate it";
                continue;
            }
            const std::set<QString> wanted = placeholders(m.source);
            for (const QString &translation : m.translations) {
                if (translation.isEmpty()) {
                    ADD_FAILURE() << m.where() << " has an empty translation";
                    continue;
                }
                std::set<QString> kept = placeholders(translation);
                kept.insert(QStringLiteral("%n")); // a plural form may spell its count out
                for (const QString &placeholder : wanted)
                    EXPECT_TRUE(kept.contains(placeholder))
                        << m.where() << ": \"" << translation.toStdString() << "\" drops "
                        << placeholder.toStdString();
            }
            const QByteArray context = m.context.toUtf8(), source = m.source.toUtf8(),
                             comment = m.comment.toUtf8();
            const QString shipped = compiled->translate(
                context.constData(), source.constData(),
                comment.isEmpty() ? nullptr : comment.constData(), m.numerus ? 1 : -1);
            EXPECT_TRUE(m.numerus ? !shipped.isEmpty() : shipped == m.translations.value(0))
                << m.where() << ": the app's compiled catalogue gives \"" << shipped.toStdString()
                << "\"";
        }
    }
}

// The translations follow each language's typography: German and French quotation marks, the
// typographic apostrophe, and in French a no-break space before : ; ? ! (and none that a line
// could break at).
TEST(TranslationsTest, TranslationsFollowTheirLanguagesTypography)
{
    const QDir sources(QStringLiteral(NOCTERRA_SOURCE_DIR));
    for (const QString &language : shippedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        const bool french = language == u"fr" || language.startsWith(u"fr_");
        const std::vector<Message> messages = readCatalogue(
            sources.filePath(QStringLiteral("translations/nocterra_%1.ts").arg(language)));
        ASSERT_FALSE(messages.empty());
        for (const Message &m : messages) {
            for (const QString &t : m.translations) {
                EXPECT_FALSE(t.contains(u'"'))
                    << m.where() << ": straight quotes in \"" << t.toStdString() << "\"";
                EXPECT_FALSE(t.contains(u'\''))
                    << m.where() << ": a straight apostrophe in \"" << t.toStdString() << "\"";
                if (!french)
                    continue;
                for (qsizetype i = 1; i < t.size(); ++i) {
                    const QChar c = t[i];
                    // A colon of a sentence stands before a space or at the end; "HH:mm" and
                    // "0:12" have none.
                    const bool colon = c == u':' && (i + 1 == t.size() || t[i + 1].isSpace());
                    if (c != u'?' && c != u'!' && c != u';' && !colon)
                        continue;
                    EXPECT_TRUE(t[i - 1] == QChar(0x00a0) || t[i - 1] == QChar(0x202f))
                        << m.where() << ": no no-break space before '" << QString(c).toStdString()
                        << "' in \"" << t.toStdString() << "\"";
                }
            }
        }
    }
}

// The desktop entry and the AppStream metainfo the build makes (and installs) carry every
// translatable text in every language: its catalogue in data/po has each of them, also a text
// changed since the catalogues were last updated (scripts/update-data-translations).
TEST(TranslationsTest, TheDesktopEntryAndTheMetainfoCarryEveryTextInEveryLanguage)
{
    const QDir built(QStringLiteral(NOCTERRA_BINARY_DIR "/data"));
    QFile entry(built.filePath(QStringLiteral("org.nocterra.Nocterra.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text))
        << entry.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    QFile metainfo(built.filePath(QStringLiteral("org.nocterra.Nocterra.metainfo.xml")));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly)) << metainfo.fileName().toStdString();
    // How many summaries and description paragraphs there are in each language ("" English).
    std::map<QString, int> texts;
    QXmlStreamReader xml(&metainfo);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            (xml.name() == u"summary" || xml.name() == u"p"))
            ++texts[xml.attributes().value(QStringLiteral("xml:lang")).toString()];
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_GT(texts[QString()], 1);
    const QStringList languages = dataLanguages();
    ASSERT_TRUE(languages.contains(u"de") && languages.contains(u"fr"))
        << languages.join(u' ').toStdString();
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        for (const char *key : {"GenericName", "Comment", "Keywords"}) {
            const QString translated = QStringLiteral("%1[%2]=").arg(QLatin1String(key), language);
            EXPECT_TRUE(std::ranges::any_of(lines,
                                            [&](const QString &line) {
                                                return line.startsWith(translated) &&
                                                       line.size() > translated.size();
                                            }))
                << "the desktop entry has no " << translated.toStdString();
        }
        EXPECT_EQ(texts[language], texts[QString()])
            << "the metainfo's summary and paragraphs are not all translated";
    }
}

// Which case a child process runs.
constexpr const char *kCaseVariable = "NOCTERRA_TEST_LANGUAGE_CASE";

struct LanguageCase {
    const char *what;
    const char *languageVariable; // LANGUAGE
    const char *locale;           // LC_ALL
    // What the camera screen shows in its opening mode, the long exposure.
    const char *longExposureMode; // the mode strip's name (the controller's)
    const char *shutter;          // the shutter's name (the QML's)
    const char *hint;             // the start of the hint above the mode strip (the QML's)
};
const LanguageCase kLanguageCases[] = {
    {"German", "de", "de_DE.UTF-8", "LANGZEIT", "Langzeitbelichtung starten",
     "Tippen Sie auf den Auslöser"},
    {"French", "fr", "fr_FR.UTF-8", "POSE", "Commencer une pose longue",
     "Appuyez sur le déclencheur"},
    {"French first, then German", "fr:de", "de_DE.UTF-8", "POSE", "Commencer une pose longue",
     "Appuyez sur le déclencheur"},
    {"the C locale: English whatever LANGUAGE says", "de", "C.UTF-8", "LONG EXP",
     "Start a long exposure", "Tap the shutter"},
};

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The text of the first item below `item` that has one.
QString firstText(QQuickItem *item)
{
    for (QQuickItem *child : item->childItems()) {
        if (const QVariant text = child->property("text"); text.isValid())
            return text.toString();
        if (const QString text = firstText(child); !text.isEmpty())
            return text;
    }
    return {};
}

// The texts of `item` and of all the items below it.
QStringList texts(QQuickItem *item)
{
    QStringList found;
    if (const QVariant text = item->property("text"); text.isValid())
        found << text.toString();
    for (QQuickItem *child : item->childItems())
        found << texts(child);
    return found;
}

// The app started under LANGUAGE and the locale, as main() starts it, shows its camera screen in
// that language: the mode names the controller makes and the texts the QML marks alike.
TEST(TranslationsTest, TheCameraScreenSpeaksTheLanguageTheEnvironmentAsksFor)
{
    if (!isRerunChild()) {
        for (std::size_t i = 0; i < std::size(kLanguageCases); ++i) {
            const LanguageCase &c = kLanguageCases[i];
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("LC_MESSAGES"));
            environment.remove(QStringLiteral("LANG"));
            environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.languageVariable));
            environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
            environment.insert(kCaseVariable, QString::number(i));
            const ChildTestRun run = rerunThisTestInChild(environment, 60s);
            ASSERT_TRUE(run.finished) << c.what << "\n" << run.output;
            EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.output;
        }
        return;
    }
    const LanguageCase &c = kLanguageCases[qEnvironmentVariableIntValue(kCaseVariable)];
    SCOPED_TRACE(c.what);
    TempHome home;
    EXPECT_EQ(Translations::install(), qstrcmp(c.locale, "C.UTF-8") != 0);
    AppScene app;
    ASSERT_TRUE(app.scene->connectScene());
    QQuickItem *content = app.scene->window()->contentItem();
    QQuickItem *mode = nullptr, *shutter = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        mode = findItem(content, QStringLiteral("expPhotoButton"));
        shutter = findItem(content, QStringLiteral("captureExpPhotoButton"));
        return mode && shutter && shutter->isVisible();
    }));
    EXPECT_EQ(firstText(mode), QString::fromUtf8(c.longExposureMode));
    EXPECT_EQ(shutter->property("text").toString(), QString::fromUtf8(c.shutter));
    const QString hint = QString::fromUtf8(c.hint);
    EXPECT_TRUE(std::ranges::any_of(texts(content),
                                    [&](const QString &text) { return text.startsWith(hint); }))
        << "no text begins with \"" << c.hint << "\"";
}

} // namespace
