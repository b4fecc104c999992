#include "ui/navigation_controller.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A screen that writes each life-cycle step into a shared log as "<name>:<step>", and may run
// some work as it loads.
class LoggingScreen : public Screen {
public:
    LoggingScreen(const QString &identifier, std::string name, Log &log)
        : Screen(identifier), name_(std::move(name)), log_(log)
    {
    }

    std::function<void()> onLoad;

    void viewDidLoad() override
    {
        log_.push_back(name_ + ":load");
        if (onLoad)
            onLoad();
    }
    void viewWillAppear() override { log_.push_back(name_ + ":willAppear"); }
    void viewDidAppear() override { log_.push_back(name_ + ":didAppear"); }
    void viewWillDisappear() override { log_.push_back(name_ + ":willDisappear"); }
    void viewDidDisappear() override { log_.push_back(name_ + ":didDisappear"); }

private:
    std::string name_;
    Log &log_;
};

// What a stack told its interface, in order: "pushed <identifier or root> <file> <animated>",
// "popped <animated>", "inserted <identifier> <file> <index>", and each change of the stack.
struct InterfaceLog {
    explicit InterfaceLog(NavigationController &nav)
    {
        auto name = [](Screen *s) {
            return s->identifier().isEmpty() ? std::string("root") : s->identifier().toStdString();
        };
        QObject::connect(&nav, &NavigationController::pushed,
                         [this, name](Screen *s, const QUrl &file, bool animated) {
                             screens.push_back(s);
                             lines.push_back("pushed " + name(s) + " " +
                                             file.fileName().toStdString() +
                                             (animated ? " animated" : " at once"));
                         });
        QObject::connect(&nav, &NavigationController::popped, [this](bool animated) {
            lines.push_back(animated ? "popped animated" : "popped at once");
        });
        QObject::connect(&nav, &NavigationController::inserted,
                         [this, name](Screen *s, const QUrl &file, int index) {
                             screens.push_back(s);
                             lines.push_back("inserted " + name(s) + " " +
                                             file.fileName().toStdString() + " " +
                                             std::to_string(index));
                         });
        QObject::connect(&nav, &NavigationController::stackChanged, [this] { ++changes; });
    }

    Log lines;
    std::vector<Screen *> screens;
    int changes = 0;
};

const QUrl kRootFile(QStringLiteral("qrc:/qml/CameraScreen.qml"));
const QUrl kGalleryFile(QStringLiteral("qrc:/qml/GalleryScreen.qml"));
const QUrl kPreviewFile(QStringLiteral("qrc:/qml/PreviewScreen.qml"));

// A stack with "gallery" and "preview" registered and a root "camera" on it; the log starts
// empty after the root has appeared.
class NavigationControllerTest : public ::testing::Test {
public: // the table's rows act on it

    void SetUp() override
    {
        nav.registerScreen(
            "gallery", [this] { return new LoggingScreen("gallery", "gallery", log); },
            kGalleryFile);
        nav.registerScreen(
            "preview", [this] { return new LoggingScreen("preview", "preview", log); },
            kPreviewFile);
        root = new LoggingScreen(QString(), "camera", log);
        nav.setRoot(root, kRootFile);
        log.clear();
    }

    LoggingScreen *make(const QString &identifier)
    {
        return static_cast<LoggingScreen *>(nav.instantiate(identifier));
    }

    static void deleteLaterNow()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Log log;
    NavigationController nav;
    LoggingScreen *root = nullptr;
};

TEST_F(NavigationControllerTest, RootLoadsAppearsAndIsShownWithItsFile)
{
    Log rootLog;
    NavigationController fresh;
    InterfaceLog shown(fresh);
    fresh.setInterfaceAttached(true);
    auto *camera = new LoggingScreen(QString(), "camera", rootLog);
    fresh.setRoot(camera, kRootFile);

    // The root is shown without a transition: it has appeared at once, interface or not.
    EXPECT_EQ(rootLog, (Log{"camera:load", "camera:willAppear", "camera:didAppear"}));
    EXPECT_EQ(shown.lines, Log{"pushed root CameraScreen.qml at once"});
    EXPECT_EQ(fresh.interfaceFile(camera), kRootFile);
    EXPECT_EQ(fresh.identifiers(), QStringList{"root"});
    EXPECT_EQ(camera->navigationController(), &fresh);
}

// Each row: a transition, whether an interface is attached and animates, and the life-cycle
// steps before and after the interface reports the end of the transition.
struct LifeCycleCase {
    const char *name;
    std::function<void(NavigationControllerTest &)> act;
    bool interface;
    Log before;
    Log after;
};

class NavigationLifeCycleTest : public NavigationControllerTest,
                                public ::testing::WithParamInterface<LifeCycleCase> {};

TEST_P(NavigationLifeCycleTest, StepsComeInOrderAndTheLastWaitForTheInterface)
{
    const LifeCycleCase &c = GetParam();
    nav.setInterfaceAttached(c.interface);
    c.act(*this);
    EXPECT_EQ(log, c.before);
    EXPECT_EQ(nav.isTransitioning(), c.before != c.after);
    log.clear();
    nav.transitionFinished();
    Log rest = c.after;
    rest.erase(rest.begin(), rest.begin() + std::ptrdiff_t(c.before.size()));
    EXPECT_EQ(log, rest);
    EXPECT_FALSE(nav.isTransitioning());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NavigationLifeCycleTest,
    ::testing::Values(
        // An animated push shown by an interface: the "did" steps wait for its end.
        LifeCycleCase{"PushAnimated",
                      [](NavigationControllerTest &t) { t.nav.push(t.make("gallery"), true); },
                      true,
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear"},
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear"}},
        // Without an interface, a push ends at once.
        LifeCycleCase{"PushWithoutInterface",
                      [](NavigationControllerTest &t) { t.nav.push(t.make("gallery"), true); },
                      false,
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear"},
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear"}},
        // An unanimated push has no transition the interface could report: it ends at once.
        LifeCycleCase{"PushUnanimatedWithInterface",
                      [](NavigationControllerTest &t) { t.nav.push(t.make("gallery"), false); },
                      true,
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear"},
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear"}},
        // A pop mirrors the push; the screen below only appears again (it loaded long ago).
        LifeCycleCase{"PopAnimated",
                      [](NavigationControllerTest &t) {
                          t.nav.setInterfaceAttached(false);
                          t.nav.push(t.make("gallery"));
                          t.nav.setInterfaceAttached(true);
                          t.log.clear();
                          t.nav.pop(true);
                      },
                      true,
                      {"gallery:willDisappear", "camera:willAppear"},
                      {"gallery:willDisappear", "camera:willAppear", "gallery:didDisappear",
                       "camera:didAppear"}},
        LifeCycleCase{"PopWithoutInterface",
                      [](NavigationControllerTest &t) {
                          t.nav.push(t.make("gallery"));
                          t.log.clear();
                          t.nav.pop(true);
                      },
                      false,
                      {"gallery:willDisappear", "camera:willAppear", "gallery:didDisappear",
                       "camera:didAppear"},
                      {"gallery:willDisappear", "camera:willAppear", "gallery:didDisappear",
                       "camera:didAppear"}},
        // A screen put below the top loads and neither appears nor makes the top one move.
        LifeCycleCase{"InsertBelowTop",
                      [](NavigationControllerTest &t) {
                          t.nav.push(t.make("preview"));
                          t.nav.transitionFinished();
                          t.log.clear();
                          EXPECT_TRUE(t.nav.insertBelowTop(t.make("gallery")));
                      },
                      true,
                      {"gallery:load"},
                      {"gallery:load"}},
        // A push while the last one still runs ends that one first: each screen sees its
        // steps once and in order.
        LifeCycleCase{"PushDuringPush",
                      [](NavigationControllerTest &t) {
                          t.nav.push(t.make("gallery"));
                          t.nav.push(t.make("preview"));
                      },
                      true,
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear", "preview:load",
                       "gallery:willDisappear", "preview:willAppear"},
                      {"gallery:load", "camera:willDisappear", "gallery:willAppear",
                       "camera:didDisappear", "gallery:didAppear", "preview:load",
                       "gallery:willDisappear", "preview:willAppear", "gallery:didDisappear",
                       "preview:didAppear"}}),
    [](const ::testing::TestParamInfo<LifeCycleCase> &info) { return info.param.name; });

TEST_F(NavigationControllerTest, PopAtTheRootDoesNothing)
{
    nav.setInterfaceAttached(true);
    InterfaceLog shown(nav);

    nav.pop();

    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(shown.lines.empty());
    EXPECT_EQ(shown.changes, 0);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_FALSE(nav.isTransitioning());
    EXPECT_EQ(nav.topScreen(), root);
}

TEST_F(NavigationControllerTest, PoppedScreenIsDeletedOnceItsTransitionHasEnded)
{
    nav.setInterfaceAttached(true);
    QPointer<Screen> gallery = make("gallery");
    nav.push(gallery);
    nav.transitionFinished();
    InterfaceLog shown(nav);

    nav.pop(true);
    EXPECT_EQ(shown.lines, Log{"popped animated"});
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(gallery->navigationController(), nullptr);
    deleteLaterNow();
    EXPECT_FALSE(gallery.isNull()) << "the interface still shows it leaving";

    nav.transitionFinished();
    deleteLaterNow();
    EXPECT_TRUE(gallery.isNull());
    EXPECT_EQ(nav.topScreen(), root);
}

TEST_F(NavigationControllerTest, PushTellsTheInterfaceTheScreenItsFileAndTheAnimation)
{
    nav.setInterfaceAttached(true);
    InterfaceLog shown(nav);
    Screen *gallery = make("gallery");

    nav.push(gallery, true);

    EXPECT_EQ(shown.lines, Log{"pushed gallery GalleryScreen.qml animated"});
    EXPECT_EQ(shown.screens, std::vector<Screen *>{gallery});
    EXPECT_EQ(shown.changes, 1);
    EXPECT_EQ(nav.topScreen(), gallery);
    EXPECT_EQ(nav.screenAt(1), gallery);
    EXPECT_EQ(nav.screenAt(2), nullptr);
    EXPECT_EQ(gallery->navigationController(), &nav);
}

TEST_F(NavigationControllerTest, PushOfNullOrOfAScreenOnTheStackDoesNothing)
{
    InterfaceLog shown(nav);
    nav.push(nullptr);
    nav.push(root);
    EXPECT_TRUE(shown.lines.empty());
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_TRUE(log.empty());
}

// The preview puts a gallery below itself as it loads. It used to load before it was on the
// stack, so the gallery went below the camera screen and the root was no longer the root.
TEST_F(NavigationControllerTest, ScreenInsertingBelowItselfAsItLoadsLandsDirectlyBelowIt)
{
    nav.setInterfaceAttached(true);
    InterfaceLog shown(nav);
    auto *preview = make("preview");
    preview->onLoad = [this] { EXPECT_TRUE(nav.insertBelowTop(make("gallery"))); };

    nav.push(preview);

    EXPECT_EQ(nav.identifiers(), (QStringList{"root", "gallery", "preview"}));
    EXPECT_EQ(nav.screenAt(0), root);
    // The interface hears of the gallery first, at the place the preview is about to take.
    EXPECT_EQ(shown.lines, (Log{"inserted gallery GalleryScreen.qml 1",
                                "pushed preview PreviewScreen.qml animated"}));
    EXPECT_EQ(shown.screens.back(), preview);

    // Back from the preview lands on the gallery, then on the camera screen.
    nav.transitionFinished();
    nav.pop();
    nav.transitionFinished();
    EXPECT_EQ(nav.identifiers(), (QStringList{"root", "gallery"}));
    nav.pop();
    nav.transitionFinished();
    EXPECT_EQ(nav.identifiers(), QStringList{"root"});
}

TEST_F(NavigationControllerTest, NothingGoesBelowTheRoot)
{
    InterfaceLog shown(nav);
    Screen *gallery = make("gallery");

    EXPECT_FALSE(nav.insertBelowTop(gallery));
    EXPECT_FALSE(nav.insertBelowTop(nullptr));

    EXPECT_EQ(nav.identifiers(), QStringList{"root"});
    EXPECT_EQ(nav.interfaceFile(root), kRootFile);
    EXPECT_TRUE(shown.lines.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(NavigationControllerTest, UnregisteredIdentifierMakesNoScreen)
{
    EXPECT_EQ(nav.instantiate("EditVC"), nullptr);
    EXPECT_FALSE(nav.isRegistered("EditVC"));
    EXPECT_TRUE(nav.isRegistered("gallery"));
    Screen *gallery = make("gallery");
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->identifier(), "gallery");
    EXPECT_EQ(nav.interfaceFile(gallery), kGalleryFile);
    EXPECT_EQ(nav.interfaceFile(nullptr), QUrl());
}

TEST_F(NavigationControllerTest, InterfaceDetachingEndsTheRunningTransition)
{
    nav.setInterfaceAttached(true);
    nav.push(make("gallery"));
    ASSERT_TRUE(nav.isTransitioning());
    log.clear();

    nav.setInterfaceAttached(false);

    EXPECT_EQ(log, (Log{"camera:didDisappear", "gallery:didAppear"}));
    EXPECT_FALSE(nav.isTransitioning());
}

TEST_F(NavigationControllerTest, ReportOfAnEndWithoutATransitionIsIgnored)
{
    nav.setInterfaceAttached(true);
    nav.transitionFinished();
    EXPECT_TRUE(log.empty());
}

} // namespace
