#pragma once
// The photo editor's filter library: named image filters that describe their
// own parameters, so the editor can build its controls from the description.
// No widgets; tests and benchmarks call the filters directly.
//
// Every filter reads the bitmap value "Input" and produces "Output" when it is
// read. Pictures are processed as 32-bit (A)RGB scanlines, rows split over the
// cores; alpha is carried through unchanged.
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace PhotoFilters {

enum class TFilterValueType { Float = 0, Point = 1, Color = 2, Bitmap = 3 };

// One published value of a filter. In a fresh descriptor Value == Default.
struct TFilterValueRec {
    QString Name;
    QString Desc;
    TFilterValueType ValueType = TFilterValueType::Float;
    QVariant Value, Min, Max, Default;
    QImage Bitmap;
    // A length in pixels of the picture (it scales with the picture, like
    // the positions of the point values).
    bool PictureLength = false;
};

// The descriptor of a filter class.
struct TFilterRec {
    QString Name;
    QString Desc;
    QList<TFilterValueRec> Values;
};

class TFilter {
public:
    virtual ~TFilter() = default;

    // Descriptor of the class with the object's current values.
    const TFilterRec& FilterClass() const { return Rec; }
    // Class name of the implementation ("TMagnifyFilter", ...).
    virtual QString ClassName() const = 0;

    // Values by name (case-insensitive). Floats and points are held within
    // their Min and Max. Unknown names are ignored by the setters and give
    // 0 / a null point / a null image from the getters.
    void SetFloat(const QString& name, double v);
    double GetFloat(const QString& name) const;
    void SetPoint(const QString& name, QPointF p);
    QPointF GetPoint(const QString& name) const;
    bool HasValue(const QString& name) const { return Find(name) >= 0; }
    // "Input" sets the picture to work on; reading "Output" computes the result.
    void SetBitmap(const QString& name, const QImage& img);
    QImage GetBitmap(const QString& name) const;

    // The computation itself, for callers that hold their picture already.
    QImage Apply(const QImage& input) const;

protected:
    virtual QImage Process(const QImage& in) const = 0;
    void AddFloat(const QString& name, const QString& desc, double min, double max, double def, bool length = false);
    void AddPoint(const QString& name, const QString& desc, QPointF def);
    int Find(const QString& name) const;
    double F(int index) const { return Rec.Values[index].Value.toDouble(); }
    QPointF P(int index) const { return Rec.Values[index].Value.toPointF(); }

    TFilterRec Rec;
    QImage Input;
};

// A new filter for a registry name (case-insensitive), or null when no filter
// has that name.
std::unique_ptr<TFilter> CreateFilter(const QString& name);
// The filter that changes nothing: empty descriptor, Output == Input.
std::unique_ptr<TFilter> CreateNeutralFilter();
// The registry's names in the editor's order.
QStringList FilterNames();

// The picture in the 32-bit layout the filters work on (RGB32 or ARGB32).
QImage Normalized(const QImage& img);

}  // namespace PhotoFilters
