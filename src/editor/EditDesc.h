#pragma once
// A one-line edit with a title standing to its left and a description line
// under it that fades in while the edit has the focus. The fixed fields of the
// pages (CEditN) are built with it; the interface texts set its two labels
// through the properties "Title" and "Desc".
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>

class QBoxLayout;
class QPropertyAnimation;
class QGraphicsOpacityEffect;

class TEditDesc : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Desc READ Desc WRITE SetDesc)
public:
    TEditDesc(QWidget* parent, const QString& name);
    ~TEditDesc() override;

    QString Text;                         // kept for layout compatibility; unused
    QPointer<QLabel> TitleLabel;          // objectName "TitleLabel", left of the edit
    QPointer<QLabel> DescLabel;           // objectName "DescLabel", under the edit
    QPropertyAnimation* FadeAnimation = nullptr;
    int TitleWidth = -170;

    QString Title() const;
    void SetTitle(const QString& t);
    QString Desc() const;
    void SetDesc(const QString& d);

    // Opacity of the description line (0 hidden .. 1 shown).
    double DescOpacity() const;

    // The title stands 190 units left of the edit and is at most 180 wide (a
    // longer title wraps): a layout leaves this much room left of the edit.
    static constexpr int TitleRoom = 200;
    // Adds the edit to a column, indented by TitleRoom so its title fits on
    // its left, with room under it for the description line. The row takes
    // no space while the edit is hidden.
    void AddToColumn(QBoxLayout* column);

    // Some fields have no room on their left: their title goes inside as a placeholder.
    void SetTitleShown(bool shown);
    bool TitleShown() const { return ShowTitle; }

    void EditEnter();
    void EditExit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QGraphicsOpacityEffect* DescEffect = nullptr;
    bool ShowTitle = true;
    void PlaceLabels();
};
