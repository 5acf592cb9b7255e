// The Setup page's controls: accuracy, strategies and presentation at the left; emulation and
// the spectral analysis at the right; and the page's resize rules.

#include "app/controls/setup_controls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/controls/form_layout.h"

namespace wb {

using layout::Dock;
using layout::kCheckH;
using layout::kGroupTop;
using layout::kPad;
using layout::kRow;
using layout::Put;
using layout::Rows;
using layout::Titled;
using vcl::Align;

void SetupPageControls::BuildSetupPage() {
  Dock(SetupPanel1, SetupPage, Align::kLeft, 400);
  Dock(SetupSplitter, SetupPage, Align::kLeft, 4);
  Dock(SetupPanel2, SetupPage, Align::kClient);
  Put(SetupBevel1, SetupPanel1, 0, 2, 397, 500);
  Put(SetupScrollBox1, SetupPanel1, 4, 4, 388, 490);
  Put(SetupBevel2, SetupPanel2, 2, 2, 380, 500);
  Put(SetupScrollBox2, SetupPanel2, 6, 4, 371, 490);
  BuildSetupColumn1();
  BuildSetupColumn2();
}

void SetupPageControls::BuildSetupColumn1() {
  vcl::Control& box = SetupScrollBox1;
  int top = 0;

  Put(AccuracyGroup, box, 0, top, 395, 0);
  Titled(AccuracyGroup, "Точность:");
  Rows accuracy(AccuracyGroup, kGroupTop, 250, 92);
  // Rows keeps a running top that Field, Line and Skip move down. Top() is read back afterwards to
  // size the group, so the group's height follows from the fields it holds.
  accuracy.Field(&EpsilonCaption, "Погрешность аппроксимации:", EpsilonEdit, &EpsilonLabel, "мм",
                 40);
  EpsilonEdit.SetHint("Значение погрешности при аппроксимации геометрии кармана ломанными линиями");
  accuracy.Field(&SynapLayer1SizeCaption,
                 "Размер 1-го слоя клеточной нейросети:", SynapLayer1SizeCombo,
                 &SynapLayer1SizeUnit, "ячеек", 44);
  SynapLayer1SizeCombo.SetItems({"64 Х 64", "128 Х 128", "256 Х 256", "512 Х 512", "1024 Х 1024",
                                 "2048 Х 2048", "4096 Х 4096"});
  // Index 2 picks "256 Х 256" as the first value. The item text, not the index, carries the cell
  // count.
  SynapLayer1SizeCombo.SetItemIndex(2);
  SynapLayer1SizeCombo.SetHint(
      "Размер 1-го слоя клеточной нейронной сети, используемой для получения спиральной "
      "траектории. Увеличением этого размера в 2 раза увеличивает время расчета в 16 раз.");
  accuracy.Field(&SynapLayer2SizeCaption,
                 "Размер 2-го слоя клеточной нейросети:", SynapLayer2SizeCombo,
                 &SynapLayer2SizeUnit, "ячеек", 44);
  SynapLayer2SizeCombo.SetItems(
      {"256 Х 256", "512 Х 512", "1024 Х 1024", "2048 Х 2048", "4096 Х 4096"});
  // Index 1 picks "512 Х 512". This list starts at 256, so the same index means a different size
  // than in the layer 1 combo.
  SynapLayer2SizeCombo.SetItemIndex(1);
  SynapLayer2SizeCombo.SetHint(
      "Размер 2-го слоя клеточной нейронной сети, используемой для получения спиральной "
      "траектории. Увеличением этого размера в 2 раза увеличивает время расчета в 4 раза.");
  // The group was put with height 0. It gets its real height only here: the Rows cursor plus a
  // 4-pixel bottom margin. The next line then moves `top` past it with a 4-pixel gap.
  AccuracyGroup.SetHeight(accuracy.Top() + 4);
  top += AccuracyGroup.Height() + 4;

  Put(StrategyGroup, box, 0, top, 395, 0);
  Titled(StrategyGroup, "Анализируемые стратегии:");
  // Holds references to the member check boxes, so the two tables below only drive placement. The
  // controls themselves stay the struct's members.
  struct Strategy {
    vcl::CheckBox& check;
    const char* caption;
    const char* hint;
  };
  const Strategy host[] = {
      {ZigZagCheck, "Зиг-заг", "Проводить анализ стратегии «Зиг-заг»"},
      {ZigCheck, "Зиг", "Проводить анализ стратегии «Зиг»"},
      {TrochoidalCheck, "Трохоида", "Проводить анализ стратегии «Трохоидальная обработка»"},
      {OffsetOutCheck, "Смещение наружу",
       "Проводить анализ стратегии «Смещение (Follow Periphery)» с направлением обработки - "
       "наружу"},
      {OffsetInCheck, "Смещение внутрь",
       "Проводить анализ стратегии «Смещение (Follow Periphery)» с направлением обработки - "
       "внутрь"},
      {LoopCheck, "Петля", "Проводить анализ стратегии «Петля (Follow Part)»"},
  };
  // The right-hand column. NonRecalcCheck is not a strategy but is placed and ticked by the same
  // loop, as the last box here.
  const Strategy neural[] = {
      {SynapSpiral1Check, "Нейроспираль c линейным шагом",
       "Проводить анализ стратегии «Спираль с линейным шагом, полученная при помощи клеточной "
       "неронной сети»"},
      {SynapSpiral2Check, "Нейроспираль c нелинейным шагом",
       "Проводить анализ стратегии «Спираль с нелинейным шагом, полученная при помощи "
       "клеточной неронной сети»"},
      {SynapOffsetCheck, "Нейросмещение",
       "Проводить анализ стратегии «Смещение от линии экстремума, полученной при помощи "
       "клеточной неронной сети»"},
      {NonRecalcCheck, "Не пересчитывать готовые", "Не пересчитывать уже рассчитанные траектории"},
  };
  // Takes `auto` because the two arrays differ in length. It stacks boxes 22 pixels apart from
  // kGroupTop and returns the y just past the last one. For example, six host boxes end at
  // kGroupTop + 132 and four neural boxes at kGroupTop + 88.
  auto column = [&](const auto& list, int left, int width) {
    int y = kGroupTop;
    for (const Strategy& s : list) {
      Put(s.check, StrategyGroup, left, y, width, kCheckH);
      Titled(s.check, s.caption, s.hint);
      // Every box starts ticked, NonRecalcCheck included.
      s.check.SetChecked(true);
      y += 22;
    }
    return y;
  };
  // Both columns are placed before max compares them. The taller column decides the group height:
  // with 6 against 4 boxes, the host column gives bottom = kGroupTop + 132.
  const int bottom = std::max(column(host, kPad, 140), column(neural, 154, 232));
  StrategyGroup.SetHeight(bottom + 6);
  top += StrategyGroup.Height() + 4;

  Put(PresentationGroup, box, 0, top, 395, 0);
  Titled(PresentationGroup, "Подготовка презентаций");
  Rows presentation(PresentationGroup, kGroupTop, 190, 150);
  presentation.Line(AnimationCheck, kPad, 380);
  Titled(AnimationCheck, "Сохранять процедуры расчетов в виде анимации",
         "Сохранять динамику расчетов в виде анимационных клипов");
  presentation.Field(&AnimationPixelFormatLabel,
                     "Глубина цвета анимации:", AnimationPixelFormatCombo);
  AnimationPixelFormatCombo.SetItems({"Как на экране", "1 бит на пиксел", "4 бита на пиксел",
                                      "8 бит на пиксел", "15 бит на пиксел", "16 бит на пиксел",
                                      "24 бита на пиксел", "32 бита на пиксел"});
  AnimationPixelFormatCombo.SetItemIndex(0);
  AnimationPixelFormatCombo.SetHint("Количество бит на один пиксел анимации");
  // The label and the radio column are placed by hand rather than through Rows. They start at the
  // Rows cursor so they follow the pixel-format field.
  const int areaTop = presentation.Top();
  Put(AnimationAreaLabel, PresentationGroup, kPad, areaTop + layout::kLabelDy, 170, 16);
  AnimationAreaLabel.SetCaption("Область анимации:");
  struct Area {
    vcl::RadioButton& radio;
    const char* caption;
    const char* hint;
  };
  const Area areas[] = {
      {AnimationFullRadio, "Вся диаграмма",
       "Включать в область анимации всю диаграмму с названием и легендой"},
      {AnimationSmallRadio, "Только график функции",
       "Включать в область анимации только график функции без названия диаграммы и легенды"},
      {AnimationMediumRadio, "График функции и заголовок",
       "Включать в область анимации только график функции и название диаграммы"},
  };
  // The radios sit at x = 190 beside the label, 22 pixels apart. After three radios, y = areaTop +
  // 68.
  int y = areaTop + 2;
  for (const Area& a : areas) {
    Put(a.radio, PresentationGroup, 190, y, 200, kCheckH);
    Titled(a.radio, a.caption, a.hint);
    y += 22;
  }
  // The default is the third radio in placement order, "График функции и заголовок", not the
  // first.
  AnimationMediumRadio.SetChecked(true);
  // Moves the Rows cursor past the hand-placed radio block (68 pixels for three radios). Without
  // it, ChartFitCheck would be drawn over the radios.
  presentation.Skip(y - areaTop);
  presentation.Line(ChartFitCheck, kPad, 380);
  Titled(ChartFitCheck, "Утолщать линии графиков",
         "Делать линии анимации более толстыми для предотвращения искажений при видеосжатии");
  PresentationGroup.SetHeight(presentation.Top() + 4);
}

void SetupPageControls::BuildSetupColumn2() {
  // Stacks the emulation and spectrum groups with the same `top` bookkeeping as the left column,
  // but at width 305.
  vcl::Control& box = SetupScrollBox2;
  int top = 0;

  Put(EmulationGroup, box, 0, top, 305, 0);
  Titled(EmulationGroup, "Расчет силы резания:");
  Rows emulation(EmulationGroup, kGroupTop, 176, 64);
  emulation.Field(&EmulationArraySizeCaption, "Размер массива эмуляции:", EmulationArraySizeSpin,
                  &EmulationArraySizeUnit, "Мб", 40);
  // The array size is limited to 1..128 megabytes and starts at the minimum of 1.
  EmulationArraySizeSpin.SetRange(1, 128);
  EmulationArraySizeSpin.SetValue(1);
  EmulationArraySizeSpin.SetHint(
      "Размер ресурса памяти, требуемого для эмуляции процесса резания. С увеличением этого "
      "размера уменьшается погрешность вычисления, но увеличивается время расчета.");
  emulation.Line(OverloadProtectionCheck, kPad, 280);
  Titled(OverloadProtectionCheck, "Защита от перегрузок",
         "Включить режим защиты от перегрузок инструмента и шпинделя путем автоматического "
         "уменьшения подачи");
  OverloadProtectionCheck.SetChecked(true);
  EmulationGroup.SetHeight(emulation.Top() + 4);
  top += EmulationGroup.Height() + 4;

  Put(SpectrGroup, box, 0, top, 305, 0);
  Titled(SpectrGroup, "Расчет прогиба инструмента (в динамике):");
  // A manual y cursor for the two frequency bands. A Rows object takes over below them.
  int y = kGroupTop;
  struct Band {
    vcl::Label& caption;
    const char* text;
    vcl::RadioButtonGroup& radios;
    vcl::RadioButton& automatic;
    vcl::RadioButton& manual;
    vcl::Edit& edit;
    vcl::Label& unit;
    const char* autoHint;
    const char* manualHint;
    const char* editHint;
  };
  const Band bands[] = {
      {MinFreqCaption, "Минимальная частота:", MinFreqRadios, MinFreqAutoRadio, MinFreqManualRadio,
       MinFreqEdit, MinFreqLabel,
       "Автоматический выбор нижней граница анализируемой частотной полосы силы резания",
       "Ручной выбор нижней граница анализируемой частотной полосы силы резания",
       "Нижняя граница анализируемой частотной полосы силы резания"},
      {MaxFreqCaption, "Максимальная частота:", MaxFreqRadios, MaxFreqAutoRadio, MaxFreqManualRadio,
       MaxFreqEdit, MaxFreqLabel,
       "Автоматический выбор верхней граница анализируемой частотной полосы силы резания",
       "Ручной выбор верхней граница анализируемой частотной полосы силы резания",
       "Верхняя граница анализируемой частотной полосы силы резания"},
  };
  // Each band takes two rows. The first holds the caption and the "auto" radio. The second holds
  // an 18-pixel captionless manual radio, with the edit at x = 170 and the "Гц" label at x = 244
  // beside it. The band's own RadioButtonGroup joins just its two radios, so the min and max
  // choices are independent. Automatic is checked first, and y grows by 2 * kRow per band.
  for (const Band& b : bands) {
    Put(b.caption, SpectrGroup, kPad, y + layout::kLabelDy, 140, 16);
    b.caption.SetCaption(b.text);
    Put(b.automatic, SpectrGroup, 150, y + 1, 140, kCheckH);
    Titled(b.automatic, "Автоматическая", b.autoHint);
    y += kRow;
    Put(b.manual, SpectrGroup, 150, y + 1, 18, kCheckH);
    b.manual.SetHint(b.manualHint);
    b.automatic.SetGroup(&b.radios);
    b.manual.SetGroup(&b.radios);
    Put(b.edit, SpectrGroup, 170, y, 70, layout::kFieldH);
    b.edit.SetHint(b.editHint);
    Put(b.unit, SpectrGroup, 244, y + layout::kLabelDy, 50, 16);
    b.unit.SetCaption("Гц");
    b.automatic.SetChecked(true);
    y += kRow;
  }
  // Starts where the manual cursor ended, after both bands.
  Rows rows(SpectrGroup, y, 170, 70);
  rows.Field(&SpectrDiscrCaption, "Дискретность спектра:", SpectrDiscrSpin, &SpectrDiscrLabel,
             "отс.", 44);
  SpectrDiscrSpin.SetRange(1, 1024);
  SpectrDiscrSpin.SetValue(128);
  SpectrDiscrSpin.SetHint(
      "Дискретность логарифмической шкалы спектра силы резания (количество отсчетов на "
      "десятичный порядок шкалы)");
  // Placed 2 pixels above the Rows cursor, just under the spin that Field has just passed.
  // Skip(16) then reserves its height.
  Put(SpectrDiscrTail, SpectrGroup, 170, rows.Top() - 2, 120, 16);
  SpectrDiscrTail.SetCaption("на порядок");
  rows.Skip(16);
  rows.Line(SpectrGammaCaption, kPad, 280, 16);
  SpectrGammaCaption.SetCaption("Цветовая гамма графика спектра:");
  // A throwaway Rows starts 6 pixels above the main cursor, indented by kPad + 16. It puts the
  // combo under its caption with no label of its own. It does not move `rows`, so the next line
  // skips kRow - 6 by hand to stay in step.
  Rows(SpectrGroup, rows.Top() - 6, kPad + 16, 180).Field(nullptr, {}, SpectrGammaCombo);
  rows.Skip(kRow - 6);
  SpectrGammaCombo.SetItems(
      {"Цветная неконтрастная", "Цветная контрастная", "Серая", "Серая негативная", "Радужная"});
  SpectrGammaCombo.SetItemIndex(1);
  SpectrGammaCombo.SetHint("Цветовая гамма графика изменения спектральной плотности силы резания");
  rows.Line(SpectrSmoothCheck, kPad, 280);
  Titled(SpectrSmoothCheck, "Сглаживать график",
         "Включить режим сглаживания графика изменения спектральной плотности силы резания");
  SpectrSmoothCheck.SetChecked(true);
  rows.Field(&DynamicWindowWidthCaption, "Ширина окна анализа:", DynamicWindowWidthEdit,
             &DynamicWindowWidthLabel, "сек.", 60);
  DynamicWindowWidthEdit.SetHint(
      "Ширина временного скользящего окна анализа динамики процесса резания");
  rows.Field(&DynamicWindowSizeCaption, "Размер окна анализа:", DynamicWindowSizeCombo,
             &DynamicWindowSizeLabel, "отсч.", 60);
  std::vector<std::string> sizes;
  // 18 items, the powers of two from 1 (1 << 0) to 131072 (1 << 17). Index 11 selects 2048.
  for (int i = 0; i <= 17; ++i) sizes.push_back(std::to_string(1 << i));
  DynamicWindowSizeCombo.SetItems(std::move(sizes));
  DynamicWindowSizeCombo.SetItemIndex(11);
  DynamicWindowSizeCombo.SetHint("Дискретноть скользящего окна анализа динамики процесса резания");
  rows.Field(&DynamicWindowShiftCaption, "Шаг сдвига окна анализа:", DynamicWindowShiftEdit,
             &DynamicWindowShiftLabel, "сек.", 60);
  DynamicWindowShiftEdit.SetHint(
      "Величина шага перемещения скользящего окна анализа динамики процесса резания");
  rows.Line(WindowMethodCaption, kPad, 290, 16);
  WindowMethodCaption.SetCaption("Первичная обработка (частотное взвешивание):");
  // The same indent-below-caption pattern as the gamma combo, followed again by a manual Skip of
  // kRow - 6.
  Rows(SpectrGroup, rows.Top() - 6, kPad + 16, 270).Field(nullptr, {}, WindowMethodCombo);
  rows.Skip(kRow - 6);
  WindowMethodCombo.SetItems(
      {"нет предварительной обработки", "трапецидальное косинусное окно (Cosine Tapered)",
       "плосковершинное окно (Flat Top)", "окно Блэкмана (Blackman)",
       "окно Блэкмана-Херриса (Blackman-Harris)", "уточненное окно Блэкмана (Exac Blackman)",
       "окно Хемминга (Namming)", "окно Хеннинга (Hanning)", "треугольное окно (Triangle)"});
  // Index 0 is "нет предварительной обработки", so no weighting window is chosen at first.
  WindowMethodCombo.SetItemIndex(0);
  WindowMethodCombo.SetHint("Метод предобработки периодограммы силы резания");
  // This group uses a 6-pixel bottom margin, where the other groups use 4.
  SpectrGroup.SetHeight(rows.Top() + 6);
}

// ---- Resize rules ----------------------------------------------------------------------------

void SetupPageControls::HookSetupResizes() {
  // Pairs each control with the member handler to run when that control is resized: the page, both
  // panels and both scroll boxes.
  layout::HookResizes<SetupPageControls>(
      *this, {{SetupPage, &SetupPageControls::SetupPageResize},
              {SetupPanel1, &SetupPageControls::SetupPanel1Resize},
              {SetupPanel2, &SetupPageControls::SetupPanel2Resize},
              {SetupScrollBox1, &SetupPageControls::SetupScrollBox1Resize},
              {SetupScrollBox2, &SetupPageControls::SetupScrollBox2Resize}});
}

void SetupPageControls::SetupPageResize(vcl::Component& /*sender*/) {
  layout::SplitInHalves(SetupPage, SetupSplitter, SetupPanel1);
}

void SetupPageControls::SetupPanel1Resize(vcl::Component& /*sender*/) {
  layout::FitLeftColumn(SetupPanel1, SetupBevel1, SetupScrollBox1);
}

void SetupPageControls::SetupPanel2Resize(vcl::Component& /*sender*/) {
  // These are client sizes, so the insets are measured inside the panel.
  const int w = SetupPanel2.ClientWidth();
  const int h = SetupPanel2.ClientHeight();
  // The bevel sits 2 pixels in from the left and top. The scroll box sits inside it, 6/4 pixels
  // in. For example, w = 382 and h = 504 give a 380 × 500 bevel and a 371 × 494 box.
  SetupBevel2.SetBounds(2, 2, w - 2, h - 4);
  SetupScrollBox2.SetBounds(6, 4, w - 11, h - 10);
}

void SetupPageControls::SetupScrollBox1Resize(vcl::Component& /*sender*/) {
  // The first group's width comes from layout::ColumnWidth with 395, the width the groups were
  // built with. The other two copy it, so all three groups stay equally wide.
  AccuracyGroup.SetWidth(layout::ColumnWidth(SetupScrollBox1, 395));
  StrategyGroup.SetWidth(AccuracyGroup.Width());
  PresentationGroup.SetWidth(AccuracyGroup.Width());
}

void SetupPageControls::SetupScrollBox2Resize(vcl::Component& /*sender*/) {
  // The same rule as the left column, with the right column's build width of 305. SpectrGroup
  // copies EmulationGroup.
  EmulationGroup.SetWidth(layout::ColumnWidth(SetupScrollBox2, 305));
  SpectrGroup.SetWidth(EmulationGroup.Width());
}

}  // namespace wb
