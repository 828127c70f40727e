#include "features/movies/MovieSheet.h"

#include "ui/screen/DialogRequest.h"

#include <QCoreApplication>

#include <algorithm>

namespace solvane::movie_sheet {

DialogRequest* request(const MovieModel& movie, qint64 resumeSeconds, bool favorite) {
    auto* request = new DialogRequest(QString::fromLatin1(kind));
    request->setTitle(movie.title);
    request->setDetail(QStringLiteral("externalId"), movie.externalId);
    request->setDetail(QStringLiteral("poster"), movie.poster.value_or(QString()));
    request->setDetail(QStringLiteral("year"), movie.year ? QVariant(*movie.year) : QVariant());
    request->setDetail(QStringLiteral("rating"), movie.rating ? QVariant(*movie.rating) : QVariant());
    const qint64 resume = std::max<qint64>(0, resumeSeconds);
    request->setDetail(QStringLiteral("resumeSeconds"), resume);
    request->setDetail(QStringLiteral("resumeText"), resume > 0 ? formatDuration(resume) : QString());
    request->setWords(
        [resume](DialogRequest* r) { r->setDetail(QStringLiteral("playLabel"), playLabel(resume)); });
    auto* sheetState = new MovieSheetState(favorite, request);
    sheetState->setObjectName(QStringLiteral("movieSheetState"));
    request->setDetail(QStringLiteral("state"), QVariant::fromValue<QObject*>(sheetState));
    return request;
}

MovieSheetState* state(DialogRequest* request) {
    return request ? request->findChild<MovieSheetState*>(QStringLiteral("movieSheetState"),
                                                          Qt::FindDirectChildrenOnly)
                   : nullptr;
}

QString formatDuration(qint64 seconds) {
    const qint64 total = std::max<qint64>(0, seconds);
    const qint64 hours = total / 3600;
    const QString minutes = QString::number((total / 60) % 60).rightJustified(2, QLatin1Char('0'));
    const QString secs = QString::number(total % 60).rightJustified(2, QLatin1Char('0'));
    if (hours == 0) {
        return minutes + QLatin1Char(':') + secs;
    }
    return QString::number(hours) + QLatin1Char(':') + minutes + QLatin1Char(':') + secs;
}

QString playLabel(qint64 resumeSeconds) {
    return resumeSeconds > 0 ? QCoreApplication::translate("MovieSheet", "Resume")
                             : QCoreApplication::translate("MovieSheet", "Play");
}

} // namespace solvane::movie_sheet
