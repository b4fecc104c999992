/*
 * Starts two virtual cameras and runs nocterra-cli against them as a separate process, first to
 * list them, then to film. The test body is entered twice: the outer run only hands over to a
 * child, and the child does the checks. Both camera objects live to the end of the test, so they
 * outlast each CLI run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "support/pipewire_session.h"
#include "support/rerun_in_child.h"
#include "tools/cli_fixture.h"

namespace {

using namespace std::chrono_literals;

// Two cameras as a phone's PipeWire serves them: `cameras` lists both by the names --camera
// takes, the back one first, and the engines (the low-light stack too) film either by that name,
// keeping its whole picture.
TEST_F(CliTest, CamerasThatPipeWireServesAreListedAndFilmedByTheirNames)
{
    if (!isRerunChild())
        return rerunThisTestInPipeWireSession(120s);

    // The front camera starts first, yet the listing must put the back one first, so start order
    // alone cannot pass.
    VirtualCamera::Setup selfie;
    selfie.name = "selfie";
    selfie.description = "Front Camera";
    selfie.size = {640, 480};
    selfie.properties = {{"api.libcamera.location", "front"}};
    VirtualCamera front(selfie);
    ASSERT_TRUE(front.isRunning()) << front.failure();
    // No size is set here, so the 1280 x 720 expected below rests on Setup's default.
    VirtualCamera::Setup main;
    main.name = "main";
    main.description = "Back Camera";
    main.format = "NV12";
    main.properties = {{"api.libcamera.location", "back"}};
    VirtualCamera back(main);
    ASSERT_TRUE(back.isRunning()) << back.failure();

    const CliRun listed = runCli({"cameras"});
    ASSERT_TRUE(listed.finished);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "main\tBack Camera (back)\nselfie\tFront Camera (front)\n")
        << listed.err;

    struct Row {
        const char *command;
        const char *camera;
        cv::Size kept;
    };
    for (const Row &row : {Row{"longexp", "main", {1280, 720}},
                           Row{"nightvision", "selfie", {640, 480}},
                           Row{"stack", "selfie", {640, 480}}}) {
        SCOPED_TRACE(row.command);
        const std::string photo = home.scratch() + "/" + row.command + ".jpeg";
        const CliRun run = runCli({row.command, "--camera", row.camera, "--seconds", "1", "-o",
                                   QString::fromStdString(photo)});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // imread gives an empty Mat for a missing or unreadable file, so that fails here too, as
        // size 0 x 0.
        EXPECT_EQ(cv::imread(photo).size(), row.kept);
    }

    const CliRun missing = runCli({"longexp", "--camera", "nowhere", "--seconds", "1", "-o",
                                   QString::fromStdString(home.scratch() + "/none.jpeg")},
                                  60s);
    // Checked first so that a hang killed after 60 s does not count as a refusal.
    ASSERT_TRUE(missing.finished);
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
}

} // namespace
