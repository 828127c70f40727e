// The screen framework and the browsing stack on their own: the paged model's protocol and
// rules, the catalogue view driving it in a real window, the bottom sheet's sizes and the
// dialog kinds features register.
#include "TestHelpers.h"

#include "lib/core/localization/AppStrings.h"
#include "lib/core/localization/Translations.h"
#include "ui/screen/DialogRequest.h"
#include "ui/screen/browse/DebouncedSearch.h"
#include "ui/screen/browse/RecordListModel.h"
#include "ui/style/Style.h"
#include "ui/style/ThemeData.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTimer>

#include <stdexcept>

Q_IMPORT_QML_PLUGIN(Solvane_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Solvane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Solvane_ScreenPlugin)

using namespace solvane;
using namespace solvane::test;
using namespace std::chrono_literals;

namespace {

// A catalogue of `pages` pages of `size` channels named "<query>-<page>-<i>". Pages listed
// in `failing` throw; every answer takes `delay`.
struct FakeCatalogue {
    int pages = 3;
    int size = 5;
    QSet<int> failing;
    std::string failure = "page failed";
    std::chrono::milliseconds delay = 0ms;
    QList<int> asked;

    RecordListModel<ChannelModel>::Fetch fetchFor(QString query) {
        return [this, query](int page) -> QCoro::Task<Page<ChannelModel>> {
            asked.append(page);
            const bool fail = failing.contains(page);
            const std::string why = failure;
            const auto wait = delay;
            const int count = size;
            const int last = pages;
            if (wait > 0ms) {
                co_await QCoro::sleepFor(wait);
            }
            if (fail) {
                throw std::runtime_error(why);
            }
            Page<ChannelModel> result;
            for (int i = 0; i < count; ++i) {
                ChannelModel channel;
                channel.externalId = QStringLiteral("%1-%2-%3").arg(query).arg(page).arg(i);
                channel.name = channel.externalId;
                result.items.append(channel);
            }
            result.lastPage = last;
            co_return result;
        };
    }
};

QString firstId(const RecordListModel<ChannelModel>& model) {
    return model.isEmpty() ? QString() : model.at(0).externalId;
}

} // namespace

class ScreenKitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_theme = std::make_unique<ThemeData>(nullptr, 0);
        m_strings = std::make_unique<AppStrings>();
        Style::instance()->setTheme(m_theme.get());
        Style::instance()->setStrings(m_strings.get());
    }
    void cleanup() { Translations::instance()->use(QStringLiteral("en")); }

    // Paging through Qt's protocol: nothing to fetch before a first page, pages appended
    // (never a reset) up to the last, then nothing more.
    void pagesThroughCanFetchMore() {
        FakeCatalogue catalogue;
        RecordListModel<ChannelModel> model;
        QVERIFY(!model.canFetchMore());
        model.setSource(catalogue.fetchFor("all"));
        QVERIFY(!model.canFetchMore()); // its first page has not arrived
        await(model.load());
        QCOMPARE(model.count(), 5);
        QVERIFY(model.loaded() && !model.atEnd());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model.canFetchMore());
        await(model.loadMore());
        await(model.loadMore());
        QCOMPARE(model.count(), 15);
        QVERIFY(model.atEnd());
        QVERIFY(!model.canFetchMore());
        model.fetchMore();
        QCOMPARE(catalogue.asked, (QList<int>{1, 2, 3}));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(reset.size(), 0);
    }

    // A new query whose first page fails must not leave the old query's rows on screen, nor
    // page on from them: the error shows, and no next page is asked until a first page of
    // the new query has arrived.
    void failedFirstPageOfANewQueryClearsTheOldRows() {
        FakeCatalogue catalogue;
        RecordListModel<ChannelModel> model;
        model.setSource(catalogue.fetchFor("news"));
        await(model.load());
        QCOMPARE(model.count(), 5);

        catalogue.failing = {1};
        model.setSource(catalogue.fetchFor("sport"));
        QCOMPARE(model.count(), 5); // kept while the new query is on its way
        QVERIFY(!model.canFetchMore());
        await(model.load());
        QCOMPARE(model.count(), 0);
        QVERIFY(model.hasError());
        QCOMPARE(model.errorText(), QStringLiteral("page failed"));
        QVERIFY(!model.canFetchMore());
        catalogue.asked.clear();
        await(model.loadMore());
        QVERIFY(catalogue.asked.isEmpty());

        // Retry asks for the first page again, and paging resumes from there.
        catalogue.failing.clear();
        model.retry();
        QVERIFY(spinUntil([&] { return model.count() == 5; }));
        QCOMPARE(firstId(model), QStringLiteral("sport-1-0"));
        QVERIFY(!model.hasError() && model.canFetchMore());
    }

    // A failure without words reads "Unknown error" in the display language, also when the
    // language changes while the error is shown.
    void wordlessFailureFollowsTheLanguage() {
        FakeCatalogue catalogue;
        catalogue.failing = {1};
        catalogue.failure = "";
        RecordListModel<ChannelModel> model;
        model.setSource(catalogue.fetchFor("news"));
        await(model.load());
        QVERIFY(model.hasError());
        QCOMPARE(model.errorText(), QStringLiteral("Unknown error"));
        QSignalSpy state(&model, &PagedListModel::stateChanged);
        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(state.count(), 1);
        QCOMPARE(model.errorText(), QStringLiteral("خطأ غير معروف"));
    }

    // Pull to refresh of the same query: a failure keeps the rows it had.
    // A dialog that is open when the language changes says its words again: its own, and the
    // framework's default buttons.
    void dialogWordsFollowTheLanguage() {
        QScopedPointer<DialogRequest> question(DialogRequest::confirm("Delete?", "Gone for good.", "Delete"));
        QScopedPointer<DialogRequest> own(new DialogRequest("update"));
        own->setText("Release notes from the service")->setWords([](DialogRequest* r) {
            r->setTitle(QCoreApplication::translate("MovieSheet", "Resume"));
        });
        QCOMPARE(question->rejectText(), QString("Cancel"));
        QCOMPARE(own->title(), QString("Resume"));
        QSignalSpy changed(own.data(), &DialogRequest::wordsChanged);

        Translations::instance()->use(QStringLiteral("ar"));
        QCOMPARE(question->rejectText(), QStringLiteral("إلغاء"));
        QCOMPARE(question->acceptText(), QString("Delete")); // the caller's text is left alone
        QCOMPARE(own->title(), QStringLiteral("استئناف"));
        QCOMPARE(own->text(), QString("Release notes from the service"));
        QVERIFY(changed.count() >= 1);
    }

    void failedRefreshKeepsItsRows() {
        FakeCatalogue catalogue;
        RecordListModel<ChannelModel> model;
        model.setSource(catalogue.fetchFor("news"));
        await(model.load());
        catalogue.failing = {1};
        await(model.load());
        QCOMPARE(model.count(), 5);
        QVERIFY(model.hasError());
        QVERIFY(model.canFetchMore());
    }

    // A first page again keeps the delegates of rows that did not move: a refresh with the
    // same answer removes only the later pages' rows, an item new at the top is one insert,
    // and nothing is ever reset.
    void reloadedFirstPageKeepsUnchangedRows() {
        QStringList ids{"a", "b", "c"};
        RecordListModel<ChannelModel> model;
        model.setSource([&ids](int page) -> QCoro::Task<Page<ChannelModel>> {
            Page<ChannelModel> result;
            for (const QString& id : std::as_const(ids)) {
                ChannelModel channel;
                channel.externalId =
                    QStringLiteral("%1%2").arg(id).arg(page > 1 ? QString::number(page) : QString());
                channel.name = channel.externalId;
                result.items.append(channel);
            }
            result.lastPage = 2;
            co_return result;
        });
        await(model.load());
        await(model.loadMore());
        QCOMPARE(model.count(), 6);

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        await(model.load());
        QCOMPARE(model.count(), 3);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 3); // the second page's rows, 3 to 5
        QCOMPARE(inserted.size(), 0);

        ids.prepend("new");
        ids.removeLast();
        await(model.load());
        QCOMPARE(model.count(), 3);
        QCOMPARE(firstId(model), QStringLiteral("new"));
        QCOMPARE(model.at(2).externalId, QStringLiteral("b"));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.size(), 2);
        QCOMPARE(reset.size(), 0);
    }

    // Qt's model checker over every change the list makes: pages appended (the checker asks
    // fetchMore itself, as a view does), a first page again that grows, shrinks and drops the
    // later pages, a new query, a favourite flipped, rows replaced by hand and a reset.
    void keepsQtsModelRules() {
        FakeCatalogue catalogue;
        catalogue.delay = 1ms; // answers arrive later, as from the network
        RecordListModel<ChannelModel> model;
        checkModel(&model);
        model.setSource(catalogue.fetchFor("news"));
        await(model.load());
        QVERIFY(spinUntil([&] { return model.atEnd(); }));
        QCOMPARE(model.count(), 15);

        for (const int size : {6, 4}) {
            catalogue.size = size;
            await(model.load());
            QVERIFY(spinUntil([&] { return model.atEnd() && !model.loadingMore(); }));
            QCOMPARE(model.count(), 3 * size);
        }

        model.setSource(catalogue.fetchFor("sport"));
        await(model.load());
        QVERIFY(spinUntil([&] { return model.atEnd() && !model.loadingMore(); }));
        QCOMPARE(firstId(model), QStringLiteral("sport-1-0"));

        model.favoritesChanged({model.at(1).externalId});
        model.replace({model.at(0)});
        QCOMPARE(model.count(), 1);
        model.reset();
        QCOMPARE(model.count(), 0);
    }

    // A failed next page is remembered and asked for again by retry.
    void failedNextPageIsRetried() {
        FakeCatalogue catalogue;
        catalogue.failing = {2};
        RecordListModel<ChannelModel> model;
        model.setSource(catalogue.fetchFor("all"));
        await(model.load());
        await(model.loadMore());
        QVERIFY(model.moreFailed());
        QCOMPARE(model.count(), 5);
        catalogue.failing.clear();
        model.retry();
        QVERIFY(spinUntil([&] { return model.count() == 10; }));
        QVERIFY(!model.moreFailed());
    }

    // Answers of superseded loads are dropped: a slow first page of an old query, a next
    // page of an old query, and anything after reset().
    void lateAnswersAreDropped() {
        FakeCatalogue slow;
        slow.delay = 150ms;
        FakeCatalogue fast;
        RecordListModel<ChannelModel> model;
        model.setSource(slow.fetchFor("old"));
        auto late = model.load();
        model.setSource(fast.fetchFor("new"));
        await(model.load());
        await(std::move(late));
        QCOMPARE(firstId(model), QStringLiteral("new-1-0"));
        QCOMPARE(model.count(), 5);

        model.setSource(slow.fetchFor("old"));
        await(model.load());
        auto lateMore = model.loadMore();
        model.reset();
        await(std::move(lateMore));
        QCOMPARE(model.count(), 0);
        QVERIFY(!model.loaded() && !model.loadingMore());
    }

    // Enter runs the query again even when it did not change; a trailing blank does not.
    // Enter settles the text at once; on the query's own words it asks again as a refresh
    // instead of a new query.
    void searchSubmitRunsAgain() {
        DebouncedSearch search(20ms);
        QSignalSpy queries(&search, &DebouncedSearch::queryChanged);
        QSignalSpy again(&search, &DebouncedSearch::resubmitted);
        search.setText("news");
        QVERIFY(spinUntil([&] { return queries.size() == 1; }));
        search.setText("news ");
        QTest::qWait(60);
        QCOMPARE(queries.size(), 1);
        search.submit();
        QCOMPARE(queries.size(), 1);
        QCOMPARE(again.size(), 1);
        QCOMPARE(search.query(), QStringLiteral("news"));
        search.setText("weather");
        search.submit(); // before the debounce: a new query at once
        QCOMPARE(queries.size(), 2);
        QCOMPARE(again.size(), 1);
        QCOMPARE(search.query(), QStringLiteral("weather"));
    }

    // The view pages by itself: a first page shorter than the viewport pulls the next ones
    // until the view is full or the list ends, with no scroll code anywhere.
    void catalogueViewFillsItsViewport() {
        FakeCatalogue catalogue;
        catalogue.size = 4;
        catalogue.pages = 4;
        RecordListModel<ChannelModel> model;
        model.setSource(catalogue.fetchFor("all"));

        QQuickView window;
        window.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(window.engine());
        component.setData(R"(
            import QtQuick
            import Solvane.Screen
            CatalogueView {
                width: 400; height: 600
                columns: 1
                cellHeight: 40
                delegate: Rectangle {
                    required property string name
                    width: GridView.view.cellWidth; height: 39
                    Text { text: parent.name }
                }
            })",
                          QUrl(QStringLiteral("file:///probe/CatalogueProbe.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("records"), QVariant::fromValue<QObject*>(&model)}}));
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        window.resize(400, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        model.retry(); // the first page, as a screen does on start
        // 600 px hold 15 rows of 40: four pages of four are all pulled in.
        QVERIFY2(spinUntil([&] { return model.count() == 16; }), qPrintable(QString::number(model.count())));
        QCOMPARE(catalogue.asked, (QList<int>{1, 2, 3, 4}));
        QVERIFY(model.atEnd());
    }

    // A sheet opened at a part of the window takes that part; a content-sized one is as
    // tall as its content, never taller than the window allows. A drag-closed or dismissed
    // sheet answers no.
    void bottomSheetSizes() {
        QQuickView window;
        window.resize(800, 600);
        window.engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(window.engine());
        component.setData(R"(
            import QtQuick
            import Solvane.Screen
            Item {
                id: probe
                anchors.fill: parent
                property Component fixed: BottomSheet {
                    openFraction: 0.6; minFraction: 0.4; maxFraction: 0.92
                    Item { anchors.fill: parent }
                }
                property Component fitted: BottomSheet {
                    Item { implicitHeight: 200; width: 10 }
                }
                property Component tall: BottomSheet {
                    maxFraction: 0.95
                    Item { implicitHeight: 5000; width: 10 }
                }
                function openSheet(which, request) {
                    const component = which === "fixed" ? fixed : which === "fitted" ? fitted : tall;
                    const sheet = component.createObject(probe, { request: request });
                    sheet.open();
                    return sheet;
                }
            })",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto open = [&](const char* which) {
            auto* request = new DialogRequest(QStringLiteral("sheet"), root.get());
            QVariant sheet;
            QMetaObject::invokeMethod(root.get(), "openSheet", Q_RETURN_ARG(QVariant, sheet),
                                      Q_ARG(QVariant, QString::fromLatin1(which)),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(request)));
            return std::make_pair(QPointer<QObject>(sheet.value<QObject*>()),
                                  QPointer<DialogRequest>(request));
        };
        QPointer<QObject> fixed = open("fixed").first;
        QVERIFY(spinUntil([&] { return qAbs(fixed->property("height").toReal() - 360) < 1; }));
        QPointer<QObject> fitted = open("fitted").first;
        const qreal fittedHeight = fitted->property("height").toReal();
        QVERIFY2(fittedHeight > 200 && fittedHeight < 300, qPrintable(QString::number(fittedHeight)));
        const auto opened = open("tall");
        QPointer<QObject> tall = opened.first;
        QPointer<DialogRequest> tallRequest = opened.second;
        QVERIFY(qAbs(tall->property("height").toReal() - 570) < 1);

        QSignalSpy finished(tallRequest.data(), &DialogRequest::finished);
        QMetaObject::invokeMethod(tall, "close");
        QVERIFY(spinUntil([&] { return finished.size() == 1; }));
        QCOMPARE(finished.first().first().toBool(), false);
    }

    // A feature's own dialog kind is shown by the view it registered; the framework's own
    // kinds need none.
    void featuresRegisterTheirDialogKinds() {
        QVERIFY(DialogRequest(QStringLiteral("confirm")).view().isEmpty());
        DialogRequest::registerKind(QStringLiteral("probe"), QUrl(QStringLiteral("qrc:/probe.qml")));
        QCOMPARE(DialogRequest(QStringLiteral("probe")).view(), QUrl(QStringLiteral("qrc:/probe.qml")));
    }

private:
    std::unique_ptr<ThemeData> m_theme;
    std::unique_ptr<AppStrings> m_strings;
};

QTEST_MAIN(ScreenKitTest)
#include "tst_screen.moc"
