/*
 * Records an animation clip by composing each frame from borrowed pictures onto a 32-bit top-down
 * canvas, converting that canvas into a frame bitmap of the chosen pixel format, and handing the
 * captured rows to an AviWriter. OpenAviClip asks for the file and creates the writer. It then
 * builds the canvas, the frame and the capture buffers from the first composed frame, and starts
 * the stream. AppendClipFrame and WriteClipFrame recompose and append one frame per call, and
 * CloseAviClip finishes the writer and clears the clip's buffers. Each failure path goes through
 * CloseAviClip, which leaves Enabled false, so any later frame call returns NotOpen.
 */
#include "app/clips/avi_clip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>

#include "app/services/event_log.h"
#include "app/services/shared_services.h"
#include "platform/avi/dib_capture.h"
#include "platform/avi/quick_pixels.h"
#include "platform/fs/file_texts.h"
#include "platform/vcl/ports.h"

namespace wb {
namespace {

// Both lookups search the same table, so every title must be unique for ClipKindOfTitle to map a
// title back to the kind that produced it.
struct KindTitle {
  ClipKind Kind;
  std::string_view Title;
};

constexpr std::array<KindTitle, 7> kTitles{{
    {ClipKind::ToolPath, "Сохранение анимационного клипа демонстрации траектории"},
    {ClipKind::Emulation, "Сохранение анимационного клипа эмуляции процесса резания"},
    {ClipKind::Frequency, "Сохранение анимационного клипа процесса частотного анализа"},
    {ClipKind::NetworkRelax, "Сохранение анимационного клипа процедуры нейроанализа кармана"},
    {ClipKind::NetworkRefine, "Сохранение анимационного клипа процедуры уточненного нейроанализа"},
    {ClipKind::Extremum, "Сохранение анимационного клипа процедуры построения линии экстремума"},
    {ClipKind::Spiral, "Сохранение анимационного клипа процедуры построения нейроспирали"},
}};

// The sixteen colours of the 4-bit palette.
constexpr std::array<bgr::Color, 16> kColors16{
    bgr::Color{0x000000}, bgr::Color{0x800000}, bgr::Color{0x008000}, bgr::Color{0x808000},
    bgr::Color{0x000080}, bgr::Color{0x800080}, bgr::Color{0x008080}, bgr::Color{0x808080},
    bgr::Color{0xC0C0C0}, bgr::Color{0xFF0000}, bgr::Color{0x00FF00}, bgr::Color{0xFFFF00},
    bgr::Color{0x0000FF}, bgr::Color{0xFF00FF}, bgr::Color{0x00FFFF}, bgr::Color{0xFFFFFF}};

// Palette entries take the colour's red, green and blue channels with the last byte zero.
avi::PaletteEntry Entry(bgr::Color c) { return {c.Red(), c.Green(), c.Blue(), 0}; }

// The beep comes first, then a modal box with an error icon and only an OK button.
void ErrorBox(const ClipHost& host, std::string text) {
  host.Services.BeepUnlessSilent();
  host.Boxes.ShowMessage(
      {std::move(text), std::string(), vcl::MsgIcon::kError, vcl::MsgButtons::kOk});
}

// The canvas's pixel x of row y.
bgr::Color CanvasColor(const std::uint8_t* row, int x) {
  // Canvas pixels are 4 bytes in blue, green, red, unused order, as FillCanvas and CopyFramePart
  // write them, so p[2] is red and p[0] is blue.
  const std::uint8_t* p = row + 4 * x;
  return bgr::Color::FromChannels(p[2], p[1], p[0]);
}

// This runs once, at opening. Compose never clears the canvas, so pixels no part covers keep the
// background for the whole clip.
void FillCanvas(avi::Dib& canvas, bgr::Color color) {
  const std::uint8_t bgrx[4] = {color.Blue(), color.Green(), color.Red(), 0};
  for (int y = 0; y < canvas.Height(); ++y) {
    std::uint8_t* row = canvas.ScanLine(y);
    for (int x = 0; x < canvas.Width(); ++x) std::memcpy(row + 4 * x, bgrx, 4);
  }
}

// Parts with an out-of-range or null picture, and pictures whose Take returns null, are skipped.
// Their canvas area keeps the previous frame's pixels because the canvas is not cleared between
// frames.
void Compose(ClipState& clip) {
  for (const FramePart& part : clip.Subject.Layout.Parts) {
    if (part.Picture < 0 || static_cast<std::size_t>(part.Picture) >= clip.Subject.Pictures.size())
      continue;
    ClipPicture* source = clip.Subject.Pictures[static_cast<std::size_t>(part.Picture)];
    if (!source) continue;
    if (const avi::Dib* picture = source->Take()) CopyFramePart(*picture, part, clip.Canvas);
  }
  // Decorate runs after every part is copied, so what it draws lies on top of all of them.
  if (clip.Subject.Decorate) clip.Subject.Decorate(clip.Canvas);
  // Release is called once per frame for each non-null picture, whether or not a part used it or
  // its Take returned a bitmap.
  for (ClipPicture* source : clip.Subject.Pictures)
    if (source) source->Release();
  ConvertCanvas(clip.Canvas, clip.Frame);
}

}  // namespace

// A kind that is not in the table gets an empty title.
std::string_view ClipDialogTitle(ClipKind kind) {
  for (const KindTitle& t : kTitles)
    if (t.Kind == kind) return t.Title;
  return {};
}

// Titles are compared byte for byte, so any other text gives nullopt.
std::optional<ClipKind> ClipKindOfTitle(std::string_view title) {
  for (const KindTitle& t : kTitles)
    if (t.Title == title) return t.Kind;
  return std::nullopt;
}

// Frames are bottom-up. Only 16- and 256-entry palettes are filled; formats without a palette are
// returned unchanged.
avi::Dib NewFrameBitmap(std::int32_t width, std::int32_t height, avi::PixelFormat format) {
  avi::Dib frame(width, height, format, avi::RowOrder::BottomUp);
  auto palette = frame.Palette();
  if (palette.size() == 16) {
    for (std::size_t i = 0; i < 16; ++i) palette[i] = Entry(kColors16[i]);
  } else if (palette.size() == 256) {
    // A 6 × 6 × 6 colour cube and a ramp of greys between black and white.
    auto level = [](std::uint32_t v) { return static_cast<std::uint8_t>(v * 51); };
    // Index i = 36·r + 6·g + b, and each level 0..5 is scaled by 51. For example, i = 41 gives
    // levels 1, 0, 5, which become the channels 51, 0, 255.
    for (std::uint32_t i = 0; i < 216; ++i)
      palette[i] = Entry(bgr::Color::FromChannels(level(i / 36), level(i / 6 % 6), level(i % 6)));
    // Greys fill entries 216..255: k = 0 gives 255/41 = 6, and k = 39 gives 10200/41 = 248. Pure
    // black and white therefore come only from the cube.
    for (std::uint32_t k = 0; k < 40; ++k) {
      const auto grey = static_cast<std::uint8_t>((k + 1) * 255 / 41);
      palette[216 + k] = Entry(bgr::Color::FromChannels(grey, grey, grey));
    }
  }
  return frame;
}

void CopyFramePart(const avi::Dib& picture, const FramePart& part, avi::Dib& canvas) {
  // Cut to the picture, then to the canvas, moving the destination along.
  ClipRect src = Intersect(part.Source, {0, 0, picture.Width() - 1, picture.Height() - 1});
  if (src.Empty()) return;
  // The destination moves by as much as clipping moved the source's left edge. For example,
  // Source.Left −3 clipped to 0 with DestLeft 10 gives dx 13.
  std::int32_t dx = part.DestLeft + (src.Left - part.Source.Left);
  std::int32_t dy = part.DestTop + (src.Top - part.Source.Top);
  // A negative destination trims the source instead. For example, dx −5 moves src.Left right by 5
  // and starts at column 0.
  if (dx < 0) src.Left -= dx, dx = 0;
  if (dy < 0) src.Top -= dy, dy = 0;
  // Width is limited to what fits right of dx. For example, canvas width 100, dx 90 and src.Left 0
  // give Right at most 9. A dx at or beyond the canvas edge makes the rectangle empty.
  src.Right = std::min(src.Right, src.Left + (canvas.Width() - dx) - 1);
  src.Bottom = std::min(src.Bottom, src.Top + (canvas.Height() - dy) - 1);
  if (src.Empty()) return;

  const int width = src.Width();
  const int bits = picture.BitCount();
  // 24- and 32-bit pictures are read as raw rows; any other format is read colour by colour
  // through TQuickPixels.
  const bool plain =
      picture.Format() == avi::PixelFormat::Bits24 || picture.Format() == avi::PixelFormat::Bits32;
  avi::TQuickPixels pixels;
  if (!plain) {
    try {
      pixels.Attach(const_cast<avi::Dib&>(picture));  // only read
    } catch (const avi::AssertionFailed&) {
      // The part is left out, and its canvas area keeps its earlier pixels.
      return;  // no pixels to copy
    }
  }
  for (int j = 0; j < src.Height(); ++j) {
    std::uint8_t* out = canvas.ScanLine(dy + j) + 4 * dx;
    // 32-bit rows already match the canvas layout and are copied whole.
    if (plain && bits == 32) {
      std::memcpy(out, picture.ScanLine(src.Top + j) + 4 * src.Left, 4 * std::size_t(width));
    } else if (plain) {
      const std::uint8_t* in = picture.ScanLine(src.Top + j) + 3 * src.Left;
      for (int x = 0; x < width; ++x, in += 3, out += 4) {
        // The three channel bytes are copied, and the fourth canvas byte is set to zero.
        out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
      }
    } else {
      for (int x = 0; x < width; ++x, out += 4) {
        // Each colour is read from the picture's format and written in the canvas's blue, green,
        // red, zero order.
        const bgr::Color c = pixels.GetPixel(src.Left + x, src.Top + j);
        out[0] = c.Blue();
        out[1] = c.Green();
        out[2] = c.Red();
        out[3] = 0;
      }
    }
  }
}

// Only the overlap of both sizes is converted. 32-bit frames take the rows unchanged, 24-bit
// frames drop each fourth byte, and other formats store every colour through
// TQuickPixels.SetPixel.
void ConvertCanvas(const avi::Dib& canvas, avi::Dib& frame) {
  const int width = std::min(canvas.Width(), frame.Width());
  const int height = std::min(canvas.Height(), frame.Height());
  if (frame.Format() == avi::PixelFormat::Bits32) {
    for (int y = 0; y < height; ++y)
      std::memcpy(frame.ScanLine(y), canvas.ScanLine(y), 4 * std::size_t(width));
    return;
  }
  if (frame.Format() == avi::PixelFormat::Bits24) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = canvas.ScanLine(y);
      std::uint8_t* out = frame.ScanLine(y);
      for (int x = 0; x < width; ++x, in += 4, out += 3)
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
    return;
  }
  avi::TQuickPixels pixels;
  pixels.Attach(frame);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = canvas.ScanLine(y);
    for (int x = 0; x < width; ++x) pixels.SetPixel(x, y, CanvasColor(in, x));
  }
}

ClipState OpenAviClip(ClipKind kind, avi::PixelFormat format, ClipSubject subject,
                      const ClipHost& host, std::int64_t sizeLimit) {
  ClipState clip;
  vcl::FileDialogRequest request;
  request.title = std::string(ClipDialogTitle(kind));
  request.filter = std::string(clip_texts::kFilter);
  request.defaultExt = std::string(clip_texts::kDefaultExt);
  request.overwritePrompt = true;
  const auto chosen = host.Files.SaveFile(request);
  // On cancel, the returned clip is a default ClipState with Enabled false and no writer.
  if (!chosen) return clip;
  const std::string& name = chosen->fileName;
  host.Pump.ProcessEvents();  // nothing of the dialog stays in the charts

  // The clip goes into a file beside the chosen one, which stays as it is until the clip is
  // closed whole.
  clip.Writer = std::make_unique<avi::AviWriter>();
  // The error code is read before CloseAviClip, because closing destroys the writer.
  switch (clip.Writer->Create(name)) {
    case avi::AviOpen::Opened:
      break;
    case avi::AviOpen::NotReplaced:
      // The clip has no Host yet, so CloseAviClip shows no box of its own here; this box is the
      // only report.
      CloseAviClip(clip);
      ErrorBox(host, std::string(clip_texts::kCannotReplace) + name +
                         std::string(clip_texts::kFileNameEnd));
      return clip;
    case avi::AviOpen::NotCreated:
    case avi::AviOpen::FormatRefused: {
      const int error = clip.Writer->ErrorCode();
      CloseAviClip(clip);
      ErrorBox(host, std::string(clip_texts::kCannotCreate) + name +
                         std::string(clip_texts::kFileNameEnd) +
                         std::string(files::texts::CauseDetail(error)));
      return clip;
    }
  }

  // The first frame: its layout, its bitmaps and the buffers, made once for the clip.
  clip.Subject = std::move(subject);
  const FrameLayout& layout = clip.Subject.Layout;
  // Canvas and frame share the layout's size. Composing the first frame lets QueryDibSizes fix the
  // Header and Image capacity used for the entire clip.
  try {
    clip.Canvas =
        avi::Dib(layout.Width, layout.Height, avi::PixelFormat::Bits32, avi::RowOrder::TopDown);
    FillCanvas(clip.Canvas, layout.Background);
    clip.Frame = NewFrameBitmap(layout.Width, layout.Height, format);
    Compose(clip);
    const avi::DibSizes sizes = avi::QueryDibSizes(clip.Frame);
    // These buffers are never grown. AppendClipFrame skips any later frame whose capture needs
    // more room.
    clip.Header.assign(sizes.HeaderSize, 0);
    clip.Image.assign(sizes.ImageSize, 0);
  } catch (const std::exception&) {  // no memory for so large a frame, or no such format
    CloseAviClip(clip);
    ErrorBox(host, std::string(clip_texts::kNoStream));
    return clip;
  }
  if (!avi::CaptureDib(clip.Frame, clip.Header, clip.Image)) {
    CloseAviClip(clip);
    ErrorBox(host, std::string(clip_texts::kNoFormat));
    return clip;
  }

  // The stream is described by the first frame's captured header and image size, and sizeLimit
  // bounds the file the writer may produce.
  avi::AviStreamFormat stream;
  stream.Width = clip.Frame.Width();
  stream.Height = clip.Frame.Height();
  stream.Header = clip.Header;
  stream.ImageSize = static_cast<std::uint32_t>(clip.Image.size());
  if (clip.Writer->Start(stream, sizeLimit) != avi::AviOpen::Opened) {
    CloseAviClip(clip);
    ErrorBox(host, std::string(clip_texts::kNoFormat));
    return clip;
  }
  // The ClipHost copy holds the same port references, so CloseAviClip can report a late failure
  // without being given a host. Those ports must outlive the clip.
  clip.Host = std::make_unique<ClipHost>(host);
  clip.FileName = name;
  clip.FrameNumber = 0;
  // Enabled becomes true only here, so every earlier return yields a clip that frame calls treat
  // as not open.
  clip.Enabled = true;
  return clip;
}

ClipFrameResult AppendClipFrame(ClipState& clip, const ClipHost& host) {
  if (!clip.Enabled || !clip.Writer) return ClipFrameResult::NotOpen;
  host.Pump.ProcessEvents();  // the charts show the latest data
  try {
    Compose(clip);
  } catch (const std::exception&) {  // a picture that cannot be taken: the frame is lost
    return ClipFrameResult::Failed;
  }
  // Sizes are queried for each frame. A frame needing more than the first frame's buffers is
  // skipped, and the clip stays open.
  const avi::DibSizes sizes = avi::QueryDibSizes(clip.Frame);
  if (sizes.HeaderSize > clip.Header.size() || sizes.ImageSize > clip.Image.size())
    return ClipFrameResult::Skipped;
  if (!avi::CaptureDib(clip.Frame, clip.Header, clip.Image)) return ClipFrameResult::Failed;
  // Only the first ImageSize bytes are written, because Image may be larger than this frame's
  // capture.
  switch (clip.Writer->WriteFrame(std::span(clip.Image).first(sizes.ImageSize))) {
    case avi::FrameWrite::Written:
      // FrameNumber counts only frames the writer accepted.
      ++clip.FrameNumber;
      return ClipFrameResult::Written;
    case avi::FrameWrite::TooLarge:
      host.Log.AppendLogLine(clip_texts::kSizeLimit);
      // A full file closes the clip here, so the caller sees Full once and NotOpen afterwards.
      CloseAviClip(clip);
      return ClipFrameResult::Full;
    case avi::FrameWrite::Failed:
      // A refused frame leaves the clip open, so the caller decides whether to close it.
      break;
  }
  return ClipFrameResult::Failed;
}

bool WriteClipFrame(ClipState& clip, const ClipHost& host) {
  const ClipFrameResult result = AppendClipFrame(clip, host);
  // Only Failed is reported and ends the clip here. Skipped and NotOpen return false silently, and
  // Full was already logged and closed.
  if (result == ClipFrameResult::Failed) {
    host.Services.BeepUnlessSilent();
    host.Log.AppendLogLine(clip_texts::kFrameFailed);
    CloseAviClip(clip);
  }
  return result == ClipFrameResult::Written;
}

void CloseAviClip(ClipState& clip) {
  // Close is attempted only when a writer exists. The box appears only for a clip that completed
  // OpenAviClip (Host set) and whose Close reports NotFinished.
  if (clip.Writer && clip.Writer->Close() == avi::AviClose::NotFinished && clip.Host) {
    // The frames got in but the clip could not be finished: it was not made.
    const int error = clip.Writer->ErrorCode();
    ErrorBox(*clip.Host, std::string(clip_texts::kCannotCreate) + clip.FileName +
                             std::string(clip_texts::kFileNameEnd) +
                             std::string(files::texts::CauseDetail(error)));
  }
  // FileName, Subject and FrameNumber keep their values. A second call finds no writer and only
  // clears again.
  clip.Writer.reset();
  clip.Host.reset();
  clip.Enabled = false;
  clip.Header = {};
  clip.Image = {};
  clip.Canvas = avi::Dib();
  clip.Frame = avi::Dib();
}

}  // namespace wb
