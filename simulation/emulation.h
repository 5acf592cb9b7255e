#pragma once
// EmulateCutting: the emulation of one operation's tool path on a height raster of its
// pocket. A measure run only walks the path (length, time, step count); a full run also
// removes material, computes the cutting force at every raster step, writes the force
// samples, draws the emulation picture and, under overload protection, lowers the feed of
// overloaded moves in the motion stream. 1 done, 0 stopped, -1 failed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/engine_observer.h"
#include "model/machine_limits.h"
#include "simulation/emulation_picture.h"
#include "simulation/overload.h"

namespace avi {
class Dib;
}

namespace wb {

struct TOperationData;
class HeightRaster;

// Everything the emulation reads, gathered once before the run.
struct EmulationInput {
  // The pocket: its contour series as segments and the fields the emulation uses.
  std::vector<ContourSegment> Contour;  // mm
  double FloorRadius = 0;
  double Depth = 0;
  double ToolD = 0;
  std::int32_t ToolZ = 0;
  double CutSpeed = 0;  // m/min
  double Rapid = 0;     // mm/min
  std::int32_t MaterialIndex = 0;

  // The window.
  double Epsilon = 0;          // mm
  std::int32_t ArraySize = 1;  // EmulationArraySizeSpin: 2^20 cells each (1..128)
  double ForceLimit = 0;       // A, kgf: the admissible force of the pocket
  double ToolLimitLine = 0;    // values of the two limit lines of the force chart
  double SpindelLimitLine = 0;
  bool ForceSeriesShown = false;  // the averaged forces go to the chart
  bool ToolLimitShown = false;
  bool SpindelLimitShown = false;

  // The picture of a full run; none when Picture is null.
  avi::Dib* Picture = nullptr;  // EmulationImage's bitmap, resized by the run
  std::int32_t PictureWidth = 0;
  std::int32_t PictureHeight = 0;
  std::int32_t LineHeight = 0;  // the band for the message lines: text height + 3
  // EmulationImage shown: the tool marker follows the tool, and the window takes the picture
  // as it pumps.
  bool PictureVisible = false;
  bool WideContour = false;  // ChartFitCheck: the contour 3 pixels wide
  bool RecordClip = false;   // AnimationCheck

  // Scan the tool's whole square at every step, cell by cell, paint the footprints in turn
  // and write each force sample at its step: the literal reference the fast path is
  // checked against (tests and benchmarks only).
  bool ReferenceScan = false;
  // Walk arcs with every neighbour's angle by atan2: the literal reference of the arc walk.
  bool ReferenceArcWalk = false;
  // Raster steps a run may take in all before it fails (bounds the time and the memory of
  // the force samples and overload rows).
  std::int64_t MaxPathSteps = std::int64_t{1} << 24;
};

// Largest picture side, in pixels.
inline constexpr std::int32_t kMaxPictureSide = 16384;

// The overload state shown by the tool marker.
enum class ToolMarkerState { Clear, Overloaded, SeverelyOverloaded };

struct ToolMarker {
  bool Visible = false;
  std::int32_t Left = 0, Top = 0, Size = 0;
  ToolMarkerState State = ToolMarkerState::Clear;
};

// How the emulation reports: the message pump and stop, progress (percent of 100), the
// error boxes, the force chart, the picture drawing that needs a canvas (contour, texts,
// marks, the tool marker) and the clip. Measure runs use only Now and Pump; the pump runs
// at most every 50 ms of Now, which is read at every step while steps are slow and every
// few steps while they come quicker.
class EmulationObserver : public EngineObserver {
 public:
  virtual void Beep() {}

  // ForceSeries: one averaged force; ShowLimitLine: a limit line passed for the first time
  // (ForceLimitKind::Tool or ForceLimitKind::Spindel).
  virtual void ForcePoint(double /*time*/, double /*force*/) {}
  virtual void ShowLimitLine(ForceLimitKind /*which*/) {}

  // The picture, black, sized and laid out: draw the pocket contour in white.
  virtual void DrawContour(avi::Dib& /*picture*/, const PictureLayout& /*layout*/,
                           std::span<const ContourSegment> /*contour*/, int /*penWidth*/) {}
  // A warning across the picture: red text on yellow, centred, its top at y.
  virtual void DrawWarning(avi::Dib& /*picture*/, std::string_view /*text*/, int /*y*/) {}
  // The red discs of the overload marks, each filling (x, y) to (x + size − 1, y + size − 1).
  virtual void PaintOverloadMarks(avi::Dib& /*picture*/, std::span<const PicturePoint> /*marks*/,
                                  int /*size*/) {}
  virtual void ShowToolMarker(const ToolMarker& /*marker*/) {}
  virtual void HideToolMarker() {}

  // The clip: open (false when cancelled or failed: no recording), one frame of the
  // picture's box with the tool marker (false when it could not be written: the clip
  // ends), close.
  virtual bool OpenClip(const avi::Dib& /*picture*/, const PictureLayout& /*layout*/) {
    return false;
  }
  virtual bool WriteClipFrame(const avi::Dib& /*picture*/, const PictureLayout& /*layout*/,
                              const ToolMarker& /*marker*/) {
    return false;
  }
  virtual void CloseClip() {}

  // The raster as a full run leaves it, just before it is released: for checks of the
  // emulation itself.
  virtual void RasterDone(const HeightRaster& /*raster*/) {}
};

// What a run found beside the operation's fields: the totals, the raster and its
// constants (for the developer harness and the logs), the message of a failure.
struct EmulationReport : EngineResult {
  double PathLength = 0;   // mm, the tool path's length, rapids included
  double Time = 0;         // s, the path's machining time at its feeds
  std::int64_t Steps = 0;  // raster steps: one-cell moves of the tool along the path

  double K = 0;                 // raster cells per mm
  double NX = 0;                // cells, raster columns (X)
  double NY = 0;                // cells, raster rows (Y)
  double OffX = 0;              // cells, raster column of x = 0 mm: column = x K + OffX
  double OffY = 0;              // cells, raster row of y = 0 mm
  double ZScale = 0;            // height levels per mm
  std::int64_t ToolCells = 0;   // cells, nD: the tool's diameter on the raster
  std::int64_t Crescent = 0;    // cells, C: newly covered by a one-cell diagonal move of the tool
  std::int64_t HalfWindow = 0;  // steps, w: half-width of the force-averaging window
  double ToothPeriod = 0;       // s, Tz: time between two teeth entering the cut
  double Exponent = 1;       // e = 1 / (1 − mc), no unit; mc: the material's force-law exponent
  std::int64_t Samples = 0;  // force samples written (TForceSample records)
  double MaxForce = -1e100;  // kgf, the largest averaged force of any sample
  std::int64_t RefusedMoves = 0;  // moves with coordinates not finite or far off the raster
  std::int64_t FastSteps = 0;     // raster steps that scanned only the crescent
};

// A measuring run only times the path (duration, length, steps); a full run also records the
// force samples, draws the picture and may lower feeds.
enum class RunKind { Measure, Full };

// Runs the emulation. Reads Status, Duration and the motion stream of the operation and
// writes Status (bits 0x40, 0x80, 0x100), Duration, the force-sample stream and the motion
// stream (rewritten under overload protection). Overload protection is on in a full run
// with overload rows and a positive admissible force.
EmulationReport EmulateCutting(TOperationData& operation, const EmulationInput& input, RunKind run,
                               std::span<TForceDataItem> overloadRows, EmulationObserver& observer);

// The error texts of the emulation.
namespace emulation_text {
// Failed checks; "%f" stands for the offending value.
inline constexpr std::string_view kBadEpsilon =
    "Ошибка!\nПроцедура эмуляции процесса резания закончился неудачей. Погрешность аппроксимации "
    "имеет недопустимое (нулевое или отрицательное) значение. %f мм";
inline constexpr std::string_view kBadSpanX =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Размер кармана по "
    "координате X имеет недопустимое (нулевое или отрицательное) значение %f мм.";
inline constexpr std::string_view kBadSpanY =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Размер кармана по "
    "координате Y имеет недопустимое (нулевое или отрицательное) значение %f мм.";
inline constexpr std::string_view kBadDepth =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Глубина кармана имеет "
    "недопустимое (нулевое или отрицательное) значение %f мм.";
inline constexpr std::string_view kBadToolD =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Диаметр инструмента имеет "
    "недопустимое (нулевое или отрицательное) значение %f мм.";
inline constexpr std::string_view kBadRapid =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Значение скорости бытрого "
    "хода имеет недопустимое (нулевое или отрицательное) значение %f мм/мин.";
inline constexpr std::string_view kScaleTooSmall =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Выбран слишком малый "
    "размер массива эмуляции.";
inline constexpr std::string_view kNoMemory =
    "Ошибка!\nНевозможно распределить память для эмуляции обработки";
inline constexpr std::string_view kStartsInsideBody =
    "Ошибка! Траектория инструмента начинается внутри тела.";
inline constexpr std::string_view kLeftRaster =
    "Ошибка! Позиция инструмента выходит за границы массива эмуляции.";
// Format with the name of the value and the value.
inline constexpr std::string_view kBadValue =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Значение \"%s\" вне "
    "допустимого диапазона: %s.";
inline constexpr std::string_view kNotFinite =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Время, длина пути или сила "
    "резания не получили конечных значений.";
// Format with the largest step count.
inline constexpr std::string_view kPathTooLong =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Траектория инструмента "
    "требует больше %d шагов эмуляции.";
// Format with the width and the height asked for.
inline constexpr std::string_view kPictureTooLarge =
    "Ошибка!\nПроцедура эмуляции процесса резания закончилась неудачей. Слишком большой размер "
    "изображения эмуляции: %d X %d точек.";
inline constexpr std::string_view kArcLoop =
    "Ошибка!\nПроцедура эмуляции процесса резания производится некорректно. Произошло "
    "зацикливание при растеризации дуги траектории инструмента.";
inline constexpr std::string_view kClipFrameFailed =
    "*** Ошибка: Не удалось добавить кадр к анимации.";
// The title of the save dialog that opens a clip of the emulation.
inline constexpr std::string_view kClipDialogTitle =
    "Сохранение анимационного клипа эмуляции процесса резания";
}  // namespace emulation_text

}  // namespace wb
