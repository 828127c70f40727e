#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QNetworkAccessManager;
class QObject;

namespace solvane {

// Gives each QML engine a network access manager whose replies are kept on disk (the
// user's cache folder + "/images"), and which answers from that cache whenever it holds
// the address, so that a poster shown again is not downloaded again.
class CachingNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    // `cacheDirectory` empty means QStandardPaths::CacheLocation + "/images".
    explicit CachingNetworkFactory(QString cacheDirectory = {});

    QNetworkAccessManager* create(QObject* parent) override;

    // Room for the posters and logos of a large library (about 8,000 posters of 60 kB).
    static constexpr qint64 kMaximumCacheBytes = 512LL * 1024 * 1024;

    QString cacheDirectory() const { return m_cacheDirectory; }
    static QString defaultCacheDirectory();

private:
    QString m_cacheDirectory;
};

} // namespace solvane
