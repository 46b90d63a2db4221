#pragma once
// Pictures compared pixel for pixel, with how many pixels differ and where the first one is.

#include <gtest/gtest.h>

#include <QImage>

namespace lr51 {

::testing::AssertionResult SamePixels(const QImage& expected, const QImage& actual);

}  // namespace lr51
