/*
 * Counts an ImageView's signals with connected lambdas to tell which setter calls are changes.
 * Each image set signals, even one that looks the same, while mode, clipping and the hidden flag
 * signal only when their value differs. The view's size is that of the picture as seen, so a
 * quarter turn swaps its sides.
 */
#include "platform/image_view.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

TEST(ImageView, ImageSizeIsAsSeenAndEveryImageIsAChange)
{
    ImageView view;
    int changes = 0;
    QObject::connect(&view, &ImageView::imageChanged, [&] { ++changes; });
    EXPECT_TRUE(view.imageSize().isEmpty());
    // OpenCV takes rows before columns: 30 rows of 40 pixels make the 40 x 30 size expected below.
    const cv::Mat pixels(30, 40, CV_8UC3, cv::Scalar::all(0));
    view.setImage(Image(pixels));
    EXPECT_EQ(view.imageSize(), QSize(40, 30));
    view.setImage(Image(pixels, Image::Orientation::Right)); // shown turned a quarter
    EXPECT_EQ(view.imageSize(), QSize(30, 40));
    view.setImage(Image(pixels, Image::Orientation::Right)); // a new frame of the same look
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(view.imageSerial(), 3u);
}

TEST(ImageView, SettersTellOnlyOfARealChange)
{
    ImageView view;
    int modes = 0, clips = 0, hides = 0;
    QObject::connect(&view, &ImageView::contentModeChanged, [&] { ++modes; });
    QObject::connect(&view, &ImageView::clipsToBoundsChanged, [&] { ++clips; });
    QObject::connect(&view, &ImageView::hiddenChanged, [&] { ++hides; });
    // The second pass sets the same values again, so a setter that signalled without comparing
    // would count 2.
    for (int twice = 0; twice < 2; ++twice) {
        view.setContentMode(ImageView::ContentMode::AspectFill);
        view.setClipsToBounds(true);
        view.setHidden(true);
    }
    EXPECT_EQ(modes, 1);
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(view.isHidden());
    EXPECT_EQ(view.property("hidden").toBool(), true) << "readable as a property, as QML reads it";
    EXPECT_TRUE(view.property("imageSize").toSize().isEmpty());
}
