#pragma once
// Small interface helpers shared by the account pages.
#include <QObject>
#include <functional>

class QWidget;
class QVBoxLayout;
class QString;

namespace AccountUi {

// Runs f(true) when the pointer enters the widget, f(false) when it leaves.
void OnHover(QWidget* w, std::function<void(bool)> f);
// Room left of a titled field for its title (TEditDesc draws its title there).
constexpr int TitleRoom = 200;
// Adds a TEditDesc (designer name) to col, indented so its title fits on the left.
QWidget* AddEditDesc(QWidget* parent, QVBoxLayout* col, const QString& name, bool password = false);
// Adds w to col with a label (designer name) in the title room on its left.
void AddTitled(QWidget* parent, QVBoxLayout* col, QWidget* w, const QString& labelName, const QString& caption);
// A column of fixed width centred on the page; returns its layout.
QVBoxLayout* CentredColumn(QWidget* page, int width, const QString& name);

} // namespace AccountUi
