/*
 * Translates the tokens in report logs and formats the queue-time estimate. DecodeJobMessages
 * copies the log one character at a time and swaps each token it finds for the catalogue text that
 * messageText returns for the token's key. EstimateTime picks a unit and a whole count, and
 * FormatEstimate puts that count into the catalogue's wording.
 */
#include "posting/JobMessages.h"

#include "lists/ListTables.h"

namespace Posting {

QString DecodeJobMessages(const QString& content, const std::function<QString(const QString&)>& messageText) {
    struct Rule { const char* token; const char* key; };
    // Each "#" form is listed before its bare form, so the "#" is consumed together with the token
    // and does not appear in the output.
    static const Rule rules[] = {
        {"RAPORT_INIT", "RAPORT_INIT"},       {"MSG_RAPORT_END1", "MSG_RAPORT_END1"},
        {"MSG_RAPORT_END", "MSG_RAPORT_END"}, {"MSG_RAPORT_PNR", "MSG_RAPORT_PNR"},
        {"MSG_RAPORT_ENR", "MSG_RAPORT_ENR"}, {"JOB_ADDED4cc#", "JOB_ADDED4cc"},
        {"JOB_ADDED4#", "JOB_ADDED4"},        {"JOB_ADDED3#", "JOB_ADDED3"},
        {"JOB_ADDED2B#", "JOB_ADDED2B"},      {"JOB_ADDED2#", "JOB_ADDED2"},
        {"JOB_ADDED#", "JOB_ADDED"},          {"JOB_ADDED4cc", "JOB_ADDED4cc"},
        {"JOB_ADDED4", "JOB_ADDED4"},         {"JOB_ADDED3", "JOB_ADDED3"},
        {"JOB_ADDED2B", "JOB_ADDED2B"},       {"JOB_ADDED2", "JOB_ADDED2"},
        {"JOB_ADDED", "JOB_ADDED"},           {"T_MSG_OK_POST", "T_MSG_OK_POST"},
        {"T_MSG_I_ERROR", "T_MSG_I_ERROR"},   {"T_MSG_U_ERROR", "T_MSG_U_ERROR"},
        {"T_MSG_V_ERROR", "T_MSG_V_ERROR"},   {"T_MSG_C_ERROR", "T_MSG_C_ERROR"},
        {"T_MSG_C1_ERROR", "T_MSG_C1_ERROR"}, {"T_MSG_C2_ERROR", "T_MSG_C2_ERROR"},
        {"T_MSG_NOC", "T_MSG_NOC"},           {"T_MSG_B", "T_MSG_B"},
        {"T_MSG_0", "T_MSG_0"},
    };
    // One left-to-right pass, trying the tokens in the order above at each
    // position: the same result as replacing them one after another, except that
    // a translated text is never scanned again (a text that happens to contain a
    // token must not be rewritten).
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size();) {
        bool hit = false;
        for (const Rule& r : rules) {
            const QLatin1String token(r.token);
            // Checks for the token at position i without copying the rest of the text.
            if (QStringView(content).mid(i).startsWith(token)) {
                out += messageText(QLatin1String(r.key));
                // Skips the whole token. Example: at "JOB_ADDED2B#x" the rule "JOB_ADDED2B#"
                // matches, i moves on by 12 and only "x" remains to be copied.
                i += token.size();
                hit = true;
                break;
            }
        }
        // A character that starts no token is copied as it is.
        if (!hit) out += content[i++];
    }
    return out;
}

// The comparisons are strict and the division is whole. Example: 500 jobs at 10 seconds give 5000
// s, which is over 3600, so the result is "hours", 1. Exactly 3600 s gives "minutes", 60, and 0
// jobs give "seconds", 0.
Estimate EstimateTime(qint64 jobs, qint64 secondsPerPosting) {
    const qint64 s = jobs * secondsPerPosting;
    if (s > 86400) return {QStringLiteral("days"), s / 86400};
    if (s > 3600) return {QStringLiteral("hours"), s / 3600};
    if (s > 60) return {QStringLiteral("minutes"), s / 60};
    return {QStringLiteral("seconds"), s};
}

QString FormatEstimate(const QString& format, qint64 n) {
    // A format containing "%" has n filled in by FormatText. Otherwise n is appended after a
    // space, for example "minutes 20"; an empty format gives only the number.
    if (format.contains(QLatin1Char('%'))) return FormatText(format, {n});
    return format.isEmpty() ? QString::number(n) : format + QLatin1Char(' ') + QString::number(n);
}

} // namespace Posting
