// The hand-over of the worker's numbers to the window thread.
#include <gtest/gtest.h>

#include "Monitor/PublishedStatistics.h"

namespace lr51 {
namespace {

TEST(PublishedStatisticsTest, WindowIsToldOnceAndTakesTheLatestNumbers) {
  PublishedStatistics published;
  EXPECT_FALSE(published.Take().has_value());  // nothing published yet

  EXPECT_TRUE(published.Post({100, 50, 150}));
  // The window has not taken the first one: the newer replaces it without a second call.
  EXPECT_FALSE(published.Post({120, 40, 160}));
  EXPECT_EQ(published.Take(), (Statistics{120, 40, 160}));
  EXPECT_FALSE(published.Take().has_value());

  // Taken: the next publication tells the window again.
  EXPECT_TRUE(published.Post({130, 40, 160}));
  EXPECT_EQ(published.Take(), (Statistics{130, 40, 160}));
}

}  // namespace
}  // namespace lr51
