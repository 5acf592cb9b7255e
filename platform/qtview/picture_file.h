#pragma once
// A picture saved whole: encoded in memory first, then written through the one write path, so
// that a file that was there stays as it was when the new one cannot be encoded or written,
// and a pipe or a device is refused rather than waited on. Header-only: the host programs use
// it without the rest of the Qt views.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <span>

#include "platform/fs/replacement_file.h"

namespace qtview {

// How the save of a picture ended. A picture that could not be encoded (a null picture, one
// too large for the memory the encoder needs) is a failure of its own: nothing was written.
struct PictureSave {
  enum Outcome { kSaved, kNotEncoded, kNotWritten };
  Outcome outcome = kSaved;
  files::SaveResult write;  // the write's own answer when kNotWritten
  explicit operator bool() const { return outcome == kSaved; }
};

// The picture in the format ("PNG", "BMP"); empty when it cannot be encoded.
inline QByteArray EncodePicture(const QImage& picture, const char* format = "PNG") {
  if (picture.isNull()) return {};
  try {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) return {};
    return bytes;
  } catch (const std::bad_alloc&) {  // the buffer could not grow
    return {};
  }
}

inline PictureSave SavePicture(const QImage& picture, const std::filesystem::path& file,
                               const char* format = "PNG") {
  const QByteArray bytes = EncodePicture(picture, format);
  if (bytes.isEmpty()) return {PictureSave::kNotEncoded, {}};
  const files::SaveResult written =
      files::SaveFile(file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
  if (!written) return {PictureSave::kNotWritten, written};
  return {};
}

}  // namespace qtview
