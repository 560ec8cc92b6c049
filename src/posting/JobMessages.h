#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace Posting {

// Turns the message tokens of a report log into texts of the current language.
// Tokens are replaced in a fixed order so that a longer token is never taken
// for a shorter one it begins with ("MSG_RAPORT_END1" before "MSG_RAPORT_END",
// "JOB_ADDED2B#" before "JOB_ADDED2"); a "#" form loses its "#".
QString DecodeJobMessages(const QString& content, const std::function<QString(const QString&)>& messageText);

// The time left for the queue: jobs x seconds between postings, in the largest
// unit it exceeds. Returns the catalogue key ("days", "hours", "minutes",
// "seconds") and the whole number of units.
struct Estimate {
    QString key;
    qint64 n = 0;
};
Estimate EstimateTime(qint64 jobs, qint64 secondsPerPosting);

// Applies a catalogue format such as "%d minutes" to n.
QString FormatEstimate(const QString& format, qint64 n);


} // namespace Posting
