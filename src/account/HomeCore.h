#pragma once
// Widget-free reading of the answers behind the home page's figures. Each
// reader is strict: no answer, a status other than 200, a body of another
// shape or a count that is not a whole number of zero or more gives false,
// so the page says the figure could not be read instead of showing a number
// that is not the service's.
#include <QList>
#include <QString>

class QJsonValue;
struct TRESTResponse;

namespace HomeCore {

// "total" of a list answer (the plug list's: the number of ads).
bool ListTotal(const TRESTResponse& response, qint64& total);
// "submitter" of the queue statistics: the postings waiting.
bool WaitingPostings(const TRESTResponse& response, qint64& postings);
// "sleep" of the posting-process answer: seconds between two postings.
bool SecondsPerPosting(const TRESTResponse& response, qint64& seconds);
// "credits" of the account answer, as the service writes it.
bool Credits(const TRESTResponse& response, QString& credits);

struct ReportLine {
    qint64 id = 0;
    QString name;
    qint64 posted = 0;   // "totalsub"
    qint64 failed = 0;   // "errorsub"
};
// The newest `count` reports (highest id first) of a report-list answer.
// Rows without a usable id or counts make the whole answer unreadable.
bool LastReports(const TRESTResponse& response, int count, QList<ReportLine>& reports);

// A count written as a JSON number or as decimal text; false for anything
// else, a fraction or a negative number.
bool CountValue(const QJsonValue& value, qint64& n);

}  // namespace HomeCore
