#pragma once
// The one clip writer of the workbench: the pipeline's tool-path clip, the emulation, the
// spectrum and the network stages record what they show through it. Opening asks for the
// file, composes the first frame from the clip's pictures and writes the stream format;
// each frame takes the pictures anew and appends one key frame; closing finishes the file.
// A clip never fails the computation that records it: its failures only end the clip.
//
// How the window wires its engines here (see ClipSubject):
// - tool path (pipeline): ChartClipPicture of GeometryChart, ToolPathFrameLayoutOf;
// - emulation (EmulationObserver): DibClipPicture of the picture and ChartClipPicture of
//   ForceChart, EmulationFrameLayoutOf, the tool marker drawn by Decorate; its
//   WriteClipFrame returns AppendClipFrame(...) != ClipFrameResult::Failed, since the
//   engine itself beeps, logs and closes on a failed frame;
// - spectrum (DeflectionObserver): opened before CalcToolDeflection, WriteClipFrame on
//   Redraw and LoopEnded, CloseAviClip after LoopEnded;
// - network stages (NeuralObserver): ClipKindOfTitle of the title OpenClip receives,
//   ChartClipPicture of SynapChart, NetworkFrameLayoutOf; ClipFrame → WriteClipFrame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/clips/clip_layout.h"
#include "platform/avi/avi_writer.h"
#include "platform/avi/dib.h"

namespace vcl {
class FileDialogPort;
class MessageBoxPort;
class PumpPort;
}  // namespace vcl

namespace wb {

class SharedServices;
class EventLog;

enum class ClipKind {
  ToolPath,
  Emulation,
  Frequency,
  NetworkRelax,
  NetworkRefine,
  Extremum,
  Spiral
};

// The title of the clip's save dialog.
std::string_view ClipDialogTitle(ClipKind kind);
// The clip a save-dialog title belongs to.
std::optional<ClipKind> ClipKindOfTitle(std::string_view title);

namespace clip_texts {
inline constexpr std::string_view kFilter = "Файлы анимации|*.avi|Все файлы|*.*";
inline constexpr std::string_view kDefaultExt = "avi";
inline constexpr std::string_view kCannotReplace =
    "Ошибка!\nНе удалось перезаписать существующий файл анимации «";
inline constexpr std::string_view kCannotCreate = "Ошибка!\nНе удалось создать файл анимации «";
inline constexpr std::string_view kFileNameEnd = "».";
inline constexpr std::string_view kNoStream = "Ошибка!\nНе удалось создать поток анимации.";
inline constexpr std::string_view kNoFormat = "Ошибка!\nНе удалось задать формат потока анимации.";
inline constexpr std::string_view kFrameFailed = "*** Ошибка: Не удалось добавить кадр к анимации.";
// Ours: a plain AVI file stays below 1 GiB, so the clip ends there.
inline constexpr std::string_view kSizeLimit =
    "*** Запись анимации завершена: файл анимации достиг предельного размера 1 Гбайт.";
}  // namespace clip_texts

// What the window lends the clip writer: the save dialog, the error boxes, the repaint,
// BeepUnlessSilent and the event log.
struct ClipHost {
  vcl::FileDialogPort& Files;
  vcl::MessageBoxPort& Boxes;
  vcl::PumpPort& Pump;
  SharedServices& Services;
  EventLog& Log;
};

// One picture of a clip, taken anew for every frame.
class ClipPicture {
 public:
  virtual ~ClipPicture() = default;
  // The picture as it is now; null when there is none (its parts keep what they showed).
  virtual const avi::Dib* Take() = 0;
  // The frame has been composed: what Take made may go.
  virtual void Release() {}
};

// A picture that already is a bitmap, borrowed (the emulation picture).
class DibClipPicture : public ClipPicture {
 public:
  explicit DibClipPicture(const avi::Dib& dib) : dib_(dib) {}
  const avi::Dib* Take() override { return &dib_; }

 private:
  const avi::Dib& dib_;
};

// What a clip shows. The pictures are borrowed and must outlive the clip.
struct ClipSubject {
  FrameLayout Layout;                  // fixed at opening
  std::vector<ClipPicture*> Pictures;  // by FramePart::Picture
  // Drawn over every composed frame (32 bits, rows top-down), such as the tool marker.
  std::function<void(avi::Dib& canvas)> Decorate;
};

// One clip, kept by its owner for the length of the computation.
struct ClipState {
  bool Enabled = false;  // frames are being written
  std::string FileName;
  std::unique_ptr<avi::AviWriter> Writer;
  std::vector<std::uint8_t> Header;  // information header and palette
  std::vector<std::uint8_t> Image;   // one frame's rows
  avi::Dib Canvas;                   // the frame composed at full colour, rows top-down
  avi::Dib Frame;                    // the frame in the chosen pixel format
  ClipSubject Subject;
  std::int32_t FrameNumber = 0;  // the next frame's index
  // Who hears of a clip that could not be finished when it is closed.
  std::unique_ptr<ClipHost> Host;
};

// Shows the save dialog and opens the clip. Enabled is false when the user cancels or
// anything fails (the failure has been reported with a beep and an error box). The first
// frame is composed but not written. The clip is written beside the chosen file, which stays
// as it is until the clip is closed whole: a name that is there and cannot be replaced (not
// a regular file, read-only) gets the overwrite error at once.
ClipState OpenAviClip(ClipKind kind, avi::PixelFormat format, ClipSubject subject,
                      const ClipHost& host,
                      std::int64_t sizeLimit = avi::AviWriter::kDefaultSizeLimit);

enum class ClipFrameResult {
  Written,
  NotOpen,  // no clip: nothing done
  Skipped,  // the frame outgrew the buffers: left out without a message
  Full,     // the file reached its size limit: the clip is closed with one log line
  Failed,   // the frame could not be made or the file refused it: nothing reported yet,
            // the clip still open
};

// Pumps, takes the pictures anew and appends one frame, reporting nothing about a failed
// frame: for owners that report it themselves.
ClipFrameResult AppendClipFrame(ClipState& clip, const ClipHost& host);

// The same, and a failed frame ends the clip after one beep and one log line; the
// computation goes on. True when the frame was written.
bool WriteClipFrame(ClipState& clip, const ClipHost& host);

// Finishes the file, puts it in place of the chosen one and releases everything; safe on a
// clip that never opened and when called again. The frames written so far stay, unless the
// file refused one (already reported): then the chosen file stays as it was. A clip whose
// end cannot be written gets the beep and the box of a file that could not be created, and
// the chosen file stays as it was.
void CloseAviClip(ClipState& clip);

// The composition steps, for the writer and its tests: one part copied from a picture into
// the canvas, cut to both; the canvas converted into the frame's pixel format.
void CopyFramePart(const avi::Dib& picture, const FramePart& part, avi::Dib& canvas);
void ConvertCanvas(const avi::Dib& canvas, avi::Dib& frame);
// A frame bitmap of the chosen format; palette formats get the colours frames are drawn in.
avi::Dib NewFrameBitmap(std::int32_t width, std::int32_t height, avi::PixelFormat format);

}  // namespace wb
