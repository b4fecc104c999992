#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "support/log_capture.h"

namespace {

class EveryFilter : public ::testing::TestWithParam<FilterKind> {};

std::string kindName(const ::testing::TestParamInfo<FilterKind> &info)
{
    return info.param.name;
}

} // namespace

// At its neutral setting a filter hands on the very picture it got: same bytes, same memory,
// so it did no work.
TEST_P(EveryFilter, NeutralPassesThePictureThroughUntouched)
{
    auto filter = GetParam().make();
    RecordingConsumer sink;
    filter->addTarget(&sink);
    const cv::Mat picture = noisePicture({37, 23});
    EXPECT_TRUE(filter->isNeutral());
    filter->newFrame(picture, 1.5);
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.addresses[0], picture.data);
    EXPECT_EQ(largestDifference(sink.frames[0], picture), 0);
    EXPECT_EQ(sink.times[0], 1.5);

    // process() at neutral is a copy, bit for bit.
    const cv::Mat copy = processed(*filter, picture);
    EXPECT_NE(copy.data, picture.data);
    EXPECT_EQ(largestDifference(copy, picture), 0);
}

// Away from neutral the filter changes the picture and hands on its own result.
TEST_P(EveryFilter, ActiveFilterHandsOnItsResult)
{
    auto filter = GetParam().make();
    GetParam().activate(*filter);
    EXPECT_FALSE(filter->isNeutral());
    RecordingConsumer sink;
    filter->addTarget(&sink);
    const cv::Mat picture = noisePicture({37, 23});
    filter->newFrame(picture, 0.0);
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(largestDifference(sink.frames[0], processed(*filter, picture)), 0);
    EXPECT_NE(largestDifference(sink.frames[0], picture), 0);
}

// What the group's fusion rests on: any rectangle of the output, computed from just the part
// of the input that inputRegion() names, equals that rectangle of the whole output.
TEST_P(EveryFilter, AnyOutputRegionMatchesTheWholeOutput)
{
    auto filter = GetParam().make();
    GetParam().activate(*filter);
    const cv::Mat picture = noisePicture({61, 47}, 3);
    const cv::Mat whole = processed(*filter, picture);
    filter->freezeParameters();
    const cv::Size outSize = filter->outputSize(picture.size());
    ASSERT_EQ(outSize, whole.size());
    const cv::Rect regions[] = {
        {0, 0, outSize.width, outSize.height},          // everything
        {0, 0, 5, 4},                                   // top-left corner
        {outSize.width - 6, outSize.height - 3, 6, 3},  // bottom-right corner
        {outSize.width / 3, outSize.height / 4, 9, 11}, // inside
        {1, outSize.height / 2, outSize.width - 2, 1},  // one row
    };
    for (const cv::Rect &region : regions) {
        const cv::Rect needed = filter->inputRegion(region, picture.size());
        ASSERT_EQ(needed & cv::Rect({}, picture.size()), needed) << region;
        ASSERT_FALSE(needed.empty()) << region;
        cv::Mat part;
        filter->processRegion(picture(needed), needed, picture.size(), region, part);
        EXPECT_EQ(largestDifference(part, whole(region)), 0) << region;
    }
}

// A parameter set while a picture is being processed reaches the next picture, not this one.
TEST_P(EveryFilter, PicturesUseTheParametersFrozenForThem)
{
    auto filter = GetParam().make();
    filter->freezeParameters();
    GetParam().activate(*filter);
    EXPECT_TRUE(filter->isFrozenNeutral());
    EXPECT_FALSE(filter->isNeutral());
    filter->freezeParameters();
    EXPECT_FALSE(filter->isFrozenNeutral());
}

// A picture the filter cannot take is dropped with a line in the log, not thrown at the camera
// (a crop, which only takes a view, hands on any picture).
TEST(FusableFilter, WrongPictureTypeIsDroppedAndLogged)
{
    for (const FilterKind &kind : allFilterKinds()) {
        if (kind.name == "crop" || kind.name == "squareCrop")
            continue;
        auto filter = kind.make();
        kind.activate(*filter);
        RecordingConsumer sink;
        filter->addTarget(&sink);
        LogCapture log;
        filter->newFrame(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(9)), 0.0);
        EXPECT_EQ(sink.count(), 0u) << kind.name;
        ASSERT_EQ(log.lines().size(), 1u) << kind.name;
        EXPECT_EQ(log.lines()[0].rfind("cannot filter picture:", 0), 0u) << log.lines()[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, EveryFilter, ::testing::ValuesIn(allFilterKinds()), kindName);
