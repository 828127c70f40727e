#pragma once

#include "lib/player/PlayerTypes.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvane {

// The rows of one track picker: the audio tracks of what plays, or its subtitle tracks after
// one "Off" row, each named as people name them (track_names) and marked when it is the one
// heard or shown. The rows follow the engine's list as it changes (a subtitle file added, a
// choice made).
class TracksModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player makes its track lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, LabelRole, SelectedRole };
    enum class Kind { Audio, Subtitles };

    explicit TracksModel(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Every track of what plays; the model keeps those of its kind.
    void setTracks(const QList<MediaTrack>& tracks);
    int count() const { return int(m_tracks.size()) + offRows(); }
    // The track a row stands for; nothing for "Off" and for a row that is not there.
    std::optional<MediaTrack> track(const QString& id) const;
    bool hasRow(const QString& id) const { return id == offId() ? offRows() > 0 : track(id).has_value(); }
    // The row marked as playing; empty when none is (no audio track known yet).
    QString selectedId() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The id of the row that turns subtitles off.
    static QString offId() { return QStringLiteral("off"); }

signals:
    void countChanged();

private:
    int offRows() const { return m_kind == Kind::Subtitles ? 1 : 0; }

    Kind m_kind;
    QList<MediaTrack> m_tracks;
};

} // namespace solvane
