// Playlist files sent by clients, and what each guide source of a profile gave.

#include "ServerTestKit.h"

#include <QCryptographicHash>
#include <QDir>

#include <zlib.h>

using namespace svtest;

namespace {

QByteArray gzip(const QByteArray& data) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray playlist(int channels, const QByteArray& header = "#EXTM3U\n") {
    QByteArray out = header;
    for (int i = 0; i < channels; ++i) {
        out += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + ".tv\" group-title=\"News\",Channel " +
               QByteArray::number(i) + "\nhttp://127.0.0.1:9/live/" + QByteArray::number(i) + ".ts\n";
    }
    return out;
}

QString xmltvTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral(" +0000");
}

// A guide with programmes now for the channels given.
QByteArray guideFor(const QList<int>& channels) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int i : channels) {
        body +=
            "<channel id=\"ch" + QByteArray::number(i) + ".tv\"><display-name>C</display-name></channel>\n";
    }
    for (int i : channels) {
        body +=
            QStringLiteral(
                "<programme start=\"%1\" stop=\"%2\" channel=\"ch%3.tv\"><title>Now</title></programme>\n")
                .arg(xmltvTime(now - 600), xmltvTime(now + 600))
                .arg(i)
                .toUtf8();
    }
    return body + "</tv>\n";
}

QString fieldOf(const Reply& r) {
    const QJsonObject fields = r.body.value(QLatin1String("error"))
                                   .toObject()
                                   .value(QLatin1String("details"))
                                   .toObject()
                                   .value(QLatin1String("fields"))
                                   .toObject();
    return fields.isEmpty() ? QString()
                            : fields.begin().key() + QLatin1Char('=') + fields.begin().value().toString();
}

} // namespace

class TestServerUploads : public QObject {
    Q_OBJECT

    SourceHost m_host;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestServer> m_strict;

    Reply upload(Client& c, const QByteArray& body, const QString& name = QStringLiteral("list.m3u")) {
        return c.send("POST",
                      QStringLiteral("/profiles/files?name=") +
                          QString::fromLatin1(QUrl::toPercentEncoding(name)),
                      body, {{"Content-Type", "application/octet-stream"}});
    }

    QJsonObject fileProfile(const QString& fileId) {
        return {{QStringLiteral("name"), QStringLiteral("From disk")},
                {QStringLiteral("type"), QStringLiteral("m3u_file")},
                {QStringLiteral("file_id"), fileId}};
    }

    void waitIdle() {
        QVERIFY(QTest::qWaitFor([&] { return m_server->app->service().imports().waitForIdle(0); }, 60000));
    }

    QJsonArray sourcesOf(Client& c, const QString& uuid) {
        return c.get(QStringLiteral("/profiles/%1/guide-sources").arg(uuid))
            .object()
            .value(QLatin1String("sources"))
            .toArray();
    }

    // "origin state channels reason" per source.
    QStringList summary(const QJsonArray& sources) {
        QStringList out;
        for (const QJsonValue& v : sources) {
            const QJsonObject s = v.toObject();
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(s.value(QLatin1String("origin")).toString(),
                            s.value(QLatin1String("state")).toString())
                       .arg(s.value(QLatin1String("channels")).toInt())
                       .arg(s.value(QLatin1String("reason")).toString());
        }
        return out;
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>([](ServerConfig& c) {
            c.maxBodyBytes = 64 * 1024;
            c.maxUploadBytes = 256 * 1024;
            c.maxDownloadBytes = 1024 * 1024; // what a gzip file may inflate to
        });
    }
    void cleanupTestCase() {
        m_server.reset();
        m_strict.reset();
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");

        QTest::newRow("empty") << QByteArray() << 422 << "file=empty";
        QTest::newRow("blank") << QByteArray(" \r\n\n\t") << 422 << "file=empty";
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(4000, '\x01')
                                << 422 << "file=binary";
        QTest::newRow("control characters") << QByteArray(2000, '\x02') + "#EXTM3U\n" << 422 << "file=binary";
        QTest::newRow("text, not a playlist")
            << QByteArray("Dear diary,\ntoday nothing happened.\n") << 422 << "file=not_playlist";
        QTest::newRow("html") << QByteArray("<!doctype html><html><body>Login</body></html>") << 422
                              << "file=not_playlist";
        QTest::newRow("over the limit") << playlist(4000) << 413 << QString();
        // 32 MiB of zeros in a few tens of KiB: stopped at 1 MiB inflated.
        QTest::newRow("gzip bomb") << gzip(QByteArray(32 << 20, '\0')) << 413 << "file=too_large";
        QTest::newRow("gzip cut short") << gzip(playlist(500)).left(300) << 422 << "file=damaged";
        QTest::newRow("gzip of binary") << gzip(QByteArray(5000, '\x03')) << 422 << "file=binary";
    }
    void refused() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, field);
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("refused-") + QString::fromLatin1(QTest::currentDataTag()));
        const Reply r = upload(c, body);
        QCOMPARE(r.status, status);
        QVERIFY(!r.success());
        QVERIFY(!r.body.value(QLatin1String("error"))
                     .toObject()
                     .value(QLatin1String("message"))
                     .toString()
                     .isEmpty());
        if (!field.isEmpty()) {
            QCOMPARE(fieldOf(r), field);
        }
        // Nothing kept of a refused file.
        const QStringList kept =
            QDir(m_server->dir.path() + QStringLiteral("/playlists")).entryList(QDir::Files);
        for (const QString& name : kept) {
            QVERIFY2(!name.startsWith(QLatin1String("upload-")), qPrintable(name));
        }
    }

    // Only the upload route takes more than max_body_bytes.
    void bodyLimitOfOtherRoutes() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("limits"));
        const QByteArray big = "{\"name\":\"" + QByteArray(100 * 1024, 'x') + "\"}";
        QCOMPARE(c.send("POST", QStringLiteral("/profiles"), big).status, 413);
        QCOMPARE(c.send("PATCH", QStringLiteral("/profiles/x"), big).status, 413);
        const QByteArray file = playlist(1500);
        QVERIFY(file.size() > 64 * 1024 && file.size() < 256 * 1024);
        QCOMPARE(upload(c, file).status, 201);
    }

    // Files no profile took hold disk space: a few per account at a time.
    void waitingFilesBounded() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("waiting"));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(upload(c, playlist(1)).status, 201);
        }
        const Reply ninth = upload(c, playlist(1));
        QCOMPARE(ninth.status, 409);
        QCOMPARE(ninth.code(), QStringLiteral("QUOTA_EXCEEDED"));
        // Another account is not held up by it.
        Client other(m_server->base());
        other.registerDevice(QStringLiteral("waiting-other"));
        QCOMPARE(upload(other, playlist(1)).status, 201);
    }

    void fileProfile() {
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("files"));
        const QByteArray first = playlist(3);
        // A client-given path is only a name to show.
        const Reply sent = upload(c, gzip(first), QStringLiteral("../../../etc/passwd"));
        QCOMPARE(sent.status, 201);
        const QString fileId = sent.object().value(QLatin1String("file_id")).toString();
        QCOMPARE(sent.object().value(QLatin1String("name")).toString(), QStringLiteral("passwd"));
        QCOMPARE(
            sent.object().value(QLatin1String("sha256")).toString(),
            QString::fromLatin1(QCryptographicHash::hash(gzip(first), QCryptographicHash::Sha256).toHex()));
        const QString kept =
            m_server->dir.path() + QStringLiteral("/playlists/") + fileId + QStringLiteral(".m3u");
        QCOMPARE(readFile(kept), first); // kept inflated

        // Another account cannot take it.
        Client other(m_server->base());
        other.registerDevice(QStringLiteral("files-other"));
        QCOMPARE(other.post(QStringLiteral("/profiles"), fileProfile(fileId)).status, 422);

        QVERIFY(c.post(QStringLiteral("/profiles/validate"),
                       {{QStringLiteral("type"), QStringLiteral("m3u_file")},
                        {QStringLiteral("file_id"), fileId}})
                    .success());
        QJsonObject p = c.createAndImport(fileProfile(fileId));
        QCOMPARE(p.value(QLatin1String("import")).toObject().value(QLatin1String("state")).toString(),
                 QStringLiteral("done"));
        QCOMPARE(count(p, "channels"), 3);
        QCOMPARE(p.value(QLatin1String("type")).toString(), QStringLiteral("m3u_file"));
        QCOMPARE(p.value(QLatin1String("file")).toObject().value(QLatin1String("name")).toString(),
                 QStringLiteral("passwd"));
        const QString uuid = p.value(QLatin1String("uuid")).toString();

        // Taken once: a second profile needs a file of its own.
        QCOMPARE(c.post(QStringLiteral("/profiles"), fileProfile(fileId)).status, 422);

        // Refresh reads the kept copy again.
        QVERIFY(c.post(QStringLiteral("/profiles/%1/refresh").arg(uuid)).success());
        QCOMPARE(count(c.waitForImport(uuid), "channels"), 3);

        // A changed file replaces the old one, which goes.
        const Reply again = upload(c, playlist(5));
        const QString newId = again.object().value(QLatin1String("file_id")).toString();
        QVERIFY(!newId.isEmpty());
        QVERIFY(c.send("PATCH", QStringLiteral("/profiles/") + uuid,
                       QJsonDocument(QJsonObject{{QStringLiteral("file_id"), newId}}).toJson())
                    .success());
        waitIdle();
        p = c.waitForImport(uuid);
        QCOMPARE(count(p, "channels"), 5);
        QVERIFY(!QFile::exists(kept));

        // A URL profile takes no file.
        m_host.put(QStringLiteral("url.m3u"), playlist(1));
        const QJsonObject byUrl = c.createAndImport(
            m3uProfile(QStringLiteral("Url"), m_host.url(QStringLiteral("/inline/url.m3u"))));
        const Reply third = upload(c, playlist(2));
        QCOMPARE(c.send("PATCH", QStringLiteral("/profiles/") + byUrl.value(QLatin1String("uuid")).toString(),
                        QJsonDocument(QJsonObject{{QStringLiteral("file_id"),
                                                   third.object().value(QLatin1String("file_id"))}})
                            .toJson())
                     .status,
                 422);

        // Deleting the profile removes its file.
        QVERIFY(c.del(QStringLiteral("/profiles/") + uuid).success());
        waitIdle();
        QVERIFY(!QFile::exists(m_server->dir.path() + QStringLiteral("/playlists/") + newId +
                               QStringLiteral(".m3u")));
    }

    void guideSources() {
        m_host.put(QStringLiteral("good.xml"), guideFor({0, 1}));
        m_host.put(QStringLiteral("page.html"), "<html><body>Not here</body></html>");
        m_host.put(QStringLiteral("other.xml"), guideFor({2}));
        const QByteArray header = "#EXTM3U url-tvg=\"" +
                                  m_host.url(QStringLiteral("/inline/good.xml")).toUtf8() + "," +
                                  m_host.url(QStringLiteral("/inline/missing.xml")).toUtf8() + "," +
                                  m_host.url(QStringLiteral("/inline/page.html")).toUtf8() + "\"\n";
        m_host.put(QStringLiteral("guided.m3u"), playlist(3, header));
        Client c(m_server->base());
        c.registerDevice(QStringLiteral("guides"));
        const QJsonObject p = c.createAndImport(
            m3uProfile(QStringLiteral("Guided"), m_host.url(QStringLiteral("/inline/guided.m3u"))));
        const QString uuid = p.value(QLatin1String("uuid")).toString();
        waitIdle();
        QCOMPARE(summary(sourcesOf(c, uuid)),
                 (QStringList{
                     QStringLiteral("playlist read 2 "),
                     QStringLiteral("playlist unreachable 0 The source answered with HTTP status 404."),
                     QStringLiteral("playlist not_guide 0 This address does not lead to an XMLTV guide.")}));
        // The profile's own answer says the same.
        QJsonObject listed;
        for (const QJsonValue& v : c.get(QStringLiteral("/profiles")).array()) {
            if (v.toObject().value(QLatin1String("uuid")).toString() == uuid) {
                listed = v.toObject();
            }
        }
        QCOMPARE(listed.value(QLatin1String("guide")).toObject().value(QLatin1String("sources")).toArray(),
                 sourcesOf(c, uuid));

        // Addresses the user sets replace the playlist's; the guide alone is read again.
        const QString other = m_host.url(QStringLiteral("/inline/other.xml"));
        const Reply set = c.send(
            "PATCH", QStringLiteral("/profiles/") + uuid,
            QJsonDocument(QJsonObject{{QStringLiteral("guide_urls"), QJsonArray{other, other}}}).toJson());
        QVERIFY(set.success());
        QCOMPARE(set.object().value(QLatin1String("guide")).toObject().value(QLatin1String("urls")).toArray(),
                 (QJsonArray{other}));
        waitIdle();
        QCOMPARE(summary(sourcesOf(c, uuid)), (QStringList{QStringLiteral("user read 1 ")}));

        // Cleared, the playlist's own come back with an import.
        QVERIFY(c.send("PATCH", QStringLiteral("/profiles/") + uuid,
                       QJsonDocument(QJsonObject{{QStringLiteral("guide_urls"), QJsonArray()}}).toJson())
                    .success());
        waitIdle();
        c.waitForImport(uuid);
        waitIdle();
        QCOMPARE(sourcesOf(c, uuid).size(), 3);
    }

    void guideAddressesChecked_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("not a list") << QByteArray("\"http://example.com/guide.xml\"");
        QTest::newRow("not text") << QByteArray("[42]");
        QTest::newRow("ftp") << QByteArray("[\"ftp://example.com/guide.xml\"]");
        QTest::newRow("no host") << QByteArray("[\"http:///guide.xml\"]");
        QTest::newRow("loopback") << QByteArray("[\"http://127.0.0.1/guide.xml\"]");
        QTest::newRow("private") << QByteArray("[\"http://192.168.1.10/guide.xml\"]");
        QTest::newRow("credentials") << QByteArray("[\"http://user:pw@example.com/guide.xml\"]");
        QByteArray eleven = "[";
        for (int i = 0; i < 11; ++i) {
            eleven += (i ? ",\"" : "\"") + QByteArray("http://example.com/") + QByteArray::number(i) + "\"";
        }
        QTest::newRow("too many") << eleven + "]";
    }
    void guideAddressesChecked() {
        QFETCH(QByteArray, value);
        // A server for strangers: special addresses are refused as every fetch refuses them.
        if (!m_strict) {
            m_strict = std::make_unique<TestServer>([](ServerConfig& c) { c.allowPrivateSources = 0; });
        }
        Client c(m_strict->base());
        c.registerDevice(QStringLiteral("strict"));
        const Reply sent = upload(c, playlist(1));
        const Reply created = c.post(QStringLiteral("/profiles"),
                                     fileProfile(sent.object().value(QLatin1String("file_id")).toString()));
        const QString uuid = created.object().value(QLatin1String("uuid")).toString();
        QVERIFY(!uuid.isEmpty());
        const Reply r =
            c.send("PATCH", QStringLiteral("/profiles/") + uuid, "{\"guide_urls\":" + value + "}");
        QCOMPARE(r.status, 422);
        QCOMPARE(fieldOf(r), QStringLiteral("guide_urls=invalid"));
        QVERIFY(
            c.post(QStringLiteral("/profiles"),
                   QJsonObject{
                       {QStringLiteral("name"), QStringLiteral("x")},
                       {QStringLiteral("type"), QStringLiteral("m3u_file")},
                       {QStringLiteral("file_id"),
                        upload(c, playlist(1)).object().value(QLatin1String("file_id"))},
                       {QStringLiteral("guide_urls"),
                        QJsonDocument::fromJson("{\"v\":" + value + "}").object().value(QLatin1String("v"))}})
                .status == 422);
    }
};

QTEST_GUILESS_MAIN(TestServerUploads)
#include "tst_server_uploads.moc"
