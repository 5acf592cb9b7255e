#pragma once
// Finds the texts of a Qt window that are wider than the room their widget gives them: labels,
// check and radio boxes, keys, group titles, tab rows, tree items, edits, spin boxes and the
// chosen item of combo boxes. Each finding names the widget (its object name), the text, and
// the pixels it needs and has.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionSpinBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <string>
#include <vector>

namespace captionfit {

struct Cut {
  std::string widget;  // object name of the widget ("PageControl1 tab ЧПУ" for a tab)
  std::string text;
  int needs = 0;
  int has = 0;
  std::string Describe() const {
    return widget + ": «" + text + "» needs " + std::to_string(needs) + " px, has " +
           std::to_string(has);
  }
};

inline int TextWidth(const QWidget& w, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, w.fontMetrics().horizontalAdvance(line));
  }
  return widest;
}

inline std::string Name(const QWidget& w) {
  const QString name = w.objectName();
  return name.isEmpty() ? std::string(w.metaObject()->className()) : name.toStdString();
}

inline void Check(std::vector<Cut>& cuts, const QWidget& w, const std::string& name,
                  const QString& text, int has) {
  if (text.isEmpty()) return;
  const int needs = TextWidth(w, text);
  if (needs > has) cuts.push_back({name, text.toStdString(), needs, has});
}

// Room for a button's or a check box's text: its contents rectangle as the style lays it out.
inline int ButtonRoom(const QAbstractButton& b, QStyle::SubElement element) {
  QStyleOptionButton option;
  option.initFrom(&b);
  option.text = b.text();
  option.icon = b.icon();
  option.iconSize = b.iconSize();
  QRect r = b.style()->subElementRect(element, &option, &b);
  if (element == QStyle::SE_CheckBoxContents || element == QStyle::SE_RadioButtonContents) {
    // The style pads the text by one pixel on each side inside that rectangle.
    return r.width() - 2;
  }
  // Text stands inside the key's bevel.
  const int frame = b.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &b);
  return r.width() - 2 * frame;
}

inline void CheckWidget(std::vector<Cut>& cuts, QWidget& w) {
  const std::string name = Name(w);
  if (auto* label = qobject_cast<QLabel*>(&w)) {
    if (label->wordWrap()) return;
    Check(cuts, w, name, label->text(), label->contentsRect().width());
  } else if (auto* check = qobject_cast<QCheckBox*>(&w)) {
    Check(cuts, w, name, check->text(), ButtonRoom(*check, QStyle::SE_CheckBoxContents));
  } else if (auto* radio = qobject_cast<QRadioButton*>(&w)) {
    Check(cuts, w, name, radio->text(), ButtonRoom(*radio, QStyle::SE_RadioButtonContents));
  } else if (auto* push = qobject_cast<QPushButton*>(&w)) {
    Check(cuts, w, name, push->text(), ButtonRoom(*push, QStyle::SE_PushButtonContents));
  } else if (auto* tool = qobject_cast<QToolButton*>(&w)) {
    if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || !tool->icon().isNull()) return;
    Check(cuts, w, name, tool->text(), tool->width() - 4);
  } else if (auto* group = qobject_cast<QGroupBox*>(&w)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    // The label's rectangle is as wide as the title needs; the frame's inside is the room.
    const QRect frame = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                       QStyle::SC_GroupBoxFrame, group);
    Check(cuts, w, name, group->title(), frame.width() - 2 * 8);
  } else if (auto* tabs = qobject_cast<QTabBar*>(&w)) {
    // Every tab shows whole in the row: no scroll arrows, no elided text.
    const int needs = tabs->sizeHint().width();  // every tab at its own width
    if (needs > tabs->width()) {
      QString all;
      for (int i = 0; i < tabs->count(); ++i) all += (i ? " | " : "") + tabs->tabText(i);
      const std::string owner = tabs->parentWidget() ? Name(*tabs->parentWidget()) : name;
      cuts.push_back({owner + " tabs", all.toStdString(), needs, tabs->width()});
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(&w)) {
    // The room is what the style leaves of the item's cell, as the view lays it out, for the
    // text after the indentation and the picture, less the margins it keeps on both sides of
    // the text: where the view elides.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      QTreeWidgetItem* item = *it;
      QStyleOptionViewItem option;
      option.initFrom(tree->viewport());
      option.rect = tree->visualItemRect(item);
      if (option.rect.isEmpty()) continue;  // under a closed node
      option.font = tree->font();
      option.fontMetrics = tree->fontMetrics();
      option.text = item->text(0);
      option.features = QStyleOptionViewItem::HasDisplay;
      option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      if (!item->icon(0).isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = item->icon(0);
        // A view without an icon size of its own draws its pictures at the style's small size.
        const int small = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
        option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(small, small);
        option.decorationPosition = QStyleOptionViewItem::Left;
      }
      const QRect text = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
      const int needs = text.left() + margin + TextWidth(*tree, option.text) + margin;
      const int has = text.right() + 1;
      if (needs > has) cuts.push_back({name + " item", option.text.toStdString(), needs, has});
    }
  } else if (auto* spin = qobject_cast<QSpinBox*>(&w)) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxEditField;
    const QRect field = spin->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                      QStyle::SC_SpinBoxEditField, spin);
    Check(cuts, w, name, spin->text(), field.width() - 4);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
    if (qobject_cast<QSpinBox*>(w.parentWidget()) || qobject_cast<QComboBox*>(w.parentWidget())) {
      return;  // measured with its spin or combo box
    }
    const QMargins m = edit->textMargins();
    // A line edit keeps two pixels of its own on each side inside the frame.
    const int frame =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    Check(cuts, w, name, edit->text(), edit->width() - 2 * frame - 4 - m.left() - m.right());
  } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.subControls = QStyle::SC_ComboBoxEditField;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    Check(cuts, w, name, combo->currentText(), field.width() - 2);
  }
}

// Every widget under `root` (itself included).
inline std::vector<Cut> CutTexts(QWidget& root) {
  std::vector<Cut> cuts;
  CheckWidget(cuts, root);
  for (QWidget* w : root.findChildren<QWidget*>()) CheckWidget(cuts, *w);
  return cuts;
}

}  // namespace captionfit
