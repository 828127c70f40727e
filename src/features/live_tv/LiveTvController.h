#pragma once

#include "shared/screen/browse/CatalogueController.h"

namespace solvane {

// The live TV tab: the active profile's channels page by page, filtered by one category
// and a search, with favourite marks, and the way into the player. Paging state lives on
// the channel model itself (`channels.loading`, `channels.hasError`...).
class LiveTvController : public CatalogueController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(solvane::PagedListModel* channels READ channels CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY filterChanged)
public:
    explicit LiveTvController(QObject* parent = nullptr);
    explicit LiveTvController(ServiceContainer* container, QObject* parent = nullptr);
    ~LiveTvController() override;

    // 720 logical pixels and wider: category side list; narrower: drop-down.
    Q_INVOKABLE static bool isWide(qreal width) { return width >= 720; }
    // The width divided by 440, as a whole number from 1 to 4.
    Q_INVOKABLE static int columnsFor(qreal width);

    RecordListModel<ChannelModel>* channels() const { return m_channels; }
    QString emptyMessage() const;

    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE void play(int row);

    QCoro::Task<> toggleFavoriteAt(int row);

private:
    RecordListModel<ChannelModel>* m_channels;
};

} // namespace solvane
