// A playlist file from disk against a real solvane-server: the welcome screen's M3U card,
// the file dropped on the window, saved -> home with its channels; the file changed on disk
// and "Refresh" sends it again; the card says why the guide is missing.

#include "E2eKit.h"

#include "ui/shell/SolvaneApp.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QTemporaryDir>

#include "AppQmlPlugins.h"

using namespace solvane;
using namespace solvane::test;

class EndToEndFileProfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_playlist = m_dir.filePath("Family Channels.m3u");
        writePlaylist(5);
        QVERIFY2(m_server.start({m_dir.filePath("server"), true}), "solvane-server did not answer");
        QVERIFY(m_client.start(m_dir.filePath("client"), m_server.api()));
        m_driver = m_client.driver();
    }

    void cleanupTestCase() {
        m_client.stop();
        m_server.stop();
    }

    void fileFromTheWelcomeScreenEndsOnHome() {
        WindowDriver* d = m_driver;
        QVERIFY(m_client.at("/welcome"));
        QVERIFY(d->waitForStillStack());
        QVERIFY(d->click("tileM3u"));
        QVERIFY(m_client.at("/profiles/add"));
        QVERIFY(d->waitForStillStack());
        QVERIFY(d->waitFor("chooseFileButton"));
        QVERIFY(d->click("nameField"));
        d->type("Family");
        // As a file dropped on the window arrives.
        QVERIFY(SolvaneApp::instance()->openDroppedUrls({QUrl::fromLocalFile(m_playlist)}));
        QVERIFY(spinUntil([&] { return d->textOf("playlistFileName") == "File: Family Channels.m3u"; }));
        QVERIFY(!d->find("m3uField")); // the address gives way to the file
        QVERIFY(d->waitForStill());
        m_client.shoot("add-profile-file");
        QVERIFY(d->click("saveButton"));
        QVERIFY(m_client.at("/home"));
        QVERIFY(d->waitForStillStack());
        QVERIFY2(m_client.waitForImport([](const IptvProfileModel& p) {
            return p.type == "m3u_file" && p.channelCount == 5 && !p.isImporting();
        }),
                 "the file was not imported");
    }

    void refreshSendsTheChangedFile() {
        WindowDriver* d = m_driver;
        m_client.router()->push("/profiles");
        QVERIFY(m_client.at("/profiles"));
        QVERIFY(d->waitFor("refreshButton"));
        // The playlist's guide host does not answer: the card says so, with a way to fix it.
        QVERIFY(spinUntil([&] { return d->find("guideButton") != nullptr; }, 30000));
        QCOMPARE(d->textOf("guideText"), QStringLiteral("No guide: 127.0.0.1 could not be reached."));
        QVERIFY(d->waitForStill());
        m_client.shoot("profiles-file-guide");

        writePlaylist(7);
        QVERIFY(d->click("refreshButton"));
        QVERIFY2(m_client.waitForImport(
                     [](const IptvProfileModel& p) { return p.channelCount == 7 && !p.isImporting(); }),
                 "the changed file was not sent again");
    }

    void guideSaysWhyAndLeadsToTheAddress() {
        WindowDriver* d = m_driver;
        m_client.router()->go("/home");
        m_client.router()->push("/guide");
        QVERIFY(m_client.at("/guide"));
        QVERIFY(d->waitFor("setGuideButton"));
        QVERIFY(spinUntil(
            [&] { return d->find("guideEmpty") && d->textOf("emptyStateMessage").contains("127.0.0.1"); }));
        QVERIFY(d->waitForStill());
        m_client.shoot("guide-empty-reason");
        QVERIFY(d->click("setGuideButton"));
        QVERIFY(m_client.at("/profiles/edit"));
        QVERIFY(d->waitFor("guideUrlsField"));
        QVERIFY(spinUntil([&] { return d->textOf("guideSummary").contains("127.0.0.1"); }));
        QVERIFY(d->waitForStill());
        m_client.shoot("edit-profile-file-guide");
    }

private:
    void writePlaylist(int channels) {
        QFile f(m_playlist);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#EXTM3U url-tvg=\"http://127.0.0.1:9/guide.xml\"\n");
        for (int i = 0; i < channels; ++i) {
            f.write(QStringLiteral("#EXTINF:-1 tvg-id=\"c%1\" group-title=\"Family\",Family %1\n"
                                   "http://127.0.0.1:9/live/%1.ts\n")
                        .arg(i)
                        .toUtf8());
        }
    }

    QTemporaryDir m_dir;
    QString m_playlist;
    e2e::Server m_server;
    e2e::Client m_client;
    WindowDriver* m_driver = nullptr;
};

int main(int argc, char* argv[]) {
    return e2e::runWindowTest<EndToEndFileProfile>(argc, argv);
}

#include "tst_e2e_file_profile.moc"
