#pragma once

#include "lib/player/PlayerTypes.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The rows of one track picker: the engine's audio tracks, or its subtitle tracks after an
// "Off" row. The rows are set as a whole each time the picker opens (the engine's list
// changes only with the stream).
class TracksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player makes its track lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, LabelRole };
    enum class Kind { Audio, Subtitles };

    explicit TracksModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setTracks(const QList<TrackOption>& tracks);
    int count() const { return int(m_tracks.size()) + offRows(); }
    // The choice a row stands for; nothing for a row that is not there.
    std::optional<TrackOption> option(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The id of the row that turns subtitles off.
    static QString offId() { return QStringLiteral("off"); }

signals:
    void countChanged();

private:
    int offRows() const { return m_kind == Kind::Subtitles ? 1 : 0; }
    TrackOption optionAt(int row) const;

    Kind m_kind;
    QList<TrackOption> m_tracks;
};

} // namespace solvane
