// The share sheet with the real desktop services, on a private session bus where the test puts
// stand-ins for the desktop portal and the file manager (or leaves them out), and the real
// clipboard of the offscreen platform. QDesktopServices' fallbacks reach a recorder the test
// installs for file URLs, or the offscreen platform, which opens nothing.
#include "gallery/share_sheet.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "support/event_loop.h"
#include "support/private_bus.h"
#include "support/sample_media.h"

namespace {

// The XDG desktop portal's OpenURI: records each OpenFile with the file its descriptor names
// and the descriptor's access mode, and answers at once with a request handle, or with an error
// when `refuse` is set. With `hold` set, answers only when answer() says so.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

public:
    struct Call {
        QString parentWindow;
        QString file;   // where the descriptor points
        int accessMode; // O_RDONLY, O_WRONLY or O_RDWR
        QVariantMap options;
    };

    // Answers the held call number `index`: a handle, or an error.
    void answer(std::size_t index, bool refuse)
    {
        const QDBusMessage &call = held.at(index);
        answerer->send(refuse ? call.createErrorReply(QDBusError::AccessDenied, "refused")
                              : call.createReply(QVariant::fromValue(handle())));
    }

    std::vector<Call> calls;
    bool refuse = false;
    bool hold = false;
    std::vector<QDBusMessage> held;
    std::optional<QDBusConnection> answerer;

public slots:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QDBusUnixFileDescriptor &fd,
                             const QVariantMap &options)
    {
        const int raw = fd.fileDescriptor();
        calls.push_back({parentWindow,
                         QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(raw)),
                         ::fcntl(raw, F_GETFL) & O_ACCMODE, options});
        if (hold) {
            setDelayedReply(true);
            held.push_back(message());
            answerer = connection();
        } else if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, "refused by the test");
        }
        return handle();
    }

private:
    static QDBusObjectPath handle()
    {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t"));
    }
};

// The file manager's FileManager1: records the URIs of each ShowItems.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::vector<QStringList> shown;
    std::vector<QString> startupIds;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.push_back(uris);
        startupIds.push_back(startupId);
    }
};

// Stands in for the desktop's default applications: QDesktopServices hands it every file URL
// while it is installed.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    std::vector<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.push_back(url); }
};

// The desktop on the private bus: a connection of its own that carries the portal and the file
// manager when asked to.
class Desktop {
public:
    Desktop(const QString &address, bool portal, bool fileManager)
        : connection_(QDBusConnection::connectToBus(address, nextName()))
    {
        if (portal) {
            connection_.registerObject("/org/freedesktop/portal/desktop", &this->portal,
                                       QDBusConnection::ExportAllSlots);
            connection_.registerService("org.freedesktop.portal.Desktop");
        }
        if (fileManager) {
            connection_.registerObject("/org/freedesktop/FileManager1", &this->fileManager,
                                       QDBusConnection::ExportAllSlots);
            connection_.registerService("org.freedesktop.FileManager1");
        }
    }
    ~Desktop() { QDBusConnection::disconnectFromBus(connection_.name()); }
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    bool isConnected() const { return connection_.isConnected(); }

    FakePortal portal;
    FakeFileManager fileManager;

private:
    static QString nextName()
    {
        static int count = 0;
        return QStringLiteral("test desktop %1").arg(++count);
    }

    QDBusConnection connection_;
};

const cv::Size kPhotoSize(640, 480);

// A share sheet on a private session bus, and the files it shares: a photo, a file with a
// photo's name that is not one, and a video, all with spaces in their names.
class ShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning()) << bus.failure();
        ASSERT_TRUE(client.isConnected()) << client.lastError().message().toStdString();
        ASSERT_TRUE(sample::writeFile(photo, sample::jpeg(sample::markedPicture(kPhotoSize))));
        ASSERT_TRUE(
            sample::writeFile(brokenPhoto, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}));
        ASSERT_TRUE(sample::writeFile(video, {0, 0, 0, 0x18, 'f', 't', 'y', 'p'}));
    }

    void TearDown() override { QDBusConnection::disconnectFromBus(client.name()); }

    std::string file(const char *name) const { return dir.filePath(name).toStdString(); }
    static QUrl urlOf(const std::string &path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }

    // Presents `path` as a photo or video with a small picture of its own (32 × 24, grey).
    void present(const std::string &path, GalleryItemType type = GalleryItemType::image)
    {
        sheet.present({path, type, Image(cv::Mat(24, 32, CV_8UC3, cv::Scalar(90, 90, 90)))});
    }

    // Waits until the action under way has its outcome.
    ::testing::AssertionResult settled()
    {
        if (waitUntil([&] { return !sheet.isBusy(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the action has no outcome";
    }

    // Waits for the outcome of the action under way: with `message` (empty: it was done) shown,
    // the sheet still presented; done, the sheet closed.
    ::testing::AssertionResult endsWith(const std::string &message)
    {
        if (::testing::AssertionResult outcome = settled(); !outcome)
            return outcome;
        if (sheet.message().toStdString() != message)
            return ::testing::AssertionFailure()
                   << "the message is \"" << sheet.message().toStdString() << '"';
        if (sheet.isPresented() == message.empty())
            return ::testing::AssertionFailure()
                   << (message.empty() ? "done, but the sheet is still presented"
                                       : "failed, but the sheet closed");
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    const std::string photo = file("night shot 1.jpeg");
    const std::string brokenPhoto = file("night shot 2.jpeg");
    const std::string video = file("night clip 3.mp4");
    const std::string gone = file("night shot 4.jpeg");
    PrivateBus bus{PrivateBus::Kind::session};
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "share sheet client");
    ShareSheet sheet{client};
};

// What the desktop offers in one case, and what the sheet should end with.
struct DesktopCase {
    const char *what;
    bool service;        // the portal or the file manager is on the bus
    bool serviceRefuses; // its call fails
    bool fallback;       // QDesktopServices can open files and folders
    bool fileGone;
    const char *message; // the sheet's message at the end; empty: the sheet closed
};

TEST_F(ShareSheetTest, OpenWithAsksThePortalsChooserWithAReadOnlyDescriptorElseOpensTheFile)
{
    for (const DesktopCase &row : {
             DesktopCase{"the portal answers", true, false, true, false, ""},
             DesktopCase{"the portal refuses: the default application", true, true, true, false,
                         ""},
             DesktopCase{"no portal: the default application", false, false, true, false, ""},
             DesktopCase{"no portal and no application", false, false, false, false,
                         "Cannot open the file: no application is set up for it"},
             DesktopCase{"the file has gone", true, false, true, true,
                         "Cannot open the file: it is no longer there"},
         }) {
        SCOPED_TRACE(row.what);
        Desktop desktop(bus.address(), row.service, false);
        ASSERT_TRUE(desktop.isConnected());
        desktop.portal.refuse = row.serviceRefuses;
        std::optional<UrlRecorder> applications;
        if (row.fallback)
            applications.emplace();
        const std::string path = row.fileGone ? gone : photo;
        present(path);

        sheet.openWith();
        EXPECT_TRUE(endsWith(row.message));

        const bool askedPortal = row.service && !row.fileGone;
        ASSERT_EQ(desktop.portal.calls.size(), askedPortal ? 1u : 0u);
        if (askedPortal) {
            const FakePortal::Call &call = desktop.portal.calls.front();
            EXPECT_EQ(call.file, QFileInfo(QString::fromStdString(path)).canonicalFilePath());
            EXPECT_EQ(call.accessMode, O_RDONLY);
            EXPECT_EQ(call.options.value("ask"), QVariant(true)) << "the chooser, always";
            EXPECT_EQ(call.parentWindow, "");
        }
        const bool fellBack =
            row.fallback && !row.fileGone && !(row.service && !row.serviceRefuses);
        EXPECT_EQ(applications ? applications->opened : std::vector<QUrl>{},
                  fellBack ? std::vector{urlOf(path)} : std::vector<QUrl>{});
    }
}

TEST_F(ShareSheetTest, ShowInFolderHandsTheFileManagerTheFilesUriElseOpensItsFolder)
{
    const QUrl folder = QUrl::fromLocalFile(dir.path());
    for (const DesktopCase &row : {
             DesktopCase{"a file manager on the bus", true, false, true, false, ""},
             DesktopCase{"no file manager: the folder is opened", false, false, true, false, ""},
             DesktopCase{"no file manager and nothing opens folders", false, false, false, false,
                         "Cannot show the file: no file manager is set up"},
             DesktopCase{"the file has gone", true, false, true, true,
                         "Cannot show the file: it is no longer there"},
         }) {
        SCOPED_TRACE(row.what);
        Desktop desktop(bus.address(), false, row.service);
        ASSERT_TRUE(desktop.isConnected());
        std::optional<UrlRecorder> folders;
        if (row.fallback)
            folders.emplace();
        const std::string path = row.fileGone ? gone : video;
        present(path, GalleryItemType::video);

        sheet.showInFolder();
        EXPECT_TRUE(endsWith(row.message));
        const bool shown = row.service && !row.fileGone;
        EXPECT_EQ(desktop.fileManager.shown,
                  shown ? std::vector<QStringList>{{urlOf(path).toString(QUrl::FullyEncoded)}}
                        : std::vector<QStringList>{});
        if (shown) {
            EXPECT_TRUE(desktop.fileManager.shown.front().front().contains("night%20clip%203.mp4"))
                << "an encoded URI";
            EXPECT_EQ(desktop.fileManager.startupIds, std::vector<QString>{""});
        }
        const bool fellBack = row.fallback && !row.service && !row.fileGone;
        EXPECT_EQ(folders ? folders->opened : std::vector<QUrl>{},
                  fellBack ? std::vector{folder} : std::vector<QUrl>{});
    }
}

TEST_F(ShareSheetTest, CopyPutsThePhotoAtTheFilesFullSizeOrTheVideosUriOnTheClipboard)
{
    struct Row {
        const char *what;
        std::string path;
        GalleryItemType type;
        QSize picture;       // on the clipboard; 0 × 0: none
        bool uriAsText;      // the URI is the clipboard's text too
        const char *message; // empty: copied, and the sheet closed
    };
    const Row rows[] = {
        {"a photo: decoded from its file", photo, GalleryItemType::image, QSize(640, 480), false,
         ""},
        {"a photo whose file cannot be decoded: the picture handed in", brokenPhoto,
         GalleryItemType::image, QSize(32, 24), false, ""},
        {"a video: its file", video, GalleryItemType::video, QSize(0, 0), true, ""},
        {"a photo whose file has gone", gone, GalleryItemType::image, QSize(), false,
         "Cannot copy: the file is no longer there"},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        clipboard->setText("before");
        present(row.path, row.type);

        sheet.copy();
        EXPECT_TRUE(sheet.isBusy() || row.type == GalleryItemType::video)
            << "a photo is decoded off the main thread";
        EXPECT_TRUE(endsWith(row.message));
        const QMimeData *data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        if (row.message[0] != '\0') {
            EXPECT_EQ(data->text(), "before") << "the clipboard is left alone";
            continue;
        }
        const QUrl url = urlOf(row.path);
        EXPECT_EQ(data->urls(), QList<QUrl>{url});
        EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        // (hasText() counts the URIs as text too.)
        EXPECT_EQ(data->formats().contains("text/plain"), row.uriAsText);
        if (row.uriAsText) {
            EXPECT_EQ(data->text(), url.toString(QUrl::FullyEncoded));
        }
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        EXPECT_EQ(picture.size(), row.picture);
        if (row.picture == QSize(640, 480)) {
            // The marked picture: red top-left quarter over dark blue, upright.
            EXPECT_GT(qRed(picture.pixel(10, 10)), 200);
            EXPECT_LT(qRed(picture.pixel(630, 470)), 40);
        }
    }
}

// The portal answers late: the sheet takes no second action meanwhile, and once it moved on
// to another item, the late answer changes nothing.
TEST_F(ShareSheetTest, AnAnswerForAnEarlierActionIsDropped)
{
    Desktop desktop(bus.address(), true, false);
    desktop.portal.hold = true;
    present(photo);
    sheet.openWith();
    ASSERT_TRUE(waitUntil([&] { return desktop.portal.held.size() == 1; }));
    EXPECT_TRUE(sheet.isBusy());
    sheet.openWith();
    sheet.copy();

    sheet.dismiss();
    EXPECT_FALSE(sheet.isPresented());
    EXPECT_FALSE(sheet.isBusy()) << "a dismissed sheet waits for nothing";
    present(video, GalleryItemType::video);
    EXPECT_EQ(sheet.title(), "night clip 3.mp4");
    EXPECT_TRUE(sheet.isVideo());
    sheet.openWith();
    ASSERT_TRUE(waitUntil([&] { return desktop.portal.held.size() == 2; }));

    // Answers arrive in order: once the second one shows, the first one has been handled.
    desktop.portal.answer(0, false);
    desktop.portal.answer(1, true);
    EXPECT_TRUE(endsWith("Cannot open the file: no application is set up for it"))
        << "the second answer's, and the first one did not close the sheet";
    ASSERT_EQ(desktop.portal.calls.size(), 2u) << "no second call while the first ran";
    EXPECT_EQ(desktop.portal.calls[1].file,
              QFileInfo(QString::fromStdString(video)).canonicalFilePath());
}

} // namespace

#include "share_sheet_test.moc"
