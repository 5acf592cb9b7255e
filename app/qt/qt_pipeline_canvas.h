#pragma once
// The window's painter for the pipeline: QPainter on the pictures' own memory and the chart
// renderer.

#include <QFont>
#include <memory>

#include "app/pipeline/pipeline_canvas.h"

namespace wb {

// `font`: that of the geometry chart's title, for the picture's warnings.
std::unique_ptr<PipelineCanvas> MakeQtPipelineCanvas(const QFont& font);

}  // namespace wb
