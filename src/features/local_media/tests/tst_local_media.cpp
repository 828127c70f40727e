#include "ScreenFixture.h"

#include "features/local_media/LocalMediaController.h"
#include "lib/core/database/AppDatabase.h"
#include "lib/services/LocalFileHistory.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace solvane;
using namespace solvane::test;

namespace {
// Answers each pick with the next scripted outcome: a file, a cancel, or a failure.
struct ScriptedPicker : FilePicker {
    struct Outcome {
        std::optional<PickedFile> file;
        bool fail = false;
    };
    static inline QList<Outcome> script;
    static inline int opened = 0;
    QCoro::Task<std::optional<PickedFile>> pickMediaFile() override {
        ++opened;
        const Outcome next = script.isEmpty() ? Outcome{} : script.takeFirst();
        if (next.fail) {
            throw std::runtime_error("no dialog here");
        }
        co_return next.file;
    }
};

QStringList paths(const RecentLocalMedia* recents) {
    QStringList out;
    for (const LocalMediaItem& item : recents->items()) {
        out << item.path;
    }
    return out;
}

QString makeFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}
} // namespace

class TestLocalMedia : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        FilePicker::setFactory([] { return std::make_unique<ScriptedPicker>(); });
    }

    // The in-window dialog opens in the videos folder the desktop names (home without one)
    // and lists each existing place once.
    void dialogPlaces() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        QVERIFY(QDir(home.path()).mkpath("config"));
        QFile dirs(home.filePath("config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_VIDEOS_DIR=\"$HOME/Films\"\nXDG_MUSIC_DIR=\"$HOME\"\n");
        dirs.close();

        // No Films folder yet: home, listed once (the music folder is home too); drives
        // mounted on the machine may follow.
        QCOMPARE(LocalMediaController::startFolder(), QUrl::fromLocalFile(home.path()));
        QStringList names;
        for (const QVariant& place : LocalMediaController::places()) {
            names << place.toMap().value("name").toString();
        }
        QCOMPARE(names.first(), QString("Home"));
        QVERIFY2(!names.contains("Videos") && !names.contains("Music"), qPrintable(names.join(", ")));

        QVERIFY(QDir(home.path()).mkdir("Films"));
        QCOMPARE(LocalMediaController::startFolder(), QUrl::fromLocalFile(home.filePath("Films")));
        const QVariantList places = LocalMediaController::places();
        QCOMPARE(places.at(1).toMap().value("name").toString(), QString("Videos"));
        QCOMPARE(places.at(1).toMap().value("url").toUrl(), QUrl::fromLocalFile(home.filePath("Films")));
    }

    void audioByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("audio");
        QTest::newRow("MP3") << "Song.MP3" << true;
        QTest::newRow("flac") << "a.b.flac" << true;
        QTest::newRow("no dot") << "mp3" << false;
        QTest::newRow("partial download") << "song.mp3.part" << false;
        QTest::newRow("video") << "film.mkv" << false;
    }
    void audioByExtension() {
        QFETCH(QString, name);
        QFETCH(bool, audio);
        QCOMPARE((LocalMediaItem{"/x", name}.isAudio()), audio);
    }

    void storedValues_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("object instead of array") << R"({"path":"/a","name":"a"})" << QStringList{};
        QTest::newRow("not json") << "[{" << QStringList{};
        QTest::newRow("skips non-objects and empty paths")
            << R"([{"path":"/a","name":"a"},3,{"name":"no path"},{"path":null},{"path":"/b"}])"
            << QStringList{"/a", "/b"};
        // The stored list is taken as it is: no limit, duplicates kept.
        QTest::newRow("duplicates kept") << R"([{"path":"/a"},{"path":"/a"}])" << QStringList{"/a", "/a"};
    }
    void storedValues() {
        QFETCH(QString, stored);
        QFETCH(QStringList, paths);
        QStringList decoded;
        for (const LocalMediaItem& item : RecentLocalMedia::decode(stored)) {
            decoded << item.path;
        }
        QCOMPARE(decoded, paths);
    }

    // Newest first, a path once (re-adding moves it to the top), 24 at most, kept across a
    // restart in exactly the stored form.
    void orderLimitAndPersistence() {
        ScreenFixture f;
        RecentLocalMedia* recents = RecentLocalMedia::of(f.container.get());
        checkModel(recents);
        QCOMPARE(RecentLocalMedia::of(f.container.get()), recents);
        await(recents->whenLoaded());
        for (int i = 1; i <= 25; ++i) {
            recents->add({QString("/m/%1.mkv").arg(i), QString("%1.mkv").arg(i)});
        }
        QCOMPARE(recents->count(), 24);
        QCOMPARE(recents->items().first().path, QString("/m/25.mkv"));
        QCOMPARE(recents->items().last().path, QString("/m/2.mkv"));
        recents->add({"/m/10.mkv", "10.mkv"});
        QCOMPARE(recents->count(), 24);
        QCOMPARE(paths(recents).mid(0, 2), (QStringList{"/m/10.mkv", "/m/25.mkv"}));
        QCOMPARE(paths(recents).count("/m/10.mkv"), 1);
        recents->remove("/m/25.mkv");
        QCOMPARE(recents->count(), 23);

        const QStringList expected = paths(recents);
        QVERIFY(spinUntil([&] {
            const auto stored = await(f.container->databaseProvider()->getSetting("local_media_recents"));
            return stored && RecentLocalMedia::decode(*stored).size() == 23;
        }));
        const QString stored = *await(f.container->databaseProvider()->getSetting("local_media_recents"));
        QVERIFY(stored.startsWith(R"([{"name":"10.mkv","path":"/m/10.mkv"})"));

        ContainerOptions options = f.container->options();
        f.container.reset();
        f.container = std::make_unique<ServiceContainer>(options);
        RecentLocalMedia* restarted = RecentLocalMedia::of(f.container.get());
        await(restarted->whenLoaded());
        QCOMPARE(paths(restarted), expected);
        restarted->clear();
        QCOMPARE(restarted->count(), 0);
    }

    // A picked file goes to the top of the list and plays from the start, with no profile
    // and no reference (so no progress is ever reported); cancel, no path and failures.
    void pickOutcomes() {
        ScreenFixture f;
        f.router()->go("/home");
        f.router()->push("/local");
        LocalMediaController screen(f.container.get());
        checkModel(screen.recents());
        ScreenRecorder recorder(&screen);
        await(screen.recents()->whenLoaded());

        ScriptedPicker::script = {{PickedFile{"/media/a.mp4", "a.mp4"}},
                                  {std::nullopt},
                                  {PickedFile{QString(), "remote"}},
                                  {std::nullopt, true},
                                  {PickedFile{"/media/b.ogg", QString()}}};
        await(screen.pickFile());
        QCOMPARE(f.router()->location(), QString("/player"));
        const PlayerArgs args = PlayerArgs::fromVariantMap(f.router()->stack().last().extra.toMap());
        QCOMPARE(args.title, QString("a.mp4"));
        QCOMPARE(args.streamUrl, std::optional<QString>("/media/a.mp4"));
        QCOMPARE(args.itemType, ItemType::Movie);
        QCOMPARE(args.startAt.count(), 0);
        QVERIFY(!args.profileUuid && !args.itemRef);
        f.router()->back();

        await(screen.pickFile()); // cancelled
        await(screen.pickFile()); // no path
        await(screen.pickFile()); // failed
        QCOMPARE(f.router()->location(), QString("/local"));
        QCOMPARE(recorder.messages, (QStringList{LocalMediaController::noPathText(),
                                                 LocalMediaController::openFailedText("no dialog here")}));
        QVERIFY(!screen.picking());

        await(screen.pickFile()); // no name: the path stands in
        QCOMPARE(screen.recents()->items().first(), (LocalMediaItem{"/media/b.ogg", "/media/b.ogg"}));
        QCOMPARE(paths(screen.recents()), (QStringList{"/media/b.ogg", "/media/a.mp4"}));
    }

    // Replaying does not reorder; a file that vanished says so instead of opening the player.
    void replayAndVanishedFile() {
        ScreenFixture f;
        f.router()->go("/home");
        f.router()->push("/local");
        LocalMediaController screen(f.container.get());
        checkModel(screen.recents());
        ScreenRecorder recorder(&screen);
        await(screen.recents()->whenLoaded());
        const QString kept = makeFile(f.dir, "kept.mp4");
        const QString gone = makeFile(f.dir, "gone.mp3");
        screen.recents()->add({kept, "kept.mp4"});
        screen.recents()->add({gone, "gone.mp3"});
        QVERIFY(QFile::remove(gone));
        QVERIFY(!screen.recents()->index(0).data(RecentLocalMedia::AvailableRole).toBool());
        QVERIFY(screen.recents()->index(1).data(RecentLocalMedia::AvailableRole).toBool());

        QSignalSpy looked(screen.recents(), &QAbstractItemModel::dataChanged); // the tile turns "not found"
        screen.playRecent(0);
        QCOMPARE(looked.count(), 1);
        QCOMPARE(f.router()->location(), QString("/local"));
        QCOMPARE(recorder.messages, QStringList{LocalMediaController::missingFileText()});

        screen.playRecent(1);
        QVERIFY(spinUntil([&] { return f.router()->location() == QLatin1String("/player"); }));
        QCOMPARE(paths(screen.recents()), (QStringList{gone, kept}));
    }

    // A file played again offers to go on where it stopped, by the rules of a movie's
    // progress: not when it was barely started or watched to its end.
    void resumeOffer_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("resume"); // the answer
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("startAt");
        QTest::newRow("resumed") << 754 << 1200 << true << true << 754;
        QTest::newRow("started over") << 754 << 1200 << false << true << 0;
        QTest::newRow("watched to its end") << 1150 << 1200 << true << false << 0;
        QTest::newRow("never left part way") << 0 << 1200 << true << false << 0;
    }
    void resumeOffer() {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(bool, resume);
        QFETCH(bool, offered);
        QFETCH(int, startAt);
        ScreenFixture f;
        f.router()->go("/home");
        f.router()->push("/local");
        LocalMediaController screen(f.container.get());
        ScreenRecorder recorder(&screen);
        recorder.answer = [&](DialogRequest* request) { resume ? request->accept() : request->reject(); };
        await(screen.recents()->whenLoaded());
        const QString film = makeFile(f.dir, "film.mkv");
        const QString other = makeFile(f.dir, "other.mkv");
        QList<LocalFileState> files{{other, 300, 1200}, {film, position, duration}};
        await(f.container->databaseProvider()->setSetting(QString::fromLatin1(local_file_history::setting),
                                                          local_file_history::encode(files)));
        screen.recents()->add({film, "film.mkv"});

        screen.playRecent(0);
        QVERIFY(spinUntil([&] { return f.router()->location() == QLatin1String("/player"); }));
        QCOMPARE(recorder.dialogs.size(), offered ? 1 : 0);
        if (offered) {
            QCOMPARE(recorder.dialogs.first()->title(), QString("film.mkv"));
            QCOMPARE(recorder.dialogs.first()->acceptText(), QString("Resume from 12:34"));
            QCOMPARE(recorder.dialogs.first()->rejectText(), QString("Start over"));
            QVERIFY(!recorder.dialogs.first()->dismissible()); // both answers play
        }
        const PlayerArgs args = PlayerArgs::fromVariantMap(f.router()->stack().last().extra.toMap());
        QCOMPARE(args.streamUrl, std::optional<QString>(film));
        QCOMPARE(args.startAt.count(), startAt);
    }

    // The remembered files: newest first, a path once, the oldest falling off.
    void fileHistory() {
        QList<LocalFileState> files;
        for (int i = 0; i <= local_file_history::limit; ++i) {
            local_file_history::put(files, {QString("/m/%1.mkv").arg(i), i, 100});
        }
        local_file_history::put(files, {"/m/5.mkv", 50, 100, "2", "ara"});
        QCOMPARE(files.size(), local_file_history::limit);
        QCOMPARE(files.first(), (LocalFileState{"/m/5.mkv", 50, 100, "2", "ara"}));
        QCOMPARE(files.count({"/m/5.mkv", 5, 100}), 0);
        QVERIFY(!local_file_history::find(files, "/m/0.mkv")); // the oldest
        QCOMPARE(local_file_history::decode(local_file_history::encode(files)), files);
        QCOMPARE(local_file_history::decode("[{\"path\":\"/a\",\"position\":-5},{\"path\":\"/a\"},3,{}]"),
                 (QList<LocalFileState>{{"/a", 0, 0}}));
        QVERIFY(local_file_history::decode("{").isEmpty());
    }

    void droppedFiles() {
        ScreenFixture f;
        f.router()->go("/home");
        LocalMediaController screen(f.container.get());
        checkModel(screen.recents());
        await(screen.recents()->whenLoaded());
        const QString video = makeFile(f.dir, "clip.WEBM");
        const QString text = makeFile(f.dir, "notes.txt");
        QVERIFY(!screen.openDropped(QUrl::fromLocalFile(text)));
        QVERIFY(!screen.openDropped(QUrl("https://example.com/a.mp4")));
        QVERIFY(!screen.openDropped(QUrl::fromLocalFile(f.dir.filePath("missing.mp4"))));
        QCOMPARE(f.router()->location(), QString("/home"));
        QVERIFY(screen.openDropped(QUrl::fromLocalFile(video)));
        QCOMPARE(f.router()->location(), QString("/player"));
        QCOMPARE(screen.recents()->items().first().name, QString("clip.WEBM"));
    }
};

QTEST_GUILESS_MAIN(TestLocalMedia)
#include "tst_local_media.moc"
