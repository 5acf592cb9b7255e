// The buffer against the pockets: conflicts with existing results (yellow, the Apply key),
// conflict-free values written at once, and the single tool for all pockets.

#include <utility>

#include "app/pages/parameters_page.h"
#include "app/pages/parameters_texts.h"
#include "app/pockets/pocket_intake.h"
#include "app/pockets/pocket_tree.h"
#include "app/window/form1.h"

namespace wb {

namespace {

// A compared field with its control and, where the group has one, the radio whose automatic
// state gives the button-face colour.
struct Compared {
  bool differs;
  vcl::Control* control;
  const vcl::RadioButton* automatic;
};

void Recolor(const Compared& c) {
  // A value typed wrong stays red until it is valid again.
  if (c.control->Color() == vcl::clRed) return;
  c.control->SetColor(c.differs                               ? vcl::clYellow
                      : c.automatic && c.automatic->Checked() ? vcl::clBtnFace
                                                              : vcl::clWindow);
}

}  // namespace

std::int32_t ParametersPage::SyncPocketParameters(TPocketData* pocket) {
  const TPocketData& b = f_.ShownPocketCopy;
  if (!pocket || b.Flags == 0) return 0;
  TPocketData& p = *pocket;
  const bool shown = pocket == f_.ShownPocket;

  const std::vector<Compared> host = {
      {b.ToolD != p.ToolD, &f_.ToolDEdit, nullptr},
      {b.ToolR1 != p.ToolR1, &f_.ToolR1Edit, nullptr},
      {b.ToolZ != p.ToolZ, &f_.ToolZSpin, nullptr},
      {b.CutDepth != p.CutDepth, &f_.CutDepthSpin, &f_.CutDepthAutoRadio},
      {b.CutStep != p.CutStep, &f_.CutStepSpin, &f_.CutStepAutoRadio},
      {b.SafetyDistance != p.SafetyDistance, &f_.SafetyDistanceEdit, &f_.SafetyDistanceAutoRadio},
      {b.EngagesType != p.EngagesType, &f_.EngagesTypeCombo, &f_.EngagesTypeAutoRadio},
      {b.EngagesAngle != p.EngagesAngle, &f_.EngagesAngleSpin, &f_.EngagesTypeAutoRadio},
      {p.EngagesType == 1 && b.EngagesSpiral != p.EngagesSpiral, &f_.EngagesSpiralSpin,
       &f_.EngagesTypeAutoRadio},
      {b.FilletsType != p.FilletsType, &f_.FilletsTypeCombo, &f_.FilletsTypeAutoRadio},
      {p.FilletsType != 0 && b.FilletsRadius != p.FilletsRadius, &f_.FilletsRadiusEdit,
       &f_.FilletsTypeAutoRadio},
  };
  const std::vector<Compared> neural = {
      {b.ToolD != p.ToolD, &f_.ToolDEdit, nullptr},
      {b.ToolZ != p.ToolZ, &f_.ToolZSpin, nullptr},
      {b.CutDepth != p.CutDepth, &f_.CutDepthSpin, &f_.CutDepthAutoRadio},
      {b.CutStep != p.CutStep, &f_.CutStepSpin, &f_.CutStepAutoRadio},
      {b.SafetyDistance != p.SafetyDistance, &f_.SafetyDistanceEdit, &f_.SafetyDistanceAutoRadio},
      {b.EngagesAngle != p.EngagesAngle, &f_.EngagesAngleSpin, &f_.EngagesTypeAutoRadio},
      {b.CutSpeed != p.CutSpeed, &f_.CutSpeedEdit, &f_.CutSpeedAutoRadio},
      {b.ToothFeed != p.ToothFeed, &f_.ToothFeedEdit, &f_.ToothFeedAutoRadio},
      {b.Rapid != p.Rapid, &f_.RapidEdit, nullptr},
  };
  // The emulation runs at the cutting speed and moves at the rapid feed too.
  const std::vector<Compared> emulation = {
      {b.MaterialIndex != p.MaterialIndex, &f_.MaterialCombo, nullptr},
      {b.CutSpeed != p.CutSpeed, &f_.CutSpeedEdit, &f_.CutSpeedAutoRadio},
      {b.Rapid != p.Rapid, &f_.RapidEdit, nullptr},
  };
  const std::vector<Compared> deflection = {
      {b.ToolL != p.ToolL, &f_.ToolLEdit, nullptr},
      {b.ToolFL != p.ToolFL, &f_.ToolFLEdit, nullptr},
      {b.SpindelResonance != p.SpindelResonance, &f_.SpindelCheck, nullptr},
      {b.SpindelFreq != p.SpindelFreq, &f_.SpindelFreqEdit, nullptr},
      {b.SpindelFrict != p.SpindelFrict, &f_.SpindelFrictEdit, nullptr},
      {b.BlankResonance != p.BlankResonance, &f_.BlankCheck, nullptr},
      {b.BlankFreq != p.BlankFreq, &f_.BlankFreqEdit, nullptr},
      {b.BlankFrict != p.BlankFrict, &f_.BlankFrictEdit, nullptr},
      {b.ToolMaterialYoung != p.ToolMaterialYoung, &f_.ToolMaterialYoungEdit, nullptr},
  };
  auto recolor = [&](const Compared& c) {
    if (!shown) return;
    if (c.control == &f_.SpindelCheck || c.control == &f_.BlankCheck) {
      c.control->SetFontColor(c.differs ? vcl::clLime : vcl::clWindowText);
    } else {
      Recolor(c);
    }
  };
  auto equalOf = [](Compared c) {
    c.differs = false;
    return c;
  };

  std::int32_t mask = 0;
  const std::pair<std::int32_t, const std::vector<Compared>*> groups[] = {
      {1, &host}, {2, &neural}, {4, &emulation}, {8, &deflection}};
  for (const auto& [bit, fields] : groups) {
    if ((p.Flags & bit) == 0) continue;
    for (const Compared& c : *fields) {
      recolor(c);
      if (c.differs) mask |= bit;
    }
  }

  auto paint = [&](const std::vector<Compared>& fields) {
    for (const Compared& c : fields) recolor(equalOf(c));
  };
  if ((mask & 1) == 0) {
    p.ToolR1 = b.ToolR1;
    p.EngagesTypeAuto = b.EngagesTypeAuto;
    p.EngagesType = b.EngagesType;
    p.EngagesSpiral = b.EngagesSpiral;
    p.FilletsTypeAuto = b.FilletsTypeAuto;
    p.FilletsType = b.FilletsType;
    p.FilletsRadius = b.FilletsRadius;
    paint({host[1], host[6], host[8], host[9], host[10]});
  }
  if ((mask & 3) == 0) {
    p.ToolD = b.ToolD;
    p.ToolZ = b.ToolZ;
    p.ToothFeedAuto = b.ToothFeedAuto;
    p.ToothFeed = b.ToothFeed;
    p.CutDepthAuto = b.CutDepthAuto;
    p.CutDepth = b.CutDepth;
    p.CutStepAuto = b.CutStepAuto;
    p.CutStep = b.CutStep;
    p.SafetyDistanceAuto = b.SafetyDistanceAuto;
    p.SafetyDistance = b.SafetyDistance;
    p.EngagesAngle = b.EngagesAngle;
    if ((mask & 4) == 0) {
      p.CutSpeedAuto = b.CutSpeedAuto;
      p.CutSpeed = b.CutSpeed;
      p.Rapid = b.Rapid;
    }
    p.TableFeed = CalcTableFeed(p.ToolZ, p.ToolD, p.CutSpeed, p.ToothFeed);
    for (std::size_t i = 0; i < neural.size(); ++i) {
      const bool emulated = i == 6 || i == 8;  // speed and rapid feed wait for the emulation
      if (!emulated || (mask & 4) == 0) recolor(equalOf(neural[i]));
    }
  }
  if ((mask & 4) == 0) {
    p.MaterialIndex = b.MaterialIndex;
    paint({emulation[0]});
  }
  if ((mask & 8) == 0) {
    p.SpindelResonance = b.SpindelResonance;
    p.SpindelFreq = b.SpindelFreq;
    p.SpindelFrict = b.SpindelFrict;
    p.BlankResonance = b.BlankResonance;
    p.BlankFreq = b.BlankFreq;
    p.BlankFrict = b.BlankFrict;
    p.ToolL = b.ToolL;
    p.ToolFL = b.ToolFL;
    p.ToolMaterialYoung = b.ToolMaterialYoung;
    paint(deflection);
  }
  return mask;
}

bool ParametersPage::HasParameterConflicts() {
  if (!f_.IdentToolCheck.Checked()) return SyncPocketParameters(f_.ShownPocket) > 0;
  vcl::TreeView& tree = f_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    if (TPocketData* p = PocketTree::PocketOf(tree.TopItem(i)); p && SyncPocketParameters(p) > 0) {
      return true;
    }
  }
  return false;
}

void ParametersPage::ApplyParameters(vcl::Component& /*sender*/) {
  const bool single = f_.IdentToolCheck.Checked();
  // In single-tool mode the other pockets are asked about one by one below.
  if (!single || (f_.ShownPocket && SyncPocketParameters(f_.ShownPocket) > 0)) {
    f_.Services.BeepUnlessSilent();
    const vcl::ModalResult answer = f_.Ports().boxes.ShowMessage(
        {std::string(parameters_texts::kApplyHead) + GetPocketName(f_.ShownPocket) +
             std::string(parameters_texts::kApplyTail),
         {},
         vcl::MsgIcon::kConfirmation,
         vcl::MsgButtons::kOkCancel});
    if (answer == vcl::ModalResult::kOk) {
      const std::int32_t mask = SyncPocketParameters(f_.ShownPocket);
      f_.Pockets.InvalidatePocketResults(f_.ShownPocket, mask);
      RefreshApplyKey();
      UpdatePocketTreeIcons();
      ProcessMessages();
    } else {
      ShowPocketParameters(f_.ShownPocket);
      RefreshApplyKey();
    }
  }
  if (single) ApplyToolToAllPockets();
}

void ParametersPage::ParametersPageExit(vcl::Component& sender) {
  if (f_.ApplyParametersKey.Enabled()) ApplyParameters(sender);
  if (&sender == &f_.ParametersPage) ApplyToolToAllPockets();
  HasParameterConflicts();
}

void ParametersPage::ApplyToolToAllPockets() {
  if (!f_.IdentToolCheck.Checked()) return;
  vcl::TreeView& tree = f_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    TPocketData* p = PocketTree::PocketOf(tree.TopItem(i));
    if (!p) continue;
    const std::int32_t mask = SyncPocketParameters(p);
    if (mask <= 0) continue;
    f_.Services.BeepUnlessSilent();
    const vcl::ModalResult answer = f_.Ports().boxes.ShowMessage(
        {std::string(parameters_texts::kIdentToolHead) + GetPocketName(p) +
             std::string(parameters_texts::kApplyTail),
         {},
         vcl::MsgIcon::kConfirmation,
         vcl::MsgButtons::kOkCancel});
    if (answer == vcl::ModalResult::kOk) {
      f_.Pockets.InvalidatePocketResults(p, mask);
      UpdatePocketTreeIcons();
      ProcessMessages();
    }
  }
  RefreshApplyKey();
}

void ParametersPage::IdentToolCheckClick(vcl::Component& /*sender*/) {
  if (!f_.IdentToolCheck.Focused() || !f_.IdentToolCheck.Checked()) return;
  const vcl::ModalResult answer =
      f_.Ports().boxes.ShowMessage({std::string(parameters_texts::kIdentToolQuestion),
                                    {},
                                    vcl::MsgIcon::kConfirmation,
                                    vcl::MsgButtons::kYesNo});
  if (answer == vcl::ModalResult::kYes) {
    ApplyToolToAllPockets();
  } else {
    f_.IdentToolCheck.SetChecked(false);
  }
}

std::string ParametersPage::GetPocketName(const TPocketData* pocket) const {
  std::string name = "кармана";
  if (!pocket) return name;
  const vcl::TreeView& tree = f_.PocketTreeView;
  int n = 0;
  for (int i = 0; i < tree.TopCount(); ++i) {
    const TPocketData* p = PocketTree::PocketOf(tree.TopItem(i));
    if (!p) continue;
    ++n;
    if (p != pocket) continue;
    switch (p->Kind) {
      case 1:
        name = "прямоугольного кармана";
        break;
      case 2:
        name = "цилиндрического кармана";
        break;
      case 3:
        name = "обобщенного кармана";
        break;
      default:
        break;
    }
    return name + " №" + std::to_string(n);
  }
  return name;
}

}  // namespace wb
