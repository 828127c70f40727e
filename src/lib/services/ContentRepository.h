#pragma once

#include "lib/core/models/CatalogModels.h"
#include "lib/core/models/GuideModels.h"
#include "lib/core/models/StreamSource.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace solvane {

class ApiClient;

// Filters of a paged catalogue list. A category is sent whenever given (even empty); a
// search only when it is not empty.
struct CatalogFilter {
    std::optional<QString> category;
    std::optional<QString> search;
};

// Every catalogue query of every screen. No state, no cache: each call is one request and
// each result is built fresh. Request failures pass on as ApiFailure; answers of the
// wrong shape fail with FormatError and no partial result.
class ContentRepository : public QObject {
    Q_OBJECT
public:
    explicit ContentRepository(ApiClient* api, QObject* parent = nullptr);

    QCoro::Task<QList<CategoryModel>> categories(QString profileUuid, QString kind);
    QCoro::Task<Page<ChannelModel>> channels(QString profileUuid, int page, CatalogFilter filter = {});
    QCoro::Task<Page<MovieModel>> movies(QString profileUuid, int page, CatalogFilter filter = {});
    QCoro::Task<Page<SeriesModel>> series(QString profileUuid, int page, CatalogFilter filter = {});
    QCoro::Task<QJsonObject> seriesDetail(qint64 id);
    QCoro::Task<QList<ContinueWatchingModel>> continueWatching(QString profileUuid);
    QCoro::Task<QList<QJsonObject>> favorites(QString profileUuid);
    QCoro::Task<QList<QJsonObject>> recentlyPlayed(QString profileUuid);
    // The text of "url"; empty when the service sends none (no playable source).
    QCoro::Task<QString> resolveStream(QString profileUuid, QString itemType, QString itemRef);
    // The address and the request headers its server asks for (unsafe ones left out).
    QCoro::Task<StreamSource> resolveStreamSource(QString profileUuid, QString itemType, QString itemRef);
    // What a channel showed from `start` for `durationSecs`, from its archive, with the headers
    // its server asks for. A refusal (no archive, outside it, not yet on) is an ApiFailure with
    // the service's code.
    QCoro::Task<StreamSource> catchupStream(QString profileUuid, QString channelRef, QDateTime start,
                                            qint64 durationSecs);

    // The programme guide of channels (their external ids), one entry per channel in the
    // order asked, unknown channels included. Longer lists than the service takes at once go
    // as several requests, one after the other; none is sent for an empty list.
    QCoro::Task<QList<NowNextModel>> nowNext(QString profileUuid, QStringList channelRefs);
    // Programmes overlapping [from, to), per channel.
    QCoro::Task<QList<ChannelGuideModel>> guide(QString profileUuid, QStringList channelRefs, QDateTime from,
                                                QDateTime to);
    static constexpr int maxGuideChannels = 200;

    // "meta"."pagination"."last_page": 1 when missing or null, otherwise it must be an integer.
    static int lastPageOf(const QJsonObject& meta);
    // The pagination's `total`, or -1 without one (an older service sends none).
    static int totalOf(const QJsonObject& meta);

private:
    template <typename T> QCoro::Task<Page<T>> page(QString path, int page, CatalogFilter filter);

    ApiClient* m_api;
};

} // namespace solvane
