/*
 * Reads the service's JSON answers into checked counts, a credit text and report lines, with no
 * widget involved. Every reader first goes through AnswerObject, which requires status 200 and an
 * object body, and then checks each count with CountValue. A false result means the caller shows
 * the figure as unreadable.
 */
#include "account/HomeCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

#include "api/TRESTC.h"

namespace HomeCore {

namespace {
bool AnswerObject(const TRESTResponse& response, QJsonObject& o) {
    if (response.StatusCode != 200) return false;
    const QJsonDocument doc = response.JSONValue();
    if (!doc.isObject()) return false;
    o = doc.object();
    return true;
}

bool CountMember(const TRESTResponse& response, const char* name, qint64& n) {
    QJsonObject o;
    return AnswerObject(response, o) && CountValue(o.value(QLatin1String(name)), n);
}
}  // namespace

// A number must be finite, zero or more, whole and at most 9e15, which stays below 2^53, where
// every whole number is exact. So 3.0 gives 3, while 2.5 and -1 give false.
bool CountValue(const QJsonValue& value, qint64& n) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < 0 || d > 9e15 || std::floor(d) != d) return false;
        n = qint64(d);
        return true;
    }
    if (value.isString()) {
        const QString s = value.toString().trimmed();
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        // Text is trimmed and read in base 10: " 42 " gives 42, while "+42", "-3", "4.0" and "abc"
        // give false.
        if (!ok || v < 0 || s.startsWith(QLatin1Char('+'))) return false;
        n = v;
        return true;
    }
    return false;
}

bool ListTotal(const TRESTResponse& response, qint64& total) {
    QJsonObject o;
    // The "data" array only confirms the shape of a list answer; the count itself comes from
    // "total".
    if (!AnswerObject(response, o) || !o.value(QStringLiteral("data")).isArray()) return false;
    return CountValue(o.value(QStringLiteral("total")), total);
}

bool WaitingPostings(const TRESTResponse& response, qint64& postings) { return CountMember(response, "submitter", postings); }

bool SecondsPerPosting(const TRESTResponse& response, qint64& seconds) { return CountMember(response, "sleep", seconds); }

bool Credits(const TRESTResponse& response, QString& credits) {
    QJsonObject o;
    if (!AnswerObject(response, o)) return false;
    // A number is written with up to 15 significant digits, so 12.5 gives "12.5"; text is kept as
    // written apart from trimming. An empty result counts as unreadable.
    const QJsonValue v = o.value(QStringLiteral("credits"));
    if (v.isString()) credits = v.toString().trimmed();
    else if (v.isDouble() && std::isfinite(v.toDouble())) credits = QString::number(v.toDouble(), 'g', 15);
    else return false;
    return !credits.isEmpty();
}

bool LastReports(const TRESTResponse& response, int count, QList<ReportLine>& reports) {
    QJsonObject o;
    if (!AnswerObject(response, o)) return false;
    const QJsonValue data = o.value(QStringLiteral("data"));
    if (!data.isArray()) return false;
    QList<ReportLine> lines;
    for (const QJsonValue& row : data.toArray()) {
        // One bad row, or an id of 0, rejects the whole answer, so the list is either shown whole
        // or not at all.
        if (!row.isObject()) return false;
        const QJsonObject r = row.toObject();
        ReportLine line;
        if (!CountValue(r.value(QStringLiteral("id")), line.id) || line.id == 0 ||
            !CountValue(r.value(QStringLiteral("totalsub")), line.posted) ||
            !CountValue(r.value(QStringLiteral("errorsub")), line.failed))
            return false;
        line.name = r.value(QStringLiteral("name")).toString();
        lines << line;
    }
    // The stable sort keeps rows with equal ids in answer order. For example, ids 3, 9, 5 with
    // count 2 give 9 then 5, and a negative count gives an empty list.
    std::stable_sort(lines.begin(), lines.end(), [](const ReportLine& a, const ReportLine& b) { return a.id > b.id; });
    reports = lines.mid(0, qMax(0, count));
    return true;
}

}  // namespace HomeCore
