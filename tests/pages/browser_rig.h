#pragma once
// A window on scripted ports with its result browser hooked, and pockets with their nine
// strategy records built straight into the tree (no calculation).

#include <memory>
#include <string>

#include "../window/window_rig.h"
#include "app/pages/result_browser.h"
#include "app/pockets/pocket_tree.h"
#include "model/records.h"
#include "model/tables.h"

struct BrowserRig : WindowRig {
  BrowserRig() {
    form.PocketTreeView.SetImages(&form.ImageList1);
    browser.HookEvents();
  }
  ~BrowserRig() { areas.Pockets.DestroyAllPockets(); }

  // A 50 × 50 mm pocket, 20 mm deep, with nine strategies at status 0.
  vcl::TreeNode& AddPocket(const std::string& name, double area = 2500, double depth = 20) {
    auto pocket = std::make_unique<wb::TPocketData>();
    pocket->Kind = 1;
    pocket->Area = area;
    pocket->Depth = depth;
    pocket->ToolD = 10;
    pocket->ToolZ = 4;
    pocket->ToolL = 50;
    pocket->ToolFL = 30;
    pocket->CutSpeed = 100;
    chart::Vector3DSeries& contour = areas.Pockets.NewContourSeries();
    contour.AddVector({0, 0, 0, 50, 0, 0});
    contour.AddVector({50, 0, 0, 50, 50, 0});
    pocket->GeometrySeries = &contour;
    wb::TPocketData* raw = pocket.get();
    vcl::TreeNode& node = areas.Pockets.AppendPocketNode(name, std::move(pocket));
    for (int row = 0; row < wb::kOperationCount; ++row) {
      auto op = wb::NewOperation(raw, wb::OperationTable[row].Id);
      areas.Pockets.AppendOperationNode(node, std::string(wb::OperationTable[row].Name),
                                        std::move(op));
    }
    return node;
  }
  static wb::TOperationData& Op(vcl::TreeNode& pocketNode, int row) {
    return *wb::PocketTree::OperationOf(pocketNode.Item(row));
  }
  // Selects a node as the user does (the tree's change handler shows it).
  void Click(vcl::TreeNode& node) {
    form.PocketTreeView.SetSelected(&node);
    form.PocketTreeView.OnClick(form.PocketTreeView);
  }

  wb::ResultBrowser browser{wb::BrowserBindingOf(form, areas)};
};
