#pragma once
#include <QObject>
#include <QString>

class TForm1;
class TWorkerThread;
class QScrollArea;
class TImage;
class TLabel;
class TLayout;
class TMemo;
class TPanel;
class TRectangle;

// The read-only plug view (dialog panel Tag 7): the plug's texts and its photos
// in a horizontal strip, each photo enlarged on a click.
class TPlugView : public QObject {
    Q_OBJECT
public:
    explicit TPlugView(TForm1* form);

    void ShowPlug(const QString& id);
    void OnPlugViewLoaded(TWorkerThread* t);
    void OnViewImageLoaded(TWorkerThread* t);
    void ViewPlugImageClick(TImage* photo);
    void Close();                           // the shading panel's close for Tag 7
    bool PhotoEnlarged() const;
    void CloseEnlargedPhoto();

    // Photo slot geometry of the strip: 105 x 105 at x = slot x 110, y = 5.
    static QRect SlotRect(int slot);

private:
    TForm1* Form;
    TLayout* ViewPlugLayout;
    TRectangle* Rectangle7;
    TPanel* Panel11;
    TLabel* Label189;
    TMemo* Memo5;
    QScrollArea* HorzScrollBox1;
    QWidget* Strip;                         // content of the scroll box
    TLabel* Label190;
    TLabel* Label191;
    TLabel* Label192;
    TLabel* Label193;
    TLabel* Label194;
    int Generation = 0;                     // a new view drops the photos still coming for the old one
    void ClearPhotos();
};
