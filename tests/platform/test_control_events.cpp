// The event rules of the control models, as a table: each case builds its controls,
// acts in code or as the user, and lists the events that must have fired, in order.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/vcl.h"

namespace {

using Log = std::vector<std::string>;

// Records "<name>.<event>" for every event of the controls it watches.
class Recorder {
 public:
  // Each of the four events gets one handler added, not assigned, so handlers a case adds later
  // run after the recorder's. In ExitHandlerSeesWhereTheFocusWent, "Edit.OnExit" is therefore
  // logged before the lines pushed by the case's own handler. The entry takes its name from the
  // component passed to the handler.
  void Watch(vcl::Control& c) {
    c.OnChange.Add([this](vcl::Component& s) { log.push_back(s.Name() + ".OnChange"); });
    c.OnClick.Add([this](vcl::Component& s) { log.push_back(s.Name() + ".OnClick"); });
    c.OnExit.Add([this](vcl::Component& s) { log.push_back(s.Name() + ".OnExit"); });
    c.OnEnter.Add([this](vcl::Component& s) { log.push_back(s.Name() + ".OnEnter"); });
  }
  // All watched controls append to this one log in firing order, and cases compare it element by
  // element. Cases that must set up focus first clear it, so only the step under test is compared.
  Log log;
};

// A small window: an edit on a page of a page control, a panel beside it with an edit,
// a combo, a spin edit, two check boxes, two grouped radios and a toggle speed button.
struct Window {
  vcl::Form form{"Form"};
  vcl::PageControl pages{"Pages"};
  vcl::TabSheet page1{"Page1"};
  vcl::TabSheet page2{"Page2"};
  vcl::Edit pageEdit{"PageEdit"};
  vcl::Panel panel{"Panel"};
  vcl::Edit edit{"Edit"};
  vcl::ComboBox combo{"Combo"};
  vcl::SpinEdit spin{"Spin"};
  vcl::CheckBox check{"Check"};
  // The group is no control and is not watched. It ties the two radios together, so checking one
  // unchecks the other.
  vcl::RadioButtonGroup group;
  vcl::RadioButton autoRadio{"AutoRadio"};
  vcl::RadioButton manualRadio{"ManualRadio"};
  vcl::SpeedButton pause{"Pause"};
  vcl::Button button{"Button"};
  Recorder rec;

  // Controls are watched only at the end, so events fired while building do not reach the log and
  // every case starts from an empty log. SetValue(100) and autoRadio.SetChecked(true) are examples
  // of such events.
  Window() {
    form.SetBounds(0, 0, 400, 300);
    pages.SetParent(&form);
    pages.SetBounds(0, 0, 200, 300);
    pages.AddPage(page1);
    pages.AddPage(page2);
    pageEdit.SetParent(&page1);
    panel.SetParent(&form);
    panel.SetBounds(200, 0, 200, 300);
    // All eight share the panel, so focus moving among them crosses no container and logs no
    // container OnExit or OnEnter.
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{
             &edit, &combo, &spin, &check, &autoRadio, &manualRadio, &pause, &button}) {
      c->SetParent(&panel);
    }
    combo.SetItems({"По прямым", "По форме", "По спирали"});
    // Cases lean on these numbers. 500 clamps to 128, SetRange(1, 50) pulls 100 down to 50, and
    // SetRange(100, 200) still holds 100.
    spin.SetRange(1, 128);
    spin.SetValue(100);
    autoRadio.SetGroup(&group);
    manualRadio.SetGroup(&group);
    // AutoRadio starts checked, so checking manualRadio switches the group, and
    // RadioAlreadyCheckedFiresNothing finds autoRadio already checked.
    autoRadio.SetChecked(true);
    // As a toggle, each UserClick flips Down, which ToggleUserClickFlipsAndFires checks between
    // and after two clicks.
    pause.SetToggle(true);
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{
             &pages, &page1, &page2, &pageEdit, &panel, &edit, &combo, &spin, &check, &autoRadio,
             &manualRadio, &pause, &button}) {
      rec.Watch(*c);
    }
  }
};

// Each case runs act on a fresh Window. Expected is the exact log, and check, when not null,
// asserts state after the log has been compared.
struct EventCase {
  const char* name;
  std::function<void(Window&)> act;
  Log expected;
  std::function<void(Window&)> check = nullptr;
};

// Lets gtest show a failing parameter by its name rather than as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class ControlEvents : public ::testing::TestWithParam<EventCase> {};

// A new Window per case keeps handlers added by one case out of every other.
TEST_P(ControlEvents, FireAsTheWindowCodeExpects) {
  const EventCase& c = GetParam();
  Window w;
  c.act(w);
  EXPECT_EQ(w.rec.log, c.expected);
  if (c.check) c.check(w);
}

// The last argument names each instantiated test after the case's name, so names must be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ControlEvents,
    ::testing::Values(
        EventCase{"EditSameTextFiresNothing",
                  [](Window& w) {
                    // The first SetText changes the empty text and may fire, so the log is cleared
                    // and only the repeated text is judged.
                    w.edit.SetText("12");
                    w.rec.log.clear();
                    w.edit.SetText("12");
                  },
                  {}},
        EventCase{
            "EditOtherTextFiresOnce", [](Window& w) { w.edit.SetText("13"); }, {"Edit.OnChange"}},
        EventCase{"TypingFiresPerChange",
                  [](Window& w) {
                    // "" to "1" and "1" to "12" are changes, but "12" to "12" is not, which gives
                    // two OnChange entries.
                    w.edit.UserSetText("1");
                    w.edit.UserSetText("12");
                    w.edit.UserSetText("12");
                  },
                  {"Edit.OnChange", "Edit.OnChange"}},
        EventCase{"ReadOnlyEditIgnoresTyping",
                  [](Window& w) {
                    // Read-only turns the user's text away: no event fires and the text stays
                    // empty.
                    w.edit.SetReadOnly(true);
                    w.edit.UserSetText("x");
                  },
                  {},
                  [](Window& w) { EXPECT_EQ(w.edit.Text(), ""); }},
        EventCase{"SpinClampsAndFiresOnce",
                  [](Window& w) { w.spin.SetValue(500); },
                  {"Spin.OnChange"},
                  [](Window& w) {
                    // One OnChange is expected, even though both the value and the text moved from
                    // 100 to 128.
                    EXPECT_EQ(w.spin.Value(), 128);
                    EXPECT_EQ(w.spin.Text(), "128");
                  }},
        EventCase{"SpinSameValueFiresNothing", [](Window& w) { w.spin.SetValue(100); }, {}},
        EventCase{"SpinTypedOutOfRangeIsPutBackOnExit",
                  [](Window& w) {
                    // Trace: focus comes from nowhere, so Panel enters before Spin. The typed
                    // "500" fires OnChange unclamped. Leaving for edit fires Spin.OnExit, then the
                    // put-back to "128" fires a second OnChange, then Edit.OnEnter. Panel neither
                    // exits nor enters, because edit shares it.
                    w.spin.SetFocus();
                    w.spin.UserSetText("500");
                    w.edit.SetFocus();
                  },
                  {"Panel.OnEnter", "Spin.OnEnter", "Spin.OnChange", "Spin.OnExit", "Spin.OnChange",
                   "Edit.OnEnter"},
                  [](Window& w) { EXPECT_EQ(w.spin.Text(), "128"); }},
        EventCase{"ComboIndexInCodeFiresNothing",
                  [](Window& w) { w.combo.SetItemIndex(2); },
                  {},
                  [](Window& w) { EXPECT_EQ(w.combo.SelectedText(), "По спирали"); }},
        EventCase{"ComboIndexOutsideSelectsNothing",
                  [](Window& w) {
                    // An index past the three items selects nothing (-1) rather than keeping index
                    // 1, and code-driven selection fires nothing.
                    w.combo.SetItemIndex(1);
                    w.combo.SetItemIndex(7);
                  },
                  {},
                  [](Window& w) { EXPECT_EQ(w.combo.ItemIndex(), -1); }},
        EventCase{"ComboUserChoiceFiresOnChange",
                  [](Window& w) { w.combo.UserSelect(1); },
                  {"Combo.OnChange"}},
        EventCase{"CheckInCodeFiresOnClick",
                  [](Window& w) {
                    // In code, OnClick fires on each change of state only. The second true changes
                    // nothing, so the log holds two entries.
                    w.check.SetChecked(true);
                    w.check.SetChecked(true);
                    w.check.SetChecked(false);
                  },
                  {"Check.OnClick", "Check.OnClick"}},
        EventCase{"CheckUserClickFiresOnClick",
                  [](Window& w) { w.check.UserClick(); },
                  {"Check.OnClick"},
                  [](Window& w) { EXPECT_TRUE(w.check.Checked()); }},
        EventCase{"DisabledCheckIgnoresTheUser",
                  [](Window& w) {
                    // Disabling the panel shuts out user clicks on the check box inside it. No
                    // focus is held, so no exits fire either.
                    w.panel.SetEnabled(false);
                    w.check.UserClick();
                  },
                  {},
                  [](Window& w) { EXPECT_FALSE(w.check.Checked()); }},
        EventCase{"RadioBecomingCheckedFiresItsOwnOnly",
                  [](Window& w) { w.manualRadio.SetChecked(true); },
                  {"ManualRadio.OnClick"},
                  [](Window& w) {
                    // The group reports the radio now checked. AutoRadio is unchecked without an
                    // OnClick of its own.
                    EXPECT_FALSE(w.autoRadio.Checked());
                    EXPECT_EQ(w.group.Checked(), &w.manualRadio);
                  }},
        EventCase{"RadioAlreadyCheckedFiresNothing",
                  [](Window& w) {
                    // Setting an already-checked radio and clicking it as the user both leave the
                    // state as it was, so nothing fires.
                    w.autoRadio.SetChecked(true);
                    w.autoRadio.UserClick();
                  },
                  {}},
        EventCase{"RadioUncheckedInCodeFiresNothing",
                  [](Window& w) { w.autoRadio.SetChecked(false); },
                  {}},
        EventCase{"PageShownInCodeFiresNothing",
                  [](Window& w) { w.pages.SetActivePage(&w.page2); },
                  {},
                  [](Window& w) {
                    // PageEdit's own visibility is untouched, yet it no longer shows, because its
                    // page is hidden.
                    EXPECT_FALSE(w.pageEdit.Showing());
                    EXPECT_TRUE(w.page2.Showing());
                  }},
        EventCase{"UserTabClickFiresOnce",
                  [](Window& w) {
                    // The first user tab click gives the page control the focus (Pages.OnEnter)
                    // and then changes page. Clicking the page already shown fires nothing.
                    w.pages.UserSelectPage(1);
                    w.pages.UserSelectPage(1);
                  },
                  {"Pages.OnEnter", "Pages.OnChange"}},
        EventCase{"TabClickLeavesTheEditOfThePageOnShow",
                  [](Window& w) {
                    // Focus goes up to the page control itself. PageEdit and Page1 exit, Pages
                    // does not, and no OnEnter fires for the ancestor taking the focus.
                    w.pageEdit.SetFocus();
                    w.rec.log.clear();
                    w.pages.UserSelectPage(1);
                  },
                  {"PageEdit.OnExit", "Page1.OnExit", "Pages.OnChange"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), &w.pages); }},
        EventCase{"TabClickKeepsThePageWhenTheExitKeepsTheFocus",
                  [](Window& w) {
                    w.pageEdit.SetFocus();
                    // Added after the recorder's handler, so "PageEdit.OnExit" is logged first.
                    // Taking the focus back then cancels the page change: no Page1.OnExit, no
                    // OnChange, and page1 stays active.
                    w.pageEdit.OnExit.Add([&w](vcl::Component&) { w.pageEdit.SetFocus(); });
                    w.rec.log.clear();
                    w.pages.UserSelectPage(1);
                  },
                  {"PageEdit.OnExit"},
                  [](Window& w) {
                    EXPECT_EQ(w.pages.ActivePage(), &w.page1);
                    EXPECT_EQ(w.form.FocusedControl(), &w.pageEdit);
                  }},
        EventCase{"ExitHandlerSeesWhereTheFocusWent",
                  [](Window& w) {
                    w.edit.SetFocus();
                    // Runs inside Edit.OnExit, and still logs both lines. By then the form already
                    // reports autoRadio as focused and edit as unfocused, while AutoRadio.OnEnter
                    // comes only after the exit handlers finish.
                    w.edit.OnExit.Add([&w](vcl::Component&) {
                      // A click on a radio: it has the focus before its click arrives.
                      if (w.autoRadio.Focused() && w.form.FocusedControl() == &w.autoRadio) {
                        w.rec.log.push_back("AutoRadio focused");
                      }
                      if (!w.edit.Focused()) w.rec.log.push_back("Edit left");
                    });
                    w.rec.log.clear();
                    w.autoRadio.SetFocus();
                  },
                  {"Edit.OnExit", "AutoRadio focused", "Edit left", "AutoRadio.OnEnter"}},
        EventCase{"ToggleDownInCodeFiresNothing", [](Window& w) { w.pause.SetDown(true); }, {}},
        EventCase{"ToggleUserClickFlipsAndFires",
                  [](Window& w) {
                    // This expectation sits inside act, between the two clicks, to see the first
                    // flip before the second undoes it.
                    w.pause.UserClick();
                    EXPECT_TRUE(w.pause.Down());
                    w.pause.UserClick();
                  },
                  {"Pause.OnClick", "Pause.OnClick"},
                  [](Window& w) { EXPECT_FALSE(w.pause.Down()); }},
        EventCase{
            "FocusFromPageEditToOutside",
            [](Window& w) {
              // Exits run from the inner side out, up to but not including the shared form:
              // PageEdit, Page1, Pages. Enters then run from the outer side in: Panel, Edit.
              w.pageEdit.SetFocus();
              w.rec.log.clear();
              w.edit.SetFocus();
            },
            {"PageEdit.OnExit", "Page1.OnExit", "Pages.OnExit", "Panel.OnEnter", "Edit.OnEnter"}},
        EventCase{"FocusWithinTheSameContainerLeavesNoContainer",
                  [](Window& w) {
                    w.edit.SetFocus();
                    w.rec.log.clear();
                    // Edit and combo share the panel, so only the two controls themselves fire.
                    w.combo.SetFocus();
                  },
                  {"Edit.OnExit", "Combo.OnEnter"}},
        EventCase{"SpeedButtonTakesNoFocus",
                  [](Window& w) {
                    w.edit.SetFocus();
                    w.rec.log.clear();
                    // A speed button refuses focus: SetFocus returns false, edit keeps the focus,
                    // and no event fires.
                    EXPECT_FALSE(w.pause.SetFocus());
                  },
                  {},
                  [](Window& w) { EXPECT_TRUE(w.edit.Focused()); }},
        EventCase{"HidingTheFocusedEditLeavesToTheWindow",
                  [](Window& w) {
                    w.edit.SetFocus();
                    w.rec.log.clear();
                    // With nowhere to go, focus leaves the edit and its panel and rests on no
                    // control. No OnEnter follows.
                    w.edit.SetVisible(false);
                  },
                  {"Edit.OnExit", "Panel.OnExit"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), nullptr); }},
        EventCase{"DisablingTheContainerOfTheFocusLeavesItToo",
                  [](Window& w) {
                    w.spin.SetFocus();
                    w.rec.log.clear();
                    // Spin holds the valid "100", so unlike SpinTypedOutOfRange no OnChange fires
                    // when it is left.
                    w.panel.SetEnabled(false);
                  },
                  {"Spin.OnExit", "Panel.OnExit"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), nullptr); }},
        EventCase{"PageShownInCodeOverTheFocusLeavesIt",
                  [](Window& w) {
                    w.pageEdit.SetFocus();
                    w.rec.log.clear();
                    // A page switch made in code still forces focus off the hidden page, exiting
                    // up through Pages, but fires no Pages.OnChange.
                    w.pages.SetActivePage(&w.page2);
                  },
                  {"PageEdit.OnExit", "Page1.OnExit", "Pages.OnExit"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), nullptr); }},
        EventCase{"HidingAnotherControlLeavesTheFocus",
                  [](Window& w) {
                    w.edit.SetFocus();
                    w.rec.log.clear();
                    // Neither hidden nor disabled control lies on the focus path, so edit keeps
                    // the focus and nothing fires.
                    w.combo.SetVisible(false);
                    w.pages.SetEnabled(false);
                  },
                  {},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), &w.edit); }},
        EventCase{"HiddenControlsExitCannotKeepTheFocus",
                  [](Window& w) {
                    w.edit.SetFocus();
                    // Unlike TabClickKeepsThePage, the handler's SetFocus fails here, because edit
                    // is already disabled when its OnExit runs.
                    w.edit.OnExit.Add([&w](vcl::Component&) { EXPECT_FALSE(w.edit.SetFocus()); });
                    w.rec.log.clear();
                    w.edit.SetEnabled(false);
                  },
                  {"Edit.OnExit", "Panel.OnExit"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), nullptr); }},
        EventCase{"HiddenControlsExitMayMoveTheFocusOn",
                  [](Window& w) {
                    w.edit.SetFocus();
                    // The handler sends focus to combo in the same panel, so Panel.OnExit never
                    // fires and the hide's own leaving is dropped.
                    w.edit.OnExit.Add([&w](vcl::Component&) { w.combo.SetFocus(); });
                    w.rec.log.clear();
                    w.edit.SetVisible(false);
                  },
                  {"Edit.OnExit", "Combo.OnEnter"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), &w.combo); }},
        EventCase{"SpinRangeMovesTheValueAndTheText",
                  [](Window& w) { w.spin.SetRange(1, 50); },
                  {"Spin.OnChange"},
                  [](Window& w) {
                    // A narrower range pulls 100 down to the new maximum, moving the text with it,
                    // and fires one OnChange.
                    EXPECT_EQ(w.spin.Text(), "50");
                    EXPECT_EQ(w.spin.Value(), 50);
                  }},
        EventCase{"SpinRangeHoldingTheValueFiresNothing",
                  [](Window& w) { w.spin.SetRange(100, 200); },
                  {},
                  [](Window& w) { EXPECT_EQ(w.spin.Text(), "100"); }},
        EventCase{"SpinRangeLeavesATextThatIsNoNumber",
                  [](Window& w) {
                    // A text that is no number is left as it is by SetRange, which fires nothing.
                    // Value then reads as the new minimum, 5.
                    w.spin.SetText("abc");
                    w.rec.log.clear();
                    w.spin.SetRange(5, 10);
                  },
                  {},
                  [](Window& w) {
                    EXPECT_EQ(w.spin.Text(), "abc");
                    EXPECT_EQ(w.spin.Value(), 5);
                  }},
        EventCase{"ExitHandlerBringsTheUserBack",
                  [](Window& w) {
                    w.edit.SetFocus();
                    w.edit.OnExit.Add([&w](vcl::Component&) { w.edit.SetFocus(); });
                    w.rec.log.clear();
                    // SetFocus reports false when an exit handler takes the focus back, and combo
                    // gets no OnEnter.
                    EXPECT_FALSE(w.combo.SetFocus());
                  },
                  {"Edit.OnExit"},
                  [](Window& w) { EXPECT_EQ(w.form.FocusedControl(), &w.edit); }}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

// A window whose controls a handler may destroy: a spin edit and a combo in a panel inside a
// group box, and a button beside the group. The spin edit has the focus.
struct FragileWindow {
  // Declared first, so the recorder is built first and destroyed last, outliving every control
  // whose handlers push into its log.
  Recorder rec;
  vcl::Form form{"Form"};
  // Owning controls through unique_ptr lets a handler destroy one mid-event with reset. A reset
  // member then yields null from get().
  std::unique_ptr<vcl::GroupBox> group = std::make_unique<vcl::GroupBox>("Group");
  std::unique_ptr<vcl::Panel> panel = std::make_unique<vcl::Panel>("Panel");
  std::unique_ptr<vcl::SpinEdit> spin = std::make_unique<vcl::SpinEdit>("Spin");
  std::unique_ptr<vcl::ComboBox> combo = std::make_unique<vcl::ComboBox>("Combo");
  std::unique_ptr<vcl::Button> button = std::make_unique<vcl::Button>("Button");

  FragileWindow() {
    group->SetParent(&form);
    panel->SetParent(group.get());
    spin->SetParent(panel.get());
    combo->SetParent(panel.get());
    button->SetParent(&form);
    spin->SetRange(1, 10);
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{
             group.get(), panel.get(), spin.get(), combo.get(), button.get()}) {
      rec.Watch(*c);
    }
    // Spin takes the focus holding "50", outside 1..10. Leaving it therefore fires OnChange after
    // OnExit as the text is put back, giving handlers a later event to destroy from.
    spin->SetFocus();
    spin->UserSetText("50");  // out of range: put back when left, after OnExit
    rec.log.clear();
  }
};

// focusAfter is a function, read after act, because the control it names may only exist, or be
// gone, once the handlers have run.
struct DestroyCase {
  const char* name;
  std::function<void(FragileWindow&)> arrange;  // adds the handler that destroys
  std::function<void(FragileWindow&)> act;
  Log expected;
  // Checked against the form's focused control, which must never point at a destroyed control.
  std::function<vcl::Control*(FragileWindow&)> focusAfter;
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class DestroyedInAHandler : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyedInAHandler, EndsTheChainAndNeverFocusesTheDead) {
  const DestroyCase& c = GetParam();
  FragileWindow w;
  c.arrange(w);
  c.act(w);
  EXPECT_EQ(w.rec.log, c.expected);
  EXPECT_EQ(w.form.FocusedControl(), c.focusAfter(w));
}

const auto kToButton = [](FragileWindow& w) { w.button->SetFocus(); };
const auto kToCombo = [](FragileWindow& w) { w.combo->SetFocus(); };
const auto kNone = [](FragileWindow&) -> vcl::Control* { return nullptr; };
const auto kButton = [](FragileWindow& w) -> vcl::Control* { return w.button.get(); };

INSTANTIATE_TEST_SUITE_P(
    Focus, DestroyedInAHandler,
    ::testing::Values(
        DestroyCase{"ExitDestroysItsControl",
                    [](FragileWindow& w) {
                      // Destroying spin in its own OnExit ends that chain: "late" never runs, no
                      // OnChange or container exit is logged, yet the button is still entered.
                      w.spin->OnExit.Add([&w](vcl::Component&) { w.spin.reset(); });
                      // A later handler of the destroyed list must not run.
                      w.spin->OnExit.Add([&w](vcl::Component&) { w.rec.log.push_back("late"); });
                    },
                    kToButton,
                    {"Spin.OnExit", "Button.OnEnter"},
                    kButton},
        DestroyCase{"ExitDestroysTheContainer",
                    [](FragileWindow& w) {
                      w.spin->OnExit.Add([&w](vcl::Component&) { w.panel.reset(); });
                    },
                    kToButton,
                    {"Spin.OnExit", "Button.OnEnter"},
                    kButton},
        DestroyCase{"ContainerExitDestroysTheOuterContainer",
                    [](FragileWindow& w) {
                      // Destroyed from Panel.OnExit, the group logs no exit of its own, and focus
                      // still reaches the button.
                      w.panel->OnExit.Add([&w](vcl::Component&) { w.group.reset(); });
                    },
                    kToButton,
                    {"Spin.OnExit", "Spin.OnChange", "Panel.OnExit", "Button.OnEnter"},
                    kButton},
        DestroyCase{"ExitDestroysTheTarget",
                    [](FragileWindow& w) {
                      // All exits run, but with its target gone no OnEnter fires, and focus rests
                      // on no control.
                      w.spin->OnExit.Add([&w](vcl::Component&) { w.button.reset(); });
                    },
                    kToButton,
                    {"Spin.OnExit", "Spin.OnChange", "Panel.OnExit", "Group.OnExit"},
                    kNone},
        DestroyCase{"ExitDestroysTheContainerOfTheTarget",
                    [](FragileWindow& w) {
                      // Destroying the panel that holds combo stops the move right after
                      // Spin.OnExit, and focus rests on no control.
                      w.spin->OnExit.Add([&w](vcl::Component&) { w.panel.reset(); });
                    },
                    kToCombo,
                    {"Spin.OnExit"},
                    kNone},
        DestroyCase{
            "EnterDestroysTheTarget",
            [](FragileWindow& w) {
              // The button fires its OnEnter and then dies in it, so the form must not keep
              // pointing at it.
              w.button->OnEnter.Add([&w](vcl::Component&) { w.button.reset(); });
            },
            kToButton,
            {"Spin.OnExit", "Spin.OnChange", "Panel.OnExit", "Group.OnExit", "Button.OnEnter"},
            kNone},
        DestroyCase{"ChangeOnLeavingDestroysTheControl",
                    [](FragileWindow& w) {
                      // Destroyed by the OnChange of the put-back, so the container exits are
                      // skipped and the button is entered.
                      w.spin->OnChange.Add([&w](vcl::Component&) { w.spin.reset(); });
                    },
                    kToButton,
                    {"Spin.OnExit", "Spin.OnChange", "Button.OnEnter"},
                    kButton},
        DestroyCase{
            "HiddenControlsExitDestroysIt",
            [](FragileWindow& w) { w.spin->OnExit.Add([&w](vcl::Component&) { w.spin.reset(); }); },
            [](FragileWindow& w) { w.spin->SetVisible(false); },
            {"Spin.OnExit"},
            kNone}),
    [](const ::testing::TestParamInfo<DestroyCase>& info) { return info.param.name; });

// A handler list changed by one of its own handlers: a handler removed or replaced before
// its turn does not run in that round; one added runs from the next round on.
TEST(ControlEvents, HandlerListChangedWhileItRuns) {
  struct Case {
    const char* name;
    // Handler "a" runs first and changes the list; "b" and "c" follow.
    std::function<void(vcl::NotifyEvent&, int idB, Log&)> change;
    // Expected order in the click that makes the change.
    Log firstRound;
    // Expected order in the following click, with the change already made.
    Log secondRound;
  };
  const Case cases[] = {
      {"RemovesALaterOne",
       [](vcl::NotifyEvent& e, int idB, Log&) { e.Remove(idB); },
       {"a", "c"},
       {"a", "c"}},
      {"RemovesItself",
       [](vcl::NotifyEvent& e, int, Log&) { e.Remove(1); },
       {"a", "b", "c"},
       {"b", "c"}},
      {"AddsOne",
       [](vcl::NotifyEvent& e, int, Log& log) {
         // Added during the first round, "d" runs from the second round on.
         e.Add([&log](vcl::Component&) { log.push_back("d"); });
       },
       {"a", "b", "c"},
       {"a", "b", "c", "d"}},
      {"ReplacesTheList",
       [](vcl::NotifyEvent& e, int, Log& log) {
         // Assignment replaces the whole list at once, so "b" and "c" are skipped in the very
         // round that replaces them.
         e = [&log](vcl::Component&) { log.push_back("e"); };
       },
       {"a"},
       {"e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::Button button("Button");
    Log log;
    int idB = 0;
    // Applies the change only once across both clicks. Without it, AddsOne would add another "d"
    // each round.
    bool changed = false;
    // The first Add gets id 1.
    button.OnClick.Add([&](vcl::Component&) {
      log.push_back("a");
      if (!changed) {
        changed = true;
        c.change(button.OnClick, idB, log);
      }
    });
    // Add returns the handler's id. Handler "a" captures idB by reference, so it reads this value
    // when the click runs.
    idB = button.OnClick.Add([&log](vcl::Component&) { log.push_back("b"); });
    button.OnClick.Add([&log](vcl::Component&) { log.push_back("c"); });
    // Click fires OnClick from code, running the list in order.
    button.Click();
    EXPECT_EQ(log, c.firstRound);
    log.clear();
    button.Click();
    EXPECT_EQ(log, c.secondRound);
  }
}

TEST(ControlEvents, SelectAllCountsCharactersAndNewTextSelectsNothing) {
  vcl::Edit edit("Edit");
  // The text is six characters but more bytes, since each Cyrillic letter takes two bytes in
  // UTF-8. A length of 6 shows selection counts characters.
  edit.SetText("1,5 мм");
  edit.SelectAll();
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_EQ(edit.SelLength(), 6);
  // Only two characters follow position 4, so a length of 10 is cut to 2.
  edit.SetSelection(4, 10);
  EXPECT_EQ(edit.SelLength(), 2);
  edit.SetText("2");
  EXPECT_EQ(edit.SelLength(), 0);
}

TEST(ControlEvents, ControlOnAHiddenPageCannotTakeFocus) {
  Window w;
  // Page2 hides page1, so pageEdit cannot show, its SetFocus fails, and the form holds no focus.
  w.pages.SetActivePage(&w.page2);
  EXPECT_FALSE(w.pageEdit.SetFocus());
  EXPECT_EQ(w.form.FocusedControl(), nullptr);
}

TEST(ControlEvents, DestroyedFocusedControlIsForgotten) {
  vcl::Form form("Form");
  auto edit = std::make_unique<vcl::Edit>("Edit");
  edit->SetParent(&form);
  ASSERT_TRUE(edit->SetFocus());
  // Destroying the focused control must clear the form's pointer to it, so it never refers to a
  // destroyed control.
  edit.reset();
  EXPECT_EQ(form.FocusedControl(), nullptr);
}

TEST(ControlEvents, HandlerAssignmentReplacesAndAddAppends) {
  vcl::Button button("Button");
  int first = 0, second = 0, third = 0;
  // This handler is replaced by the next assignment before any click, so it never runs.
  button.OnClick = [&](vcl::Component&) { ++first; };
  button.OnClick = [&](vcl::Component&) { ++second; };
  // Added beside the assigned handler, it runs in the first click only, being removed by its id
  // before the second.
  const int id = button.OnClick.Add([&](vcl::Component&) { ++third; });
  button.Click();
  button.OnClick.Remove(id);
  button.Click();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(third, 1);
}

}  // namespace
