#include "features/player/TracksModel.h"

#include "features/player/TrackNames.h"
#include "lib/core/localization/Translations.h"

#include <QCoreApplication>

#include <algorithm>

namespace solvane {

TracksModel::TracksModel(Kind kind, QObject* parent) : QAbstractListModel(parent), m_kind(kind) {
    Translations::refreshRowsOnChange(this); // the names are in the display language
}

void TracksModel::setTracks(const QList<MediaTrack>& tracks) {
    const QString type = m_kind == Kind::Audio ? QStringLiteral("audio") : QStringLiteral("sub");
    QList<MediaTrack> mine;
    std::copy_if(tracks.begin(), tracks.end(), std::back_inserter(mine),
                 [&](const MediaTrack& t) { return t.type == type; });
    if (mine == m_tracks) {
        return;
    }
    const int before = count();
    beginResetModel();
    m_tracks = mine;
    endResetModel();
    if (count() != before) {
        emit countChanged();
    }
}

std::optional<MediaTrack> TracksModel::track(const QString& id) const {
    const auto it =
        std::find_if(m_tracks.begin(), m_tracks.end(), [&](const MediaTrack& t) { return t.id == id; });
    return it == m_tracks.end() ? std::nullopt : std::optional<MediaTrack>(*it);
}

QString TracksModel::selectedId() const {
    const auto it =
        std::find_if(m_tracks.begin(), m_tracks.end(), [](const MediaTrack& t) { return t.selected; });
    if (it != m_tracks.end()) {
        return it->id;
    }
    return offRows() > 0 ? offId() : QString();
}

int TracksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant TracksModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (index.row() < offRows()) {
        switch (role) {
        case IdRole:
            return offId();
        case LabelRole:
        case Qt::DisplayRole:
            return QCoreApplication::translate("PlayerController", "Off");
        case SelectedRole:
            return selectedId() == offId();
        default:
            return {};
        }
    }
    const MediaTrack& t = m_tracks.at(index.row() - offRows());
    switch (role) {
    case IdRole:
        return t.id;
    case LabelRole:
    case Qt::DisplayRole:
        return track_names::label(t);
    case SelectedRole:
        return t.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> TracksModel::roleNames() const {
    return {{IdRole, "trackId"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

} // namespace solvane
