// lr51 plot's pictures, painted offscreen: the readings where they are, the gap shaded
// where none arrived, the histogram's bars over their values; the SVG the same picture as
// the PNG; and a picture never written over an existing file.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "cli/plot/AxisTicks.h"
#include "cli/plot/DrawPlot.h"
#include "cli/plot/PlotPicture.h"
#include "cli/plot/PlotSource.h"
#include "cli/plot/RenderPicture.h"
#include "cli/plot/tests/PlotFiles.h"

namespace lr51::plot {
namespace {

bool Orange(QRgb p) { return qRed(p) > qGreen(p) + 15 && qGreen(p) > qBlue(p) + 15; }
bool Blue(QRgb p) { return qBlue(p) > qRed(p) + 60; }

// How many pixels of the column at `x`, inside the plot area, are as asked.
int Column(const QImage& image, int x, bool (*is)(QRgb)) {
  const QRectF area = PlotPicture::PlotArea(image.size());
  int n = 0;
  for (int y = static_cast<int>(area.top()) + 2; y < static_cast<int>(area.bottom()) - 2; ++y) {
    if (is(image.pixel(x, y))) ++n;
  }
  return n;
}

PlotData Data(const std::string& path, bool histogram = false) {
  std::string error;
  auto data = ReadPlotSource({path, histogram}, error);
  EXPECT_TRUE(data) << error;
  return data.value_or(PlotData{});
}

struct LogPicture : ::testing::Test {
  PlotFolder folder;
  std::string path = folder / "run.csv";
  PlotData data;
  QImage png;
  void SetUp() override {
    // 3 s, away from 1 s to 2 s: the time axis runs from 0 to 3 s.
    Write(path, Lr51Log(
                    2000, 1000, [](int i) { return 3000 + i % 50; }, 1.0, 2.0));
    data = Data(path);
    ASSERT_TRUE(png.loadFromData(RenderPicture(data, cli::PictureFormat::kPng), "PNG"));
  }
  int X(double seconds) const {
    const QRectF area = PlotPicture::PlotArea(png.size());
    return static_cast<int>(area.left() + seconds / 3.0 * area.width());
  }
};

TEST_F(LogPicture, ReadingsWhereTheyArrivedAndTheGapShadedWhereNoneDid) {
  EXPECT_EQ(png.size(), QSize(1280, 720));
  for (const double t : {0.25, 0.5, 0.9, 2.1, 2.5, 2.9}) {
    EXPECT_GT(Column(png, X(t), Blue), 50) << "no readings drawn at " << t << " s";
    EXPECT_EQ(Column(png, X(t), Orange), 0) << "shaded at " << t << " s";
  }
  for (const double t : {1.1, 1.5, 1.9}) {
    EXPECT_EQ(Column(png, X(t), Blue), 0) << "a line drawn through the gap at " << t << " s";
    EXPECT_GT(Column(png, X(t), Orange), 400) << "the gap not shaded at " << t << " s";
  }
}

// The same picture in SVG: its text as text, and drawn by an SVG renderer as the PNG is.
TEST_F(LogPicture, TheSvgIsTheSamePicture) {
  const QByteArray svg = RenderPicture(data, cli::PictureFormat::kSvg);
  EXPECT_TRUE(svg.contains("<title>run.csv</title>"));
  for (const char* text : {">run.csv<", ">3020<", ">time since the first reading (s)<",
                           ">reading (counts)<", ">gap 1.0 s<"}) {
    EXPECT_TRUE(svg.contains(text)) << text;
  }
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  QImage drawn(png.size(), QImage::Format_ARGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    renderer.render(&painter);
  }
  int differing = 0;
  for (int y = 0; y < png.height(); ++y) {
    for (int x = 0; x < png.width(); ++x) {
      const QRgb a = png.pixel(x, y), b = drawn.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b)) >
          120) {
        ++differing;
      }
    }
  }
  EXPECT_LT(differing, png.width() * png.height() / 50) << "pixels unlike the PNG's";
}

TEST(HistogramPicture, ABarOverEachValueAndNoneBetween) {
  PlotFolder folder;
  const std::string header = "\"Value\",\"Count\",\"Timestamp\",\"%\"\r\n";
  // Values 10, 12 and 19 over an axis from 9.5 to 19.5 (bins of one value).
  Write(folder / "h.csv", Wide(header + "\"10\",\"5\",\"05.03.2024 07:08:09 012\",\"50.000\"\r\n"
                                        "\"12\",\"10\",\"05.03.2024 07:08:09 012\",\"40.000\"\r\n"
                                        "\"19\",\"1\",\"05.03.2024 07:08:09 012\",\"10.000\"\r\n"));
  const PlotData data = Data(folder / "h.csv");
  QImage png;
  ASSERT_TRUE(png.loadFromData(RenderPicture(data, cli::PictureFormat::kPng), "PNG"));
  const QRectF area = PlotPicture::PlotArea(png.size());
  // The axis takes in half a value on either side: 9 to 20.
  const Axis axis = LinearAxis(9.5, 19.5, 11);
  ASSERT_EQ(axis.low, 9);
  ASSERT_EQ(axis.high, 20);
  const auto x = [&](double v) {
    return static_cast<int>(area.left() + (v - axis.low) / (axis.high - axis.low) * area.width());
  };
  const int tallest = Column(png, x(12), Blue);
  EXPECT_GT(tallest, 500);
  EXPECT_NEAR(Column(png, x(10), Blue), tallest / 2, 10);  // 5 of 10
  EXPECT_GT(Column(png, x(19), Blue), 20);
  for (const double between : {11.0, 15.0, 18.0}) {
    EXPECT_EQ(Column(png, x(between), Blue), 0) << between;
  }
}

TEST(DrawPlot, WritesThePictureButNeverOverAFile) {
  PlotFolder folder;
  Write(folder / "run.csv", Lr51Log(100, 1000, [](int) { return 20; }));
  const std::string picture = folder / "run.png";
  EXPECT_EQ(DrawPlot({folder / "run.csv", picture, cli::PictureFormat::kPng, false}), "");
  std::ifstream in(picture, std::ios::binary);
  std::string magic(8, '\0');
  in.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
  Write(folder / "taken.svg", "keep");
  EXPECT_EQ(DrawPlot({folder / "run.csv", folder / "taken.svg", cli::PictureFormat::kSvg, false}),
            "cannot create " + (folder / "taken.svg") + ": File exists");
  std::ifstream taken(folder / "taken.svg");
  std::string kept;
  taken >> kept;
  EXPECT_EQ(kept, "keep");
  // A file it cannot read leaves no picture.
  EXPECT_EQ(
      DrawPlot({folder / "missing.csv", folder / "none.png", cli::PictureFormat::kPng, false}),
      "cannot open " + (folder / "missing.csv") + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder / "none.png"));
}

// Qt's raster engine hands the spans of a larger fill to its thread pool and waits for
// them unless it paints on a thread of that pool: lr51 plot of a million readings spent
// three quarters of its time in those hand-offs. Painted on the pool, the picture is
// drawn with no thread waiting on another but the one that waits for the picture.
TEST(DrawPlot, PaintsWithoutHandingSpansToOtherThreads) {
  PlotFolder folder;
  Write(folder / "run.csv", Lr51Log(20000, 1000, [](int i) { return 3000 + (i * 7919) % 400; }));
  const PlotData data = Data(folder / "run.csv");
  RenderPicture(data, cli::PictureFormat::kPng);  // the fonts loaded, the pool's thread made
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const QByteArray png = RenderPicture(data, cli::PictureFormat::kPng);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_FALSE(png.isEmpty());
  // Handing the spans over, the threads waited for each other 50 000 to 120 000 times.
  EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 40) << "waits for another thread";
}

}  // namespace
}  // namespace lr51::plot
