#include "ui/controls/CachingNetworkFactory.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace solvane {

namespace {

// Asks the cache first for every GET; the network is used only for what the cache lacks.
class CachePreferringManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original,
                                 QIODevice* outgoingData) override {
        if (op != GetOperation) {
            return QNetworkAccessManager::createRequest(op, original, outgoingData);
        }
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    }
};

} // namespace

CachingNetworkFactory::CachingNetworkFactory(QString cacheDirectory)
    : m_cacheDirectory(cacheDirectory.isEmpty() ? defaultCacheDirectory() : std::move(cacheDirectory)) {}

QString CachingNetworkFactory::defaultCacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

// Called on the engine's loader threads as well as the UI thread; it only builds new objects.
QNetworkAccessManager* CachingNetworkFactory::create(QObject* parent) {
    auto* manager = new CachePreferringManager(parent);
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_cacheDirectory);
    // Qt keeps 50 MB by default: fewer than a thousand posters, so a long grid scrolled back
    // would download most of its posters again.
    cache->setMaximumCacheSize(kMaximumCacheBytes);
    manager->setCache(cache);
    return manager;
}

} // namespace solvane
