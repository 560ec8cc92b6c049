#include "export/TableLayout.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace TableLayout {

namespace {

double Sum(const QList<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Widest line of a cell laid out without wrapping.
double NaturalWidth(const Cell& cell, const Style& s, const Measure& measure) {
    double full = 0;
    for (const QString& p : cell.text.split(QLatin1Char('\n'))) full = std::max(full, measure(p, cell.bold, s.fontSize));
    return full;
}

}  // namespace

QList<double> FitColumns(const QList<double>& requested, double available, const QList<QList<Cell>>& rows,
                         const Style& style, const Measure& measure) {
    const int n = int(requested.size());
    if (n == 0 || Sum(requested) <= available) return requested;

    // What each column would need to show its longest text on one line.
    QList<double> natural(n, 0.0);
    for (const auto& row : rows)
        for (int c = 0; c < n && c < row.size(); ++c) {
            const double full = NaturalWidth(row.at(c), style, measure);
            natural[c] = std::max(natural[c], full + 2 * style.padX + 1);   // 1: no wrap from rounding
        }

    // Columns give up what their content does not use.
    QList<double> want(n);
    for (int c = 0; c < n; ++c) want[c] = std::max(style.minColumn, std::min(requested[c], natural[c]));

    if (Sum(want) > available) {
        // Even the trimmed widths are too wide. Short columns whose whole
        // text already fits (ids, counts, dates) keep their width; the
        // others share what is left and wrap.
        QList<bool> keep(n, false);
        double fixed = 0, flexible = 0;
        for (int c = 0; c < n; ++c) {
            keep[c] = natural[c] <= want[c] + 0.5 && want[c] <= available / n;
            (keep[c] ? fixed : flexible) += want[c];
        }
        QList<double> width = want;
        const double room = available - fixed;
        if (room <= style.minColumn * (n - std::count(keep.begin(), keep.end(), true)) || flexible <= 0) {
            const double k = available / Sum(want);
            for (double& w : width) w *= k;
            return width;
        }
        for (int c = 0; c < n; ++c)
            if (!keep[c]) width[c] = want[c] * room / flexible;
        return width;
    }

    // Room is left: give it to the columns whose text still wraps, those
    // that lack least first (so dates and short names get back to one
    // line), then share the rest in proportion to what they lack.
    QList<double> width = want;
    double extra = available - Sum(want);
    QList<int> order;
    for (int c = 0; c < n; ++c)
        if (natural[c] > want[c]) order << c;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return natural[a] - want[a] < natural[b] - want[b]; });
    int next = 0;
    for (; next < order.size() && natural[order[next]] - want[order[next]] <= extra; ++next) {
        extra -= natural[order[next]] - want[order[next]];
        width[order[next]] = natural[order[next]];
    }
    double lacking = 0;
    for (int i = next; i < order.size(); ++i) lacking += natural[order[i]] - want[order[i]];
    for (int i = next; i < order.size() && lacking > 0; ++i)
        width[order[i]] += (natural[order[i]] - want[order[i]]) * extra / lacking;
    if (lacking > 0) extra = 0;
    if (extra > 0.01) {
        const double total = Sum(width);
        for (double& w : width) w += extra * w / total;
    }
    return width;
}

QStringList WrapText(const QString& text, double width, bool bold, double size, const Measure& measure) {
    QStringList lines;
    QString clean = text;
    clean.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    clean.replace(QLatin1Char('\t'), QLatin1Char(' '));
    for (const QString& paragraph : clean.split(QLatin1Char('\n'))) {
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (measure(candidate, bold, size) <= width + 0.01) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word wider than the box is broken where it reaches the edge.
            while (measure(word, bold, size) > width + 0.01 && word.size() > 1) {
                // The longest start of the word that fits (at least one character).
                int lo = 1, hi = int(word.size()) - 1;
                while (lo < hi) {
                    const int mid = (lo + hi + 1) / 2;
                    if (measure(word.left(mid), bold, size) <= width + 0.01) lo = mid;
                    else hi = mid - 1;
                }
                int take = lo;
                // Keep a surrogate pair together.
                if (take < word.size() && word.at(take).isLowSurrogate() && take > 1) --take;
                lines << word.left(take);
                word = word.mid(take);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

int RowsThatFit(const QList<double>& rowHeights, int first, double height) {
    double used = 0;
    int count = 0;
    for (int r = first; r < rowHeights.size(); ++r) {
        if (count > 0 && used + rowHeights[r] > height + 0.001) break;
        used += rowHeights[r];
        ++count;
    }
    return count;
}

}  // namespace TableLayout
