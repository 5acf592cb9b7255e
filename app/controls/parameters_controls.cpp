// The Parameters page: machine, material, recommendations and tool material at the left;
// pocket, tool, cutting data and forecast at the right.

#include "app/controls/parameters_controls.h"

#include "app/controls/form_layout.h"

namespace wb {

using layout::Dock;
using layout::kFieldH;
using layout::kGroupTop;
using layout::kRow;
using layout::Put;
using layout::Rows;
using layout::Titled;
using vcl::Align;

namespace {

// Shared by the recommendation combos and the operation combos, so an item index stands for the
// same choice in both.
const std::vector<std::string> kEngageItems = {"По прямым", "По форме", "По спирали"};
const std::vector<std::string> kFilletItems = {"Нет скруглений", "Вдоль стенок", "Все проходы"};

// Stretches each inner control so its right edge stays 4 pixels inside the outer one, keeping its
// own left: a subgroup at left 8 in an outer 350 wide becomes 338 wide. Each Left must already be
// set, so this runs only after the build has placed the controls.
void FitInside(vcl::Control& outer, std::initializer_list<vcl::Control*> inner) {
  for (vcl::Control* c : inner) c->SetWidth(outer.Width() - c->Left() - 4);
}

// Marks a field that shows a computed or looked-up value: it takes no typing and the button-face
// color sets it apart from the editable fields.
void ReadOnlyEdit(vcl::Edit& edit) {
  edit.SetReadOnly(true);
  edit.SetColor(vcl::clBtnFace);
}

// The radio pair of a value: the automatic radio with its caption on the first row, the
// manual radio (its circle only) right before the value control.
void RadioPair(vcl::Control& group, vcl::RadioButton& automatic, std::string caption,
               vcl::RadioButton& manual, int top, int manualLeft) {
  // The automatic radio's caption runs from the padding to 4 pixels short of the manual radio:
  // with the manual radio at 146 it is 146 - 8 - 4 = 134 wide. Both sit 1 pixel below the row top
  // to line up with the 22-pixel field beside them.
  Put(automatic, group, layout::kPad, top + 1, manualLeft - layout::kPad - 4, layout::kCheckH);
  automatic.SetCaption(std::move(caption));
  // Only 18 wide, so just its circle shows; the value control placed 20 pixels on, past the
  // circle, stands as its caption.
  Put(manual, group, manualLeft, top + 1, 18, layout::kCheckH);
  // Each pair starts on the automatic choice.
  automatic.SetChecked(true);
}

}  // namespace

// Docks the left panel, the 4-pixel splitter and the right panel in that order; Dock puts the
// splitter at x 290, after the panel, and the right panel takes what is left. The bounds below are
// first values only: the resize rules recompute bevels, boxes and the key from the panels' sizes.
void ParametersPageControls::BuildParametersPage() {
  Dock(ParametersPanel1, ParametersPage, Align::kLeft, 290);
  Dock(ParametersSplitter, ParametersPage, Align::kLeft, 4);
  Dock(ParametersPanel2, ParametersPage, Align::kClient);
  Put(ParametersBevel1, ParametersPanel1, 0, 2, 287, 400);
  Put(ParametersScrollBox1, ParametersPanel1, 4, 4, 278, 390);
  // ParametersPanel2Resize later recentres the key at the panel's bottom, keeping this 100 by 25
  // size.
  Put(ApplyParametersKey, ParametersPanel2, 100, 370, 100, 25);
  Titled(ApplyParametersKey, "Применить");
  ApplyParametersKey.SetEnabled(false);  // nothing waits for Apply before a pocket is shown
  Put(ParametersBevel2, ParametersPanel2, 2, 2, 290, 360);
  Put(ParametersScrollBox2, ParametersPanel2, 6, 4, 281, 355);
  // The columns fill the scroll boxes placed just above, so those must be parented first.
  BuildMachineColumn();
  BuildPocketColumn();
}

void ParametersPageControls::BuildMachineColumn() {
  vcl::Control& box = ParametersScrollBox1;
  // Groups stack down the scroll box with a 4-pixel gap; each is put with height 0 and sized once
  // its rows are laid out, so the next top can follow it.
  int top = 0;

  Put(MachineGroup, box, 0, top, 290, 0);
  Titled(MachineGroup, "Станок:");
  // Captions from 8 to 4 short of the fields at 140, fields 64 wide, units from 208; the four rows
  // from 20 leave the running top at 124.
  Rows machine(MachineGroup, kGroupTop, 140, 64);
  machine.Field(&RapidCaption, "Быстрый ход:", RapidEdit, &RapidLabel, "мм/мин");
  machine.Field(&AccelerationCaption, "Ускорение подач:", MaxFeedAccelerationEdit,
                &AccelerationLabel, "м/(с кв.)");
  machine.Field(&SpindelPowerCaption, "Мощность шпинделя:", SpindelPowerEdit, &SpindelPowerLabel,
                "кВт");
  machine.Field(&SpindelEfficiencyCaption, "КПД шпинделя:", SpindelEfficiencySpin,
                &SpindelEfficiencyLabel, "%");
  SpindelEfficiencySpin.SetRange(1, 100);
  SpindelEfficiencySpin.SetValue(85);

  // The spindle's and the blank's resonance groups share one layout, so each is listed by its
  // controls and laid out by the same loop.
  struct Resonance {
    vcl::GroupBox& group;
    vcl::CheckBox& check;
    const char* caption;
    vcl::Label& freqCaption;
    vcl::Edit& freq;
    vcl::Label& freqUnit;
    vcl::Label& frictCaption;
    vcl::Edit& frict;
    vcl::Label& frictUnit;
  };
  const Resonance resonances[] = {
      {SpindelResonanceGroup, SpindelCheck, "Резонанс шпиндельного узла", Label46, SpindelFreqEdit,
       SpindelFreqLabel, Label48, SpindelFrictEdit, SpindelFrictLabel},
      {BlankResonanceGroup, BlankCheck, "Резонанс заготовки", Label49, BlankFreqEdit,
       BlankFreqLabel, Label53, BlankFrictEdit, BlankFrictLabel},
  };
  // Resonance groups start under the machine rows and each takes its height plus 4: two rows from
  // 28 end at 80, so a group is 84 high, the two sit at 124 and 212, and the machine group closes
  // at 300 + 4 = 304.
  int inner = machine.Top();
  for (const Resonance& r : resonances) {
    Put(r.group, MachineGroup, 4, inner, 282, 0);
    Put(r.check, r.group, layout::kPad, 4, 250, layout::kCheckH);
    r.check.SetCaption(r.caption);
    // Both resonance checks start ticked.
    r.check.SetChecked(true);
    Rows rows(r.group, 28, 146, 60);
    rows.Field(&r.freqCaption, "Собственная частота:", r.freq, &r.freqUnit, "Гц", 50);
    rows.Field(&r.frictCaption, "Коэффициент трения:", r.frict, &r.frictUnit, "Кгс/с", 50);
    r.group.SetHeight(rows.Top() + 4);
    inner += r.group.Height() + 4;
  }
  MachineGroup.SetHeight(inner + 4);
  top += MachineGroup.Height() + 4;

  Put(BlankGroup, box, 0, top, 290, 0);
  Titled(BlankGroup, "Обрабатываемый материал:");
  // The material combo fills a row alone, from the padding and 272 wide; the material rows then
  // continue under it with the machine group's columns.
  Rows blank(BlankGroup, kGroupTop, layout::kPad, 272);
  blank.Field(nullptr, {}, MaterialCombo);
  Rows material(BlankGroup, blank.Top(), 140, 64);
  material.Field(&MaterialHBCaption, "Твердость, HB:", MaterialHBEdit);
  material.Field(&MaterialKc1Caption, "Сила резания Kc1:", MaterialKc1Edit, &MaterialKc1Label,
                 "Н/(мм кв.)");
  material.Field(&MaterialMcCaption, "Показатель mc:", MaterialMcEdit);
  for (vcl::Edit* e : {&MaterialHBEdit, &MaterialKc1Edit, &MaterialMcEdit}) ReadOnlyEdit(*e);
  BlankGroup.SetHeight(material.Top() + 4);
  top += BlankGroup.Height() + 4;

  Put(RecommendationGroup, box, 0, top, 290, 0);
  Titled(RecommendationGroup, "Рекомендуемый режим резания:");
  // Parented before its builder runs, because the subgroups are put inside it and its height comes
  // from them.
  BuildRecommendationGroup();
  top += RecommendationGroup.Height() + 4;

  Put(ToolMaterialGroup, box, 0, top, 290, 0);
  Titled(ToolMaterialGroup, "Материал инструмента:");
  Rows tool(ToolMaterialGroup, kGroupTop, 124, 64);
  tool.Field(&ToolMaterialYoungCaption, "Модуль упругости:", ToolMaterialYoungEdit,
             &ToolMaterialYoungLabel, "Кгс/(мм кв.)", 80);
  tool.Field(&ToolMaterialLimitStressCaption, "Предел прочности:", ToolMaterialLimitStressEdit,
             &ToolMaterialLimitStressLabel, "Кгс/(мм кв.)", 80);
  ToolMaterialGroup.SetHeight(tool.Top() + 4);
}

void ParametersPageControls::BuildRecommendationGroup() {
  // The manual radio stands at 146 and the value 20 further, past the radio's 18-pixel circle.
  constexpr int kManual = 146;  // the manual radio; the value follows it
  constexpr int kValue = kManual + 20;
  int top = kGroupTop;
  // Places a subgroup at the running top, 8 in and 278 wide; its height is left for close.
  auto group = [&](vcl::GroupBox& g, const char* caption) {
    Put(g, RecommendationGroup, layout::kPad, top, 278, 0);
    g.SetCaption(caption);
  };
  // A subgroup is 20 for the title plus 26 per row plus 2 high and the next starts 2 below it: one
  // row gives 48 and moves top by 50, three rows give 100.
  auto close = [&](vcl::GroupBox& g, int rows) {
    g.SetHeight(kGroupTop + rows * kRow + 2);
    top += g.Height() + 2;
  };

  group(CutSpeedRecommendationGroup, "Скорость резания:");
  RadioPair(CutSpeedRecommendationGroup, CutSpeedRecommendationAutoRadio, "Автоматическая",
            CutSpeedRecommendationManualRadio, kGroupTop, kManual);
  // The value sits on the first row at 166, beside the manual radio; it has no caption, since the
  // radio pair labels it.
  Rows(CutSpeedRecommendationGroup, kGroupTop, kValue, 56)
      .Field(nullptr, {}, CutSpeedRecommendationEdit, &CutSpeedRecommendationLabel, "м/мин", 50);
  close(CutSpeedRecommendationGroup, 1);

  group(CutDepthRecommendationGroup, "Глубина резания:");
  RadioPair(CutDepthRecommendationGroup, CutDepthRecommendationAutoRadio, "Автоматическая",
            CutDepthRecommendationManualRadio, kGroupTop, kManual);
  Rows(CutDepthRecommendationGroup, kGroupTop, kValue, 56)
      .Field(nullptr, {}, CutDepthRecommendationSpin, &CutDepthRecommendationUnit, "% от D", 50);
  CutDepthRecommendationSpin.SetRange(1, 99999);
  CutDepthRecommendationSpin.SetValue(100);
  close(CutDepthRecommendationGroup, 1);

  group(StepRecommendationGroup, "Боковой шаг:");
  RadioPair(StepRecommendationGroup, CutStepRecommendationAutoRadio, "Автоматическое",
            CutStepRecommendationManualRadio, kGroupTop, kManual);
  Rows(StepRecommendationGroup, kGroupTop, kValue, 56)
      .Field(nullptr, {}, CutStepRecommendationSpin, &CutStepRecommendationUnit, "% от D", 50);
  CutStepRecommendationSpin.SetRange(1, 100);
  CutStepRecommendationSpin.SetValue(7);
  close(StepRecommendationGroup, 1);

  group(SafetyDistanceRecommendationGroup, "Расстояние безопасности:");
  RadioPair(SafetyDistanceRecommendationGroup, SafetyDistanceRecommendationAutoRadio,
            "Автоматическое", SafetyDistanceRecommendationManualRadio, kGroupTop, kManual);
  Rows(SafetyDistanceRecommendationGroup, kGroupTop, kValue, 56)
      .Field(nullptr, {}, SafetyDistanceRecommendationEdit, &SafetyDistanceRecommendationLabel,
             "мм", 50);
  close(SafetyDistanceRecommendationGroup, 1);

  group(EngagesRecommendationGroup, "Врезание:");
  RadioPair(EngagesRecommendationGroup, EngagesRecommendationAutoRadio, "Автоматический",
            EngagesRecommendationManualRadio, kGroupTop, kManual);
  // The combo takes the value column at 110 wide; the angle and spiral rows under it move their
  // captions to 24, leaving them 166 - 24 - 4 = 138 pixels before the value column.
  Rows engages(EngagesRecommendationGroup, kGroupTop, kValue, 110);
  engages.Field(nullptr, {}, EngagesTypeRecommendationCombo);
  EngagesTypeRecommendationCombo.SetItems(kEngageItems);
  // Index 2 is the third item of kEngageItems, matching EngagesTypeRecommendation's first value in
  // the header.
  EngagesTypeRecommendationCombo.SetItemIndex(2);
  Rows engageValues(EngagesRecommendationGroup, engages.Top(), kValue, 56, 24);
  engageValues.Field(&EngagesAngleRecommendationCaption,
                     "Угол врезания:", EngagesAngleRecommendationSpin,
                     &EngagesAngleRecommendationUnit, "град.", 50);
  engageValues.Field(&EngagesSpiralRecommendationCaption,
                     "Диаметр спирали:", EngagesSpiralRecommendationSpin,
                     &EngagesSpiralRecommendationUnit, "% от D", 50);
  EngagesAngleRecommendationSpin.SetRange(0, 90);
  EngagesAngleRecommendationSpin.SetValue(5);
  EngagesSpiralRecommendationSpin.SetRange(1, 100);
  EngagesSpiralRecommendationSpin.SetValue(90);
  close(EngagesRecommendationGroup, 3);

  group(FilletsRecommendationGroup, "Скругления:");
  RadioPair(FilletsRecommendationGroup, FilletsRecommendationAutoRadio, "Автоматический",
            FilletsRecommendationManualRadio, kGroupTop, kManual);
  Rows fillets(FilletsRecommendationGroup, kGroupTop, kValue, 110);
  fillets.Field(nullptr, {}, FilletsTypeRecommendationCombo);
  FilletsTypeRecommendationCombo.SetItems(kFilletItems);
  FilletsTypeRecommendationCombo.SetItemIndex(0);
  Rows(FilletsRecommendationGroup, fillets.Top(), kValue, 56, 24)
      .Field(&FilletsRadiusRecommendationCaption, "Радиус:", FilletsRadiusRecommendationEdit,
             &FilletsRadiusRecommendationLabel, "мм", 50);
  close(FilletsRecommendationGroup, 2);

  // From top 20, four one-row subgroups add 200, engagement 102 and fillets 76, so top ends at 398
  // and the group is 402 high.
  RecommendationGroup.SetHeight(top + 4);
}

void ParametersPageControls::BuildPocketColumn() {
  vcl::Control& box = ParametersScrollBox2;
  int top = 0;

  Put(PocketGroup, box, 0, top, 310, 0);
  Titled(PocketGroup, "Карман:");
  // Right column: captions from 8, values at 150 and 80 wide; five rows end at 150, so the pocket
  // group is 154 high.
  Rows pocket(PocketGroup, kGroupTop, 150, 80);
  pocket.Field(&PocketSCaption, "Площадь дна:", PocketSEdit, &PocketSLabel, "см кв.");
  pocket.Field(&PocketHCaption, "Глубина:", PocketHEdit, &PocketHLabel, "мм");
  pocket.Field(&PocketVCaption, "Объем:", PocketVEdit, &PocketVLabel, "см куб.");
  pocket.Field(&PocketRcCaption, "Радиус углов:", PocketRcEdit, &PocketRcLabel, "мм");
  pocket.Field(&PocketRfCaption, "Радиус дна:", PocketRfEdit, &PocketRfLabel, "мм");
  for (vcl::Edit* e : {&PocketSEdit, &PocketHEdit, &PocketVEdit, &PocketRcEdit, &PocketRfEdit}) {
    ReadOnlyEdit(*e);
  }
  PocketGroup.SetHeight(pocket.Top() + 4);
  top += PocketGroup.Height() + 4;

  Put(ToolGroup, box, 0, top, 310, 0);
  Titled(ToolGroup, "Инструмент:");
  Rows tool(ToolGroup, kGroupTop, 150, 80);
  // Line centres the 20-pixel check in the 26-pixel row, one pixel up: 20 + 3 - 1 = 22.
  tool.Line(IdentToolCheck, layout::kPad, 290);
  Titled(IdentToolCheck, "Единый инструмент для всех карманов");
  tool.Field(&ToolDCaption, "Диаметр D:", ToolDEdit, &ToolDLabel, "мм");
  tool.Field(&ToolR1Caption, "Радиус R1:", ToolR1Edit, &ToolR1Label, "мм");
  tool.Field(&ToolLCaption, "Длина L:", ToolLEdit, &ToolLLabel, "мм");
  tool.Field(&ToolFLCaption, "Длина режущей части:", ToolFLEdit, &ToolFlLabel, "мм");
  tool.Field(&ToolZCaption, "Число зубьев:", ToolZSpin);
  ToolZSpin.SetRange(1, 1024);
  ToolZSpin.SetValue(1);
  tool.Field(&ToolRgCaption, "Податливость:", ToolRgEdit, &ToolRgLabel, "мм/Кгс");
  ReadOnlyEdit(ToolRgEdit);
  ToolGroup.SetHeight(tool.Top() + 4);
  top += ToolGroup.Height() + 4;

  Put(OperationGroup, box, 0, top, 310, 0);
  Titled(OperationGroup, "Режим резания:");
  BuildOperationGroup();
}

void ParametersPageControls::BuildOperationGroup() {
  // The same scheme as the recommendations, shifted: manual radio at 140, values at 160, subgroups
  // 298 wide inside OperationGroup.
  constexpr int kManual = 140;
  constexpr int kValue = kManual + 20;
  int top = kGroupTop;
  auto group = [&](vcl::GroupBox& g, const char* caption, vcl::RadioButton& automatic,
                   const char* autoCaption, vcl::RadioButton& manual) {
    Put(g, OperationGroup, layout::kPad, top, 298, 0);
    g.SetCaption(caption);
    RadioPair(g, automatic, autoCaption, manual, kGroupTop, kManual);
  };
  auto close = [&](vcl::GroupBox& g, int rows) {
    g.SetHeight(kGroupTop + rows * kRow + 2);
    top += g.Height() + 2;
  };

  group(CutSpeedGroup, "Скорость резания:", CutSpeedAutoRadio, "Рекомендуемая",
        CutSpeedManualRadio);
  Rows speed(CutSpeedGroup, kGroupTop, kValue, 64);
  speed.Field(nullptr, {}, CutSpeedEdit, &CutSpeedLabel, "м/мин", 60);
  // A second row with its caption at 24 shows the spindle speed next to the cutting speed; its
  // edit is read only.
  Rows(CutSpeedGroup, speed.Top(), kValue, 64, 24)
      .Field(&SpindelSpeedCaption, "Частота вращения:", SpindelSpeedEdit, &SpindelSpeedLabel,
             "об./мин", 60);
  ReadOnlyEdit(SpindelSpeedEdit);
  close(CutSpeedGroup, 2);

  group(ToothFeedGroup, "Подача на зуб:", ToothFeedAutoRadio, "Автоматическая",
        ToothFeedManualRadio);
  Rows feed(ToothFeedGroup, kGroupTop, kValue, 64);
  feed.Field(nullptr, {}, ToothFeedEdit, &ToothFeedLabel, "мм", 60);
  Rows(ToothFeedGroup, feed.Top(), kValue, 64, 24)
      .Field(&TableFeedCaption, "Минутная подача:", TableFeedEdit, &TableFeedLabel, "мм/мин", 60);
  ReadOnlyEdit(TableFeedEdit);
  close(ToothFeedGroup, 2);

  group(CutDepthGroup, "Глубина резания:", CutDepthAutoRadio, "Рекомендуемая", CutDepthManualRadio);
  Rows(CutDepthGroup, kGroupTop, kValue, 64)
      .Field(nullptr, {}, CutDepthSpin, &CutDepthUnit, "% от D", 44);
  // Put by hand in the second row's label slot, 20 + 26 + 4 = 50, under the spin at the value
  // column; closing with two rows leaves room for it.
  Put(ApLabel, CutDepthGroup, kValue, kGroupTop + kRow + layout::kLabelDy, 120, 16);
  CutDepthSpin.SetRange(1, 99999);
  CutDepthSpin.SetValue(100);
  close(CutDepthGroup, 2);

  group(CutStepGroup, "Боковой шаг:", CutStepAutoRadio, "Рекомендуемый", CutStepManualRadio);
  Rows(CutStepGroup, kGroupTop, kValue, 64)
      .Field(nullptr, {}, CutStepSpin, &CutStepUnit, "% от D", 44);
  Put(AeLabel, CutStepGroup, kValue, kGroupTop + kRow + layout::kLabelDy, 120, 16);
  CutStepSpin.SetRange(1, 100);
  CutStepSpin.SetValue(7);
  close(CutStepGroup, 2);

  group(SafetyDistanceGroup, "Расстояние безопасности:", SafetyDistanceAutoRadio, "Рекомендуемое",
        SafetyDistanceManualRadio);
  Rows(SafetyDistanceGroup, kGroupTop, kValue, 64)
      .Field(nullptr, {}, SafetyDistanceEdit, &SafetyDistanceLabel, "мм", 60);
  close(SafetyDistanceGroup, 1);

  group(EngagesGroup, "Врезание:", EngagesTypeAutoRadio, "Рекомендуемое", EngagesTypeManualRadio);
  Rows engages(EngagesGroup, kGroupTop, kValue, 120);
  engages.Field(nullptr, {}, EngagesTypeCombo);
  EngagesTypeCombo.SetItems(kEngageItems);
  EngagesTypeCombo.SetItemIndex(2);
  Rows engageValues(EngagesGroup, engages.Top(), kValue, 64, 24);
  engageValues.Field(&EngagesAngleCaption, "Угол врезания:", EngagesAngleSpin, &EngagesAngleUnit,
                     "град.", 60);
  engageValues.Field(&EngagesSpiralCaption, "Диаметр спирали:", EngagesSpiralSpin,
                     &EngagesSpiralUnit, "% от D", 60);
  EngagesAngleSpin.SetRange(0, 90);
  EngagesAngleSpin.SetValue(5);
  EngagesSpiralSpin.SetRange(1, 100);
  EngagesSpiralSpin.SetValue(90);
  close(EngagesGroup, 3);

  group(FilletsGroup, "Скругления:", FilletsTypeAutoRadio, "Рекомендуемые", FilletsTypeManualRadio);
  Rows fillets(FilletsGroup, kGroupTop, kValue, 120);
  fillets.Field(nullptr, {}, FilletsTypeCombo);
  FilletsTypeCombo.SetItems(kFilletItems);
  FilletsTypeCombo.SetItemIndex(0);
  Rows(FilletsGroup, fillets.Top(), kValue, 64, 24)
      .Field(&FilletsRadiusCaption, "Радиус:", FilletsRadiusEdit, &FilletsRadiusLabel, "мм", 60);
  close(FilletsGroup, 2);

  // Goes after the last operation subgroup at the running top, inside OperationGroup rather than
  // in a subgroup.
  Put(ForecastGroup, OperationGroup, layout::kPad, top, 286, 0);
  Titled(ForecastGroup, "Прогноз:");
  Rows forecast(ForecastGroup, kGroupTop, 140, 50);
  struct Row {
    vcl::Label& caption;
    const char* text;
    vcl::Edit& edit;
    vcl::Label& unit;
  };
  const Row rows[] = {
      {CutForceForecastCaption, "Сила резания:", CutForceForecastEdit, CutForceForecastLabel},
      {CutPowerForecastCaption, "Мощность резания:", CutPowerForecastEdit, CutPowerForecastLabel},
      {ToolDeformationForecastCaption, "Прогиб инструмента:", ToolDeformationForecastEdit,
       ToolDeformationForecastLabel},
      {ToolSigmaForecastCaption, "Напряжение изгиба:", ToolSigmaForecastEdit,
       ToolSigmaForecastLabel},
      {ToolTauForecastCaption, "Напряжение кручения:", ToolTauForecastEdit, ToolTauForecastLabel},
      {ToolMaxSigmaForecastCaption, "Макс. напряжение:", ToolMaxSigmaForecastEdit,
       ToolMaxSigmaForecastLabel},
      {CutForcePersentForecastCaption, "Загрузка:", CutForcePersentForecastEdit,
       CutForcePersentForecastLabel},
  };
  // Each row gets an empty unit caption 90 wide and a read-only edit; seven rows from 20 end at
  // 202, so the group is 206 high.
  for (const Row& r : rows) {
    forecast.Field(&r.caption, r.text, r.edit, &r.unit, {}, 90);
    ReadOnlyEdit(r.edit);
  }
  ForecastGroup.SetHeight(forecast.Top() + 4);
  top += ForecastGroup.Height() + 4;
  // top already counts the forecast's height and its 4-pixel gap, so the group ends 4 pixels below
  // the forecast.
  OperationGroup.SetHeight(top);
}

// ---- Resize rules ----------------------------------------------------------------------------

void ParametersPageControls::HookParametersResizes() {
  // Each rule runs on its own control's resize; the hooks capture this object by reference, so it
  // has to outlive those controls' events.
  layout::HookResizes<ParametersPageControls>(
      *this, {{ParametersPage, &ParametersPageControls::ParametersPageResize},
              {ParametersPanel1, &ParametersPageControls::ParametersPanel1Resize},
              {ParametersScrollBox1, &ParametersPageControls::ParametersScrollBox1Resize},
              {ParametersPanel2, &ParametersPageControls::ParametersPanel2Resize},
              {ParametersScrollBox2, &ParametersPageControls::ParametersScrollBox2Resize}});
}

void ParametersPageControls::ParametersPageResize(vcl::Component& /*sender*/) {
  // With a page 804 wide and the 4-pixel splitter, the left panel gets (804 - 4) / 2 = 400.
  layout::SplitInHalves(ParametersPage, ParametersSplitter, ParametersPanel1);
}

void ParametersPageControls::ParametersPanel1Resize(vcl::Component& /*sender*/) {
  layout::FitLeftColumn(ParametersPanel1, ParametersBevel1, ParametersScrollBox1);
}

void ParametersPageControls::ParametersScrollBox1Resize(vcl::Component& /*sender*/) {
  // The groups follow the box's width down to 290, below which the box scrolls; the resonance
  // groups sit at left 4 and keep 4 pixels each side. With a box 350 wide the groups become 350,
  // the resonance groups 342 and the recommendation subgroups 338.
  MachineGroup.SetWidth(layout::ColumnWidth(ParametersScrollBox1, 290));
  SpindelResonanceGroup.SetWidth(MachineGroup.Width() - 8);
  BlankResonanceGroup.SetWidth(MachineGroup.Width() - 8);
  for (vcl::Control* c : {&ToolMaterialGroup, &BlankGroup, &RecommendationGroup}) {
    c->SetWidth(MachineGroup.Width());
  }
  FitInside(RecommendationGroup, {&CutSpeedRecommendationGroup, &CutDepthRecommendationGroup,
                                  &StepRecommendationGroup, &SafetyDistanceRecommendationGroup,
                                  &EngagesRecommendationGroup, &FilletsRecommendationGroup});
}

void ParametersPageControls::ParametersPanel2Resize(vcl::Component& /*sender*/) {
  const int w = ParametersPanel2.ClientWidth();
  const int h = ParametersPanel2.ClientHeight();
  vcl::Button& key = ApplyParametersKey;
  // With a panel 300 by 400 and the key 100 by 25, the key goes to 100, 373, the bevel to 2, 2 at
  // 298 by 367, and the box to 6, 4 at 2 + 298 - 11 = 289 by 2 + 367 - 7 = 362.
  key.SetBounds((w - key.Width()) / 2, h - key.Height() - 2, key.Width(), key.Height());
  ParametersBevel2.SetBounds(2, 2, w - 2, key.Top() - 6);
  const vcl::Bevel& bevel = ParametersBevel2;
  ParametersScrollBox2.SetBounds(bevel.Left() + 4, bevel.Top() + 2,
                                 bevel.Left() + bevel.Width() - 11,
                                 bevel.Top() + bevel.Height() - 7);
}

void ParametersPageControls::ParametersScrollBox2Resize(vcl::Component& /*sender*/) {
  // Like the left column, with a minimum of 310.
  PocketGroup.SetWidth(layout::ColumnWidth(ParametersScrollBox2, 310));
  ToolGroup.SetWidth(PocketGroup.Width());
  OperationGroup.SetWidth(PocketGroup.Width());
  FitInside(OperationGroup, {&CutSpeedGroup, &ToothFeedGroup, &CutDepthGroup, &CutStepGroup,
                             &SafetyDistanceGroup, &EngagesGroup, &FilletsGroup});
  FitInside(CutStepGroup, {&ForecastGroup});
}

}  // namespace wb
