// The buffer against the pockets: conflicts with existing results (yellow, the Apply key),
// conflict-free values written at once, and the single tool for all pockets.

#include <algorithm>

#include "app/pages/parameters_page.h"
#include "app/pages/parameters_texts.h"
#include "app/pockets/pocket_intake.h"
#include "app/pockets/pocket_tree.h"
#include "app/services/event_log.h"
#include "app/services/shared_services.h"

namespace wb {

// Compares the buffer with the pocket and writes into the pocket every value that conflicts with
// none of its results. It returns the mask of result groups whose values differ, and callers treat
// any mask above 0 as a conflict.
std::int32_t ParametersPage::SyncPocketParameters(TPocketData* pocket) {
  const TPocketData& b = b_.ShownPocketCopy;
  // With a null pocket or a buffer whose Flags are 0, nothing is compared or written and no
  // conflict is reported.
  if (!pocket || b.Flags == 0) return 0;
  TPocketData& p = *pocket;
  // Only the pocket on display has its controls recoloured; other pockets are compared and written
  // silently.
  const bool shown = pocket == b_.ShownPocket;
  // Yellow for a difference (lime on a switch's text), else the colour of its radio; a value
  // typed wrong stays red until it is valid again.
  const auto recolor = [&](const Field& field, bool differs) {
    if (!shown) return;
    if (field.kind == Kind::kSwitch) {
      field.control->SetFontColor(differs ? vcl::clLime : vcl::clWindowText);
      return;
    }
    if (field.control->Color() == vcl::clRed) return;
    field.control->SetColor(differs                                            ? vcl::clYellow
                            : field.group && field.group->automatic->Checked() ? vcl::clBtnFace
                                                                               : vcl::clWindow);
  };

  std::int32_t mask = 0;
  for (const Field& field : fields_) {
    // A field is compared only for groups the pocket has set in its Flags: compared 0b0110 against
    // Flags 0b0100 gives groups 0b0100, and Flags 0b0001 skips the field.
    const std::int32_t groups = field.compared & p.Flags;
    if (groups == 0) continue;
    // A comparedWhile predicate that returns false makes the field count as equal, whatever the
    // values.
    const bool differs =
        (!field.comparedWhile || field.comparedWhile(p)) &&
        (field.real ? b.*(field.real) != p.*(field.real) : b.*(field.whole) != p.*(field.whole));
    recolor(field, differs);
    if (differs) mask |= groups;
  }

  // The pocket takes every value whose groups are free, with its group's flag.
  bool feedChanged = false;
  for (const Field& field : fields_) {
    // A value whose written groups overlap the conflict mask stays unwritten, so the pocket keeps
    // it until the user accepts invalidating those results.
    if (!field.compared || (field.written & mask) != 0) continue;
    if (field.real) p.*(field.real) = b.*(field.real);
    if (field.whole) p.*(field.whole) = b.*(field.whole);
    // The leading field of a group also carries the group's automatic flag into the pocket.
    if (field.leadsGroup) p.*(field.group->flag) = b.*(field.group->flag);
    feedChanged = feedChanged || field.feedsTableFeed;
    recolor(field, false);
  }
  // The table feed is recomputed once, after all copies, and only if a copied field feeds it.
  if (feedChanged) p.TableFeed = CalcTableFeed(p.ToolZ, p.ToolD, p.CutSpeed, p.ToothFeed);
  return mask;
}

bool ParametersPage::HasParameterConflicts() {
  if (!c_.IdentToolCheck.Checked()) return SyncPocketParameters(b_.ShownPocket) > 0;
  vcl::TreeView& tree = b_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    // The loop stops at the first conflicting pocket, so later pockets are not synced by this
    // call.
    if (TPocketData* p = PocketTree::PocketOf(tree.TopItem(i)); p && SyncPocketParameters(p) > 0) {
      return true;
    }
  }
  return false;
}

void ParametersPage::ApplyParameters(vcl::Component& sender) {
  // A press of the Apply key asks again about pockets declined before; calls from the page exit
  // keep the list.
  if (&sender == &c_.ApplyParametersKey) keptInConflict_.clear();
  const bool single = c_.IdentToolCheck.Checked();
  // In single-tool mode the other pockets are asked about one by one below.
  if (!single || (b_.ShownPocket && SyncPocketParameters(b_.ShownPocket) > 0)) {
    b_.Services.BeepUnlessSilent();
    const vcl::ModalResult answer = b_.Ports.boxes.ShowMessage(
        {std::string(parameters_texts::kApplyHead) + GetPocketName(b_.ShownPocket) +
             std::string(parameters_texts::kApplyTail),
         {},
         vcl::MsgIcon::kConfirmation,
         vcl::MsgButtons::kOkCancel});
    if (answer == vcl::ModalResult::kOk) {
      // The mask is taken again after the answer, so it names the groups to invalidate at that
      // moment.
      const std::int32_t mask = SyncPocketParameters(b_.ShownPocket);
      b_.Pockets.InvalidatePocketResults(b_.ShownPocket, mask);
      RefreshApplyKey();
      UpdatePocketTreeIcons();
      ProcessMessages();
    } else {
      // Cancel reloads the shown pocket's stored values into the controls, dropping the buffer's
      // edits.
      ShowPocketParameters(b_.ShownPocket);
      RefreshApplyKey();
    }
  }
  if (single) ApplyToolToAllPockets();
}

void ParametersPage::ParametersPageExit(vcl::Component& sender) {
  // The focus leaving the page starts a leave; a tree click's own call continues it.
  if (&sender == &b_.Page) keptInConflict_.clear();
  // In single-tool mode ApplyParameters has gone through every pocket already.
  const bool applied = c_.ApplyParametersKey.Enabled();
  const bool single = c_.IdentToolCheck.Checked();
  if (applied) ApplyParameters(sender);
  // Without this call, a leave in single-tool mode with the Apply key disabled would never reach
  // the other pockets.
  if (&sender == &b_.Page && !(applied && single)) ApplyToolToAllPockets();
  // Called for its side effects: recolouring and writing the conflict-free values.
  HasParameterConflicts();
}

void ParametersPage::ApplyToolToAllPockets() {
  if (!c_.IdentToolCheck.Checked()) return;
  vcl::TreeView& tree = b_.PocketTreeView;
  for (int i = 0; i < tree.TopCount(); ++i) {
    TPocketData* p = PocketTree::PocketOf(tree.TopItem(i));
    if (!p) continue;
    const std::int32_t mask = SyncPocketParameters(p);
    // Pockets without a conflict, or declined earlier in this pass, are not asked about.
    if (mask <= 0 || std::ranges::find(keptInConflict_, p) != keptInConflict_.end()) continue;
    b_.Services.BeepUnlessSilent();
    const vcl::ModalResult answer = b_.Ports.boxes.ShowMessage(
        {std::string(parameters_texts::kIdentToolHead) + GetPocketName(p) +
             std::string(parameters_texts::kApplyTail),
         {},
         vcl::MsgIcon::kConfirmation,
         vcl::MsgButtons::kOkCancel});
    if (answer == vcl::ModalResult::kOk) {
      b_.Pockets.InvalidatePocketResults(p, mask);
      UpdatePocketTreeIcons();
      ProcessMessages();
    } else {
      // The declined pocket is skipped by later calls until keptInConflict_ is cleared.
      keptInConflict_.push_back(p);
    }
  }
  RefreshApplyKey();
}

void ParametersPage::IdentToolCheckClick(vcl::Component& /*sender*/) {
  // Only a check the user makes with the box focused asks; unchecking, or a change set from code,
  // does nothing.
  if (!c_.IdentToolCheck.Focused() || !c_.IdentToolCheck.Checked()) return;
  const vcl::ModalResult answer =
      b_.Ports.boxes.ShowMessage({std::string(parameters_texts::kIdentToolQuestion),
                                  {},
                                  vcl::MsgIcon::kConfirmation,
                                  vcl::MsgButtons::kYesNo});
  if (answer == vcl::ModalResult::kYes) {
    keptInConflict_.clear();
    ApplyToolToAllPockets();
  } else {
    c_.IdentToolCheck.SetChecked(false);
  }
}

// Counts only top-level items that carry a pocket: a Kind 2 pocket in the third such item gives
// "цилиндрического кармана №3". A null or unlisted pocket gives plain "кармана".
std::string ParametersPage::GetPocketName(const TPocketData* pocket) const {
  std::string name = "кармана";
  if (!pocket) return name;
  const vcl::TreeView& tree = b_.PocketTreeView;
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
