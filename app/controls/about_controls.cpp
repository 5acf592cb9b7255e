/*
 * Lays out the About page: a title label and four text labels stacked from a fixed top, each with
 * its caption set.
 */
#include "app/controls/about_controls.h"

#include "app/controls/form_layout.h"

namespace wb {

using layout::Put;

void AboutPageControls::BuildAboutPage() {
  Put(AboutTitleLabel, AboutPage, 24, 24, 700, 20);
  AboutTitleLabel.SetCaption("Synavor: анализ и оптимизация фрезерной обработки карманов");
  const char* lines[] = {
      "Траектории инструмента по стратегиям САМ системы и клеточной нейронной сети.",
      "Эмуляция резания с защитой от перегрузок: сила, время и производительность обработки.",
      "Прогиб инструмента и спектр силы резания с учетом резонанса шпинделя и заготовки.",
      "Сравнение стратегий, программы ЧПУ, сохранение и загрузка результатов расчетов.",
  };
  vcl::Label* labels[] = {&AboutTextLabel1, &AboutTextLabel2, &AboutTextLabel3, &AboutTextLabel4};
  // Each label is 36 high on a 40 step, so the four sit at tops 64, 104, 144 and 184 with a
  // 4-pixel gap between them.
  int top = 64;
  for (int i = 0; i < 4; ++i) {
    Put(*labels[i], AboutPage, 24, top, 740, 36);
    labels[i]->SetCaption(lines[i]);
    top += 40;
  }
}

}  // namespace wb
