#pragma once

#include "features/live_tv/NowNextBook.h"
#include "features/player/PlaybackServices.h"
#include "lib/core/models/PlayerArgs.h"

#include <QAbstractListModel>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

namespace solvane {

// The player's side list: the channels of the list the channel playing was opened from, each
// with its number, logo and what it shows now and next. The channel playing is marked, and a
// highlighted row moves with the keys. Programmes are asked for only for the rows the view
// shows, those of one moment in one request; they move on with the clock as in live TV.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player makes its channel list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The row of the channel playing; -1 without channels.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)
    // The row the keys have reached.
    Q_PROPERTY(int highlightedRow READ highlightedRow NOTIFY highlightedRowChanged)
public:
    enum Role {
        RefRole = Qt::UserRole + 1,
        NameRole,
        LogoRole,
        NumberRole, // the row's number in the display language's digits
        CurrentRole,
        NowTitleRole,
        NowProgressRole, // 0 to 1; -1 without a programme now
        NextTitleRole,
        HasNowRole,
    };
    Q_ENUM(Role)

    explicit ChannelListModel(QObject* parent = nullptr);

    // Where the programmes come from; without it the rows show none.
    void setSource(std::shared_ptr<PlaybackServices> services, const QString& profileUuid, Clock clock,
                   std::chrono::milliseconds tick);
    void setChannels(const QList<PlayerChannel>& channels, int currentRow);
    void setCurrentRow(int row);
    // For good: no programme is asked for after this, and the clock stops.
    void stop();

    int count() const { return int(m_channels.size()); }
    int currentRow() const { return m_current; }
    int highlightedRow() const { return m_highlighted; }
    // Within the list, no wrapping: the ends are where a list stops.
    void highlight(int row);
    void moveHighlight(int by) { highlight(m_highlighted + by); }

    // The view shows this row: its programmes are asked for with the others shown at once.
    Q_INVOKABLE void rowShown(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void currentRowChanged();
    void highlightedRowChanged();

private:
    void askShown();
    void programmesChanged(const QSet<QString>& refs);
    void rowsChanged(int first, int last, const QList<int>& roles);

    QList<PlayerChannel> m_channels;
    int m_current = -1;
    int m_highlighted = -1;
    QString m_profile;
    NowNextBook* m_book = nullptr;
    QSet<int> m_shown;
    QTimer m_askTimer;
    bool m_stopped = false;
};

} // namespace solvane
