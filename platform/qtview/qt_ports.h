#pragma once
// The real UI ports on Qt: message boxes with Russian titles and English button captions
// (the window's questions name them), file dialogs, the beep, the application's cursor (one
// value) and the event pump.

#include "platform/vcl/ports.h"

class QWidget;

namespace qtview {

class QtUiPorts : public vcl::MessageBoxPort,
                  public vcl::FileDialogPort,
                  public vcl::BeepPort,
                  public vcl::CursorPort,
                  public vcl::PumpPort {
 public:
  // Boxes and dialogs open over `parent` (may be null); the title of plain boxes (error,
  // warning, information and confirmation boxes are titled by their kind).
  explicit QtUiPorts(QWidget* parent = nullptr, std::string applicationTitle = {});
  ~QtUiPorts() override;

  void SetParentWidget(QWidget* parent) { parent_ = parent; }

  vcl::ModalResult ShowMessage(const vcl::MessageBoxRequest& request) override;
  std::optional<vcl::FileDialogResult> OpenFile(const vcl::FileDialogRequest& request) override;
  std::optional<vcl::FileDialogResult> SaveFile(const vcl::FileDialogRequest& request) override;
  void Beep() override;
  void SetCursor(vcl::Cursor cursor) override;
  vcl::Cursor CurrentCursor() const override { return cursor_; }
  void ProcessEvents() override;
  void WaitForEvents() override;
  void WaitForEventsFor(double seconds) override;

  // "Текстовые файлы|*.txt|Все файлы|*.*" as Qt writes it: "Текстовые файлы (*.txt);;...".
  static std::string QtFilter(const std::string& filter);

 private:
  std::optional<vcl::FileDialogResult> RunDialog(bool save, const vcl::FileDialogRequest& request);

  QWidget* parent_;
  std::string applicationTitle_;
  vcl::Cursor cursor_ = vcl::Cursor::kDefault;
};

}  // namespace qtview
