#pragma once
// The bytes of a picture of lr51 plot: a PNG, or an SVG document.

#include <QByteArray>
#include <QSize>

#include "cli/plot/PlotData.h"
#include "cli/shared/PlotRequest.h"

namespace lr51::plot {

inline constexpr QSize kPictureSize{1280, 720};

QByteArray RenderPicture(const PlotData& data, cli::PictureFormat format,
                         QSize size = kPictureSize);

}  // namespace lr51::plot
