/*
 * Lets the user edit a copy of the chart's properties on three tabs and writes that copy into the
 * chart only on OK. The constructor reads the chart into properties_, builds the pages, then shows
 * the first axis and selects the first series so their widgets start filled. Widgets feed
 * properties_ at different moments. The axis title, its check and the automatic flag are copied in
 * by KeepAxis when the axis changes or the flag flips. Ranges are written as soon as a spin box is
 * edited, and colours when one is picked; chart-page values and series checks are read only by
 * Properties(). Check validates the whole set at start and after range or automatic changes,
 * showing the reason and gating OK.
 */
#include "platform/chart/qt/chart_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/chart/qt/qt_support.h"

namespace chart {
namespace {

// Texts of the editor.
constexpr const char* kTitle = "Свойства графика";
constexpr const char* kChartPage = "График";
constexpr const char* kAxesPage = "Оси";
constexpr const char* kSeriesPage = "Серии";
constexpr const char* kTitleLabel = "Заголовок:";
constexpr const char* kTitleVisible = "Показывать заголовок";
constexpr const char* kLegend = "Показывать легенду";
constexpr const char* kView3D = "Трехмерный вид";
constexpr const char* kAxisLabel = "Ось:";
constexpr const char* kAxisTitleLabel = "Название:";
constexpr const char* kAxisTitleVisible = "Показывать название";
constexpr const char* kAutomatic = "Автоматический масштаб";
constexpr const char* kMinimumLabel = "Минимум:";
constexpr const char* kMaximumLabel = "Максимум:";
constexpr const char* kSeriesHint = "Флажок показывает серию на графике";
constexpr const char* kColorLabel = "Цвет:";
constexpr const char* kOwnColor = "Свой цвет";
constexpr const char* kPaletteColor = "По палитре";
constexpr const char* kUnnamed = "Серия %1";
constexpr const char* kOk = "ОК";
constexpr const char* kCancel = "Отмена";

// A colour offered in the series colour list, with the name shown beside its swatch.
struct NamedColor {
  const char* name;
  Color color;
};

// The colours a series can be given. ShowSeriesColor adds them in this order, so a combo index
// below the table's size is also an index into this table, which KeepSeriesColor relies on.
constexpr NamedColor kColors[] = {
    {"Черный", colors::kBlack},       {"Белый", colors::kWhite},
    {"Красный", colors::kRed},        {"Зеленый", colors::kGreen},
    {"Салатовый", colors::kLime},     {"Синий", colors::kBlue},
    {"Темно-синий", colors::kNavy},   {"Желтый", colors::kYellow},
    {"Голубой", colors::kAqua},       {"Пурпурный", colors::kFuchsia},
    {"Серый", colors::kGray},         {"Темно-серый", colors::kDarkGray},
    {"Серебристый", colors::kSilver},
};

// A 14 by 14 icon holding the colour inside a one-pixel black outline. The pixmap is filled
// transparent first because a new pixmap's contents are undefined, and drawRect from 0 to 13 with
// a one-pixel pen reaches its last row and column.
QIcon Swatch(Color c) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(ToQColor(c));
  p.drawRect(0, 0, 13, 13);
  return QIcon(pixmap);
}

// Axis values can be long or tiny (forces in kgf, deflections in mm, band numbers).
QDoubleSpinBox* RangeSpin(QWidget* parent, const char* name) {
  auto* spin = new QDoubleSpinBox(parent);
  spin->setObjectName(name);
  // Six decimals over plus or minus 1e12. With keyboard tracking off, valueChanged fires once
  // typing is finished or on a step, not on each keystroke, so a half-typed number never reaches
  // the axis or Check.
  spin->setDecimals(6);
  spin->setRange(-1e12, 1e12);
  spin->setKeyboardTracking(false);
  return spin;
}

}  // namespace

// properties_ is read from the chart here and all editing happens on it; the chart itself changes
// only in accept.
ChartEditorDialog::ChartEditorDialog(Chart& chart, QWidget* parent)
    : QDialog(parent), chart_(chart), properties_(ReadChartProperties(chart)) {
  setObjectName("ChartEditorDialog");
  setWindowTitle(QString::fromUtf8(kTitle));
  auto* tabs = new QTabWidget(this);
  tabs->addTab(BuildChartPage(), QString::fromUtf8(kChartPage));
  tabs->addTab(BuildAxesPage(), QString::fromUtf8(kAxesPage));
  tabs->addTab(BuildSeriesPage(), QString::fromUtf8(kSeriesPage));
  error_ = new QLabel(this);
  error_->setObjectName("ErrorLabel");
  error_->setStyleSheet("color: #c00000");
  error_->setWordWrap(true);
  ok_ = new QPushButton(QString::fromUtf8(kOk), this);
  ok_->setObjectName("OkButton");
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8(kCancel), this);
  cancel->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(error_, 1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);
  // OK goes through the overridden accept, which applies the values and may keep the dialog open.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The axis combo's signal is connected after its items are added, so its first index never
  // reached ShowAxis. This call fills the axis widgets and sets axis_; with no axes it only
  // disables them.
  ShowAxis(0);
  // Moving from no current row to row 0 emits currentRowChanged, which fills the colour combo for
  // the first series.
  if (series_->count() > 0) series_->setCurrentRow(0);
  // Validates the starting values, so a chart whose properties already fail opens with OK disabled
  // and the reason shown.
  Check();
}

QWidget* ChartEditorDialog::BuildChartPage() {
  auto* page = new QWidget;
  title_ = new QPlainTextEdit(QString::fromStdString(properties_.title), page);
  title_->setObjectName("TitleEdit");
  title_->setTabChangesFocus(true);
  // Room for three lines of title text plus a fixed margin.
  title_->setFixedHeight(title_->fontMetrics().lineSpacing() * 3 + 12);
  titleVisible_ = new QCheckBox(QString::fromUtf8(kTitleVisible), page);
  titleVisible_->setObjectName("TitleVisibleCheck");
  titleVisible_->setChecked(properties_.titleVisible);
  legend_ = new QCheckBox(QString::fromUtf8(kLegend), page);
  legend_->setObjectName("LegendCheck");
  legend_->setChecked(properties_.legendVisible);
  view3D_ = new QCheckBox(QString::fromUtf8(kView3D), page);
  view3D_->setObjectName("View3DCheck");
  view3D_->setChecked(properties_.view3D);
  auto* form = new QFormLayout(page);
  form->addRow(QString::fromUtf8(kTitleLabel), title_);
  form->addRow(QString(), titleVisible_);
  form->addRow(QString(), legend_);
  form->addRow(QString(), view3D_);
  return page;
}

QWidget* ChartEditorDialog::BuildAxesPage() {
  auto* page = new QWidget;
  axes_ = new QComboBox(page);
  axes_->setObjectName("AxisCombo");
  // Items are added before the currentIndexChanged connection below, so filling the combo calls
  // nothing.
  for (const AxisProperties& a : properties_.axes) axes_->addItem(QString::fromStdString(a.name));
  axisTitle_ = new QLineEdit(page);
  axisTitle_->setObjectName("AxisTitleEdit");
  axisTitleVisible_ = new QCheckBox(QString::fromUtf8(kAxisTitleVisible), page);
  axisTitleVisible_->setObjectName("AxisTitleVisibleCheck");
  automatic_ = new QCheckBox(QString::fromUtf8(kAutomatic), page);
  automatic_->setObjectName("AxisAutoCheck");
  minimum_ = RangeSpin(page, "AxisMinSpin");
  maximum_ = RangeSpin(page, "AxisMaxSpin");
  auto* form = new QFormLayout(page);
  form->addRow(QString::fromUtf8(kAxisLabel), axes_);
  form->addRow(QString::fromUtf8(kAxisTitleLabel), axisTitle_);
  form->addRow(QString(), axisTitleVisible_);
  form->addRow(QString(), automatic_);
  form->addRow(QString::fromUtf8(kMinimumLabel), minimum_);
  form->addRow(QString::fromUtf8(kMaximumLabel), maximum_);
  // The old axis is saved from the widgets while axis_ still names it, and only then does ShowAxis
  // switch axis_. In the other order the new axis would receive the old one's title.
  connect(axes_, &QComboBox::currentIndexChanged, this, [this](int index) {
    KeepAxis();
    ShowAxis(index);
  });
  // Switching automatic disables or enables the range boxes, copies the flag (with the title
  // fields) into the current axis, then validates.
  connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
    minimum_->setEnabled(!on);
    maximum_->setEnabled(!on);
    KeepAxis();
    Check();
  });
  // A range is taken from the boxes only once typed: the boxes round to their decimals.
  for (QDoubleSpinBox* spin : {minimum_, maximum_}) {
    // Writes straight into the current axis, because KeepAxis never reads the spin boxes. An
    // untouched range therefore keeps its full precision: a maximum of 1.23456789, shown as
    // 1.234568, stays 1.23456789. ShowAxis blocks this signal while loading the boxes.
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, spin](double value) {
      if (axis_ < 0 || axis_ >= static_cast<int>(properties_.axes.size())) return;
      AxisProperties& a = properties_.axes[static_cast<std::size_t>(axis_)];
      (spin == minimum_ ? a.minimum : a.maximum) = value;
      Check();
    });
  }
  return page;
}

QWidget* ChartEditorDialog::BuildSeriesPage() {
  auto* page = new QWidget;
  series_ = new QListWidget(page);
  series_->setObjectName("SeriesList");
  series_->setToolTip(QString::fromUtf8(kSeriesHint));
  for (std::size_t i = 0; i < properties_.series.size(); ++i) {
    const SeriesProperties& sp = properties_.series[i];
    QString text = QString::fromStdString(sp.text);
    // Unnamed series are numbered from one by position: the third series with no text shows as
    // Серия 3.
    if (text.isEmpty()) text = QString::fromUtf8(kUnnamed).arg(i + 1);
    auto* item = new QListWidgetItem(text, series_);
    // Checkable but not editable; the check state is read back in Properties as the series' active
    // flag.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(sp.active ? Qt::Checked : Qt::Unchecked);
    // A series whose colour comes from the palette gets no swatch.
    if (sp.colorEditable) item->setIcon(Swatch(sp.color));
  }
  color_ = new QComboBox(page);
  color_->setObjectName("SeriesColorCombo");
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QString::fromUtf8(kColorLabel), page));
  row->addWidget(color_, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(series_);
  layout->addLayout(row);
  connect(series_, &QListWidget::currentRowChanged, this, [this](int r) { ShowSeriesColor(r); });
  // activated fires only on the user's pick, not on the clear, addItem and setCurrentIndex calls
  // of ShowSeriesColor, so refilling the combo never rewrites a colour.
  connect(color_, &QComboBox::activated, this, [this](int i) { KeepSeriesColor(i); });
  return page;
}

// Sets axis_ first, even to an index out of range, so later KeepAxis calls and range edits go to
// this axis or to none.
void ChartEditorDialog::ShowAxis(int index) {
  axis_ = index;
  const bool any = index >= 0 && index < static_cast<int>(properties_.axes.size());
  for (QWidget* w : std::initializer_list<QWidget*>{axisTitle_, axisTitleVisible_, automatic_}) {
    w->setEnabled(any);
  }
  if (!any) return;
  const AxisProperties a = properties_.axes[static_cast<std::size_t>(index)];
  // Blocked so that loading the widgets neither runs KeepAxis through toggled nor writes the
  // boxes' rounded values into the range. Through toggled, KeepAxis would copy the previous axis's
  // still-shown title into this one.
  const QSignalBlocker b1(automatic_), b2(minimum_), b3(maximum_);
  axisTitle_->setText(QString::fromStdString(a.title));
  axisTitleVisible_->setChecked(a.titleVisible);
  automatic_->setChecked(a.automatic);
  minimum_->setValue(a.minimum);
  maximum_->setValue(a.maximum);
  minimum_->setEnabled(!a.automatic);
  maximum_->setEnabled(!a.automatic);
}

// Const, yet it writes the mutable properties_, because Properties() const must save the visible
// axis before copying. Range values are not read here.
void ChartEditorDialog::KeepAxis() const {
  if (axis_ < 0 || axis_ >= static_cast<int>(properties_.axes.size())) return;
  AxisProperties& a = properties_.axes[static_cast<std::size_t>(axis_)];
  a.title = axisTitle_->text().toStdString();
  a.titleVisible = axisTitleVisible_->isChecked();
  a.automatic = automatic_->isChecked();
}

// Refills the colour combo for a series row. With no row it is left empty and disabled. When the
// colour is not editable it shows a single disabled palette entry; otherwise it lists the named
// colours with the matching one selected.
void ChartEditorDialog::ShowSeriesColor(int row) {
  color_->clear();
  const bool any = row >= 0 && row < static_cast<int>(properties_.series.size());
  if (!any) {
    color_->setEnabled(false);
    return;
  }
  const SeriesProperties& sp = properties_.series[static_cast<std::size_t>(row)];
  color_->setEnabled(sp.colorEditable);
  if (!sp.colorEditable) {
    color_->addItem(QString::fromUtf8(kPaletteColor));
    return;
  }
  int current = -1;
  for (const NamedColor& c : kColors) {
    if (c.color == sp.color) current = color_->count();
    color_->addItem(Swatch(c.color), QString::fromUtf8(c.name));
  }
  // A colour not in the table gets an extra entry after the named ones, at index
  // std::size(kColors), showing its own swatch.
  if (current < 0) {
    current = color_->count();
    color_->addItem(Swatch(sp.color), QString::fromUtf8(kOwnColor));
  }
  color_->setCurrentIndex(current);
}

void ChartEditorDialog::KeepSeriesColor(int comboIndex) {
  const int row = series_->currentRow();
  if (row < 0 || row >= static_cast<int>(properties_.series.size())) return;
  // Picking the extra own-colour entry ends here and leaves the colour unchanged, since that entry
  // has no table colour.
  if (comboIndex < 0 || comboIndex >= static_cast<int>(std::size(kColors))) return;
  SeriesProperties& sp = properties_.series[static_cast<std::size_t>(row)];
  if (!sp.colorEditable) return;
  sp.color = kColors[comboIndex].color;
  // The list icon follows the new colour at once.
  series_->item(row)->setIcon(Swatch(sp.color));
}

// Built from properties_ after KeepAxis, with the chart-page widgets and the series check states
// laid over it. Only as many series as both the list and the properties hold are taken.
ChartProperties ChartEditorDialog::Properties() const {
  KeepAxis();
  ChartProperties p = properties_;
  p.title = title_->toPlainText().toStdString();
  p.titleVisible = titleVisible_->isChecked();
  p.legendVisible = legend_->isChecked();
  p.view3D = view3D_->isChecked();
  for (int i = 0; i < series_->count() && i < static_cast<int>(p.series.size()); ++i) {
    p.series[static_cast<std::size_t>(i)].active = series_->item(i)->checkState() == Qt::Checked;
  }
  return p;
}

void ChartEditorDialog::Check() {
  const std::string error = CheckChartProperties(Properties());
  // The box's first line is for message boxes; the dialog shows the reason.
  const std::string prefix = "Ошибка!\n";
  error_->setText(
      QString::fromStdString(error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error));
  // OK is usable only while the whole set passes.
  ok_->setEnabled(error.empty());
}

void ChartEditorDialog::accept() {
  const std::string error = ApplyChartProperties(chart_, Properties());
  // ApplyChartProperties writes into the chart. On an error the dialog stays open, and Check
  // refreshes the reason and the OK button from the same values.
  if (!error.empty()) {
    Check();
    return;
  }
  QDialog::accept();
}

}  // namespace chart
