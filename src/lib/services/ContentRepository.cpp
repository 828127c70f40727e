#include "lib/services/ContentRepository.h"

#include "lib/core/models/Json.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/network/Endpoints.h"

#include <cmath>
#include <limits>

namespace solvane {

ContentRepository::ContentRepository(ApiClient* api, QObject* parent) : QObject(parent), m_api(api) {}

int ContentRepository::lastPageOf(const QJsonObject& meta) {
    const QJsonValue pagination = meta.value(QStringLiteral("pagination"));
    if (!pagination.isObject()) {
        return 1;
    }
    return int(json::strictInt(pagination.toObject().value(QStringLiteral("last_page")), 1, u"last_page"));
}

int ContentRepository::totalOf(const QJsonObject& meta) {
    const QJsonValue total =
        meta.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total"));
    if (!total.isDouble() || total.toDouble() < 0 || total.toDouble() > std::numeric_limits<int>::max() ||
        total.toDouble() != std::floor(total.toDouble())) {
        return -1;
    }
    return int(total.toInteger());
}

template <typename T>
QCoro::Task<Page<T>> ContentRepository::page(QString path, int page, CatalogFilter filter) {
    Query query;
    if (filter.category) {
        query.append({QStringLiteral("category"), *filter.category});
    }
    if (filter.search && !filter.search->isEmpty()) {
        query.append({QStringLiteral("search"), *filter.search});
    }
    query.append({QStringLiteral("page"), QString::number(page)});
    const Envelope envelope = co_await m_api->getEnvelope(path, query);
    Page<T> result;
    result.items = json::mapObjects<T>(envelope.data, u"catalogue page", &T::fromJson);
    result.lastPage = lastPageOf(envelope.meta);
    result.total = totalOf(envelope.meta);
    co_return result;
}

QCoro::Task<QList<CategoryModel>> ContentRepository::categories(QString profileUuid, QString kind) {
    const QString path = Endpoints::categories(profileUuid);
    Query query;
    query.append({QStringLiteral("kind"), kind});
    const QJsonValue data = co_await m_api->get(path, query);
    co_return json::mapObjects<CategoryModel>(data, u"categories", &CategoryModel::fromJson);
}

QCoro::Task<Page<ChannelModel>> ContentRepository::channels(QString profileUuid, int pageNumber,
                                                            CatalogFilter filter) {
    co_return co_await page<ChannelModel>(Endpoints::channels(profileUuid), pageNumber, std::move(filter));
}

QCoro::Task<Page<MovieModel>> ContentRepository::movies(QString profileUuid, int pageNumber,
                                                        CatalogFilter filter) {
    co_return co_await page<MovieModel>(Endpoints::movies(profileUuid), pageNumber, std::move(filter));
}

QCoro::Task<Page<SeriesModel>> ContentRepository::series(QString profileUuid, int pageNumber,
                                                         CatalogFilter filter) {
    co_return co_await page<SeriesModel>(Endpoints::series(profileUuid), pageNumber, std::move(filter));
}

QCoro::Task<QJsonObject> ContentRepository::seriesDetail(qint64 id) {
    const QJsonValue data = co_await m_api->get(Endpoints::seriesDetail(id));
    co_return json::requireObject(data, u"series detail");
}

QCoro::Task<QList<ContinueWatchingModel>> ContentRepository::continueWatching(QString profileUuid) {
    const QJsonValue data = co_await m_api->get(Endpoints::continueWatching(profileUuid));
    co_return json::mapObjects<ContinueWatchingModel>(data, u"continue watching",
                                                      &ContinueWatchingModel::fromJson);
}

namespace {
QJsonObject asIs(const QJsonObject& object) {
    return object;
}
} // namespace

// The service answers favourites a page at a time; every page is read.
QCoro::Task<QList<QJsonObject>> ContentRepository::favorites(QString profileUuid) {
    constexpr int kMaxPages = 1000;
    QList<QJsonObject> all;
    for (int page = 1; page <= kMaxPages; ++page) {
        Query query;
        if (page > 1) {
            query.append({QStringLiteral("page"), QString::number(page)});
        }
        const Envelope envelope = co_await m_api->getEnvelope(Endpoints::favorites(profileUuid), query);
        all += json::mapObjects<QJsonObject>(envelope.data, u"favorites", &asIs);
        const QJsonValue last =
            envelope.meta.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("last_page"));
        if (!last.isDouble() || page >= last.toInteger()) {
            break;
        }
    }
    co_return all;
}

QCoro::Task<QList<QJsonObject>> ContentRepository::recentlyPlayed(QString profileUuid) {
    const QJsonValue data = co_await m_api->get(Endpoints::recentlyPlayed(profileUuid));
    co_return json::mapObjects<QJsonObject>(data, u"recently played", &asIs);
}

QCoro::Task<QString> ContentRepository::resolveStream(QString profileUuid, QString itemType,
                                                      QString itemRef) {
    const StreamSource source = co_await resolveStreamSource(profileUuid, itemType, itemRef);
    co_return source.url;
}

QCoro::Task<StreamSource> ContentRepository::resolveStreamSource(QString profileUuid, QString itemType,
                                                                 QString itemRef) {
    const QJsonValue data = co_await m_api->get(Endpoints::stream(profileUuid, itemType, itemRef));
    const QJsonObject answer = json::requireObject(data, u"stream");
    StreamSource source = StreamSource::fromJson(answer);
    source.url = json::textOrEmpty(answer.value(QStringLiteral("url")));
    co_return source;
}

QCoro::Task<StreamSource> ContentRepository::catchupStream(QString profileUuid, QString channelRef,
                                                           QDateTime start, qint64 durationSecs) {
    const QJsonValue data = co_await m_api->get(
        Endpoints::catchup(profileUuid, channelRef, start.toSecsSinceEpoch(), durationSecs));
    const QJsonObject answer = json::requireObject(data, u"catch-up stream");
    StreamSource source = StreamSource::fromJson(answer);
    source.url = json::textOrEmpty(answer.value(QStringLiteral("url")));
    co_return source;
}

namespace {
QList<QStringList> guideBatches(const QStringList& refs) {
    QList<QStringList> batches;
    for (qsizetype at = 0; at < refs.size(); at += ContentRepository::maxGuideChannels) {
        batches.append(refs.mid(at, ContentRepository::maxGuideChannels));
    }
    return batches;
}

// One batch after the other: a failing batch fails the whole answer, and no request is left
// running for nobody.
template <typename T, typename Read>
QCoro::Task<QList<T>> joinBatches(ApiClient* api, QStringList paths, QStringView what, Read read) {
    QList<T> out;
    for (const QString& path : paths) {
        const QJsonValue data = co_await api->get(path);
        out.append(json::mapObjects<T>(data, what, read));
    }
    co_return out;
}
} // namespace

QCoro::Task<QList<NowNextModel>> ContentRepository::nowNext(QString profileUuid, QStringList channelRefs) {
    QStringList paths;
    for (const QStringList& batch : guideBatches(channelRefs)) {
        paths.append(Endpoints::epgNowNext(profileUuid, batch));
    }
    co_return co_await joinBatches<NowNextModel>(m_api, std::move(paths), u"now and next",
                                                 &NowNextModel::fromJson);
}

QCoro::Task<QList<ChannelGuideModel>> ContentRepository::guide(QString profileUuid, QStringList channelRefs,
                                                               QDateTime from, QDateTime to) {
    QStringList paths;
    for (const QStringList& batch : guideBatches(channelRefs)) {
        paths.append(Endpoints::epg(profileUuid, batch, from, to));
    }
    co_return co_await joinBatches<ChannelGuideModel>(m_api, std::move(paths), u"programme guide",
                                                      &ChannelGuideModel::fromJson);
}

} // namespace solvane
