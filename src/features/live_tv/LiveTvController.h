#pragma once

#include "ui/screen/browse/CatalogueController.h"

class QModelIndex;

namespace solvane {

class NowNextBook;

// The live TV tab: the active profile's channels page by page, filtered by one category
// and a search, with favourite marks, and the way into the player. Paging state lives on
// the channel model itself (`channels.loading`, `channels.hasError`...). Each page of
// channels that arrives is asked its programmes now and next in one request; the rows carry
// them as `nowTitle`, `nowProgress`, `nextTitle` and `hasNow`.
class LiveTvController : public solvane::CatalogueController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvane::PagedListModel* channels READ channels CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyMessageChanged)
public:
    explicit LiveTvController(QObject* parent = nullptr);
    explicit LiveTvController(ServiceContainer* container, QObject* parent = nullptr);
    ~LiveTvController() override;

    // 720 logical pixels and wider: category side list; narrower: drop-down.
    Q_INVOKABLE static bool isWide(qreal width) { return width >= 720; }
    // The width divided by 440, as a whole number from 1 to 4.
    Q_INVOKABLE static int columnsFor(qreal width);

    RecordListModel<ChannelModel>* channels() const { return m_channels; }
    NowNextBook* nowNext() const { return m_nowNext; }
    QString emptyMessage() const;

    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void play(int row);

    QCoro::Task<> toggleFavoriteAt(int row);

    // The guide of the channel tab's current query, for the guide screen to open on.
    Q_INVOKABLE void openGuide();

signals:
    // The search changed, or the language.
    void emptyMessageChanged();

protected:
    // The empty message is made on read.
    void retranslate() override;
    void forgetProfileData() override;
    // A pull to refresh asks the programmes of the rows shown again, besides the categories.
    QCoro::Task<> reloadExtras(QString uuid) override;

private:
    void followRows(int first, int last);
    QStringList rowRefs(int first, int last) const;

    RecordListModel<ChannelModel>* m_channels;
    NowNextBook* m_nowNext;
};

} // namespace solvane
