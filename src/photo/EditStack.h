#pragma once
// The photo editor's edits, applied one on top of the other in the order
// they were made: turn, mirror, filter with its values, crop, text, square
// and auto enhance. Widget-free: the dialog and the tests drive it directly.
//
// While editing, the edits run on a preview (the photo shrunk to the size it
// is shown at), and the picture before each edit is kept, so changing the
// last edit's values recomputes that one edit only. Render() applies every
// edit once to the full-size photo (for saving). Every position and length
// an edit holds is in pixels of the full-size picture that edit works on.
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include "photo/TextOverlay.h"

namespace PhotoEdits {

enum class Kind { Turn, Mirror, Filter, Crop, Text, Square, Enhance };

struct Edit {
    Kind What = Kind::Turn;
    int Angle = 0;              // Turn: +90 (clockwise) or -90; Text: degrees anticlockwise
    bool Horizontal = true;     // Mirror: left-right (true) or top-bottom
    QString Filter;             // Filter: registry name
    QList<QPair<QString, QVariant>> Values;  // Filter: values by name (double or QPointF)
    QRect Rect;                 // Crop: the part kept
    QString Text;               // Text: the line, its style and its box's top-left corner
    TextOverlay::Style Style;
    QPoint At;
    bool Blurred = false;       // Square: blurred photo behind instead of white

    static Edit Turn(int angle);
    static Edit Mirror(bool horizontal);
    static Edit FilterOf(const QString& name, const QList<QPair<QString, QVariant>>& values = {});
    static Edit Crop(const QRect& r);
    static Edit TextAt(const QString& text, const TextOverlay::Style& s, QPoint at, int angle);
    static Edit Square(bool blurred);
    static Edit Enhance();
};

// The edit applied to in, a preview `scale` times smaller than the full-size
// picture the edit's positions refer to (1, 1: in is that picture).
QImage Apply(const Edit& e, const QImage& in, QPointF scale = QPointF(1, 1));
// Full-size picture size after the edit, for a full-size input of `in`.
QSize OutSize(const Edit& e, QSize in);

class TEditStack {
public:
    // Starts over on a photo; the preview fits previewBox (never enlarged).
    void Open(const QImage& full, QSize previewBox);
    void Close();
    bool IsOpen() const { return !Original.isNull(); }

    const QImage& Photo() const { return Original; }        // as opened, full size
    const QImage& Shown() const { return Steps.last().Preview; }
    QSize FullSize() const { return Steps.last().Full; }    // full-size size of Shown()
    // Preview pixels per full-size pixel of the current picture (x, y).
    QPointF Scale() const { return ScaleOf(Steps.size() - 1); }

    int Count() const { return int(Edits.size()); }
    const Edit& At(int i) const { return Edits[i]; }
    const Edit* Top() const { return Edits.isEmpty() ? nullptr : &Edits.last(); }

    void Push(const Edit& e);
    // Gives the last edit new values: recomputed on the picture before it.
    void ReplaceTop(const Edit& e);
    // Takes out edit i; the later edits are applied again.
    void RemoveAt(int i);
    // Takes back the last edit; after Reset, brings the edits back. False when
    // there is nothing to take back.
    bool Undo();
    bool CanUndo() const { return !Edits.isEmpty() || !BeforeReset.isEmpty(); }
    // Back to the photo as it was opened (Undo brings the edits back).
    void Reset();

    // Every edit applied to the full-size photo.
    QImage Render() const;

private:
    struct Step {
        QImage Preview;
        QSize Full;
    };
    QPointF ScaleOf(int step) const;
    Step Next(const Step& before, const Edit& e) const;
    void Rebuild(int from);

    QImage Original;
    QList<Step> Steps;     // Steps[i]: the picture before edit i; the last one is the result
    QList<Edit> Edits;
    QList<Edit> BeforeReset;
};

}  // namespace PhotoEdits
