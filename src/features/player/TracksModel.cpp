#include "features/player/TracksModel.h"

#include "lib/core/localization/Translations.h"

#include <QCoreApplication>

namespace solvane {

TracksModel::TracksModel(Kind kind, QObject* parent) : QAbstractListModel(parent), m_kind(kind) {
    Translations::refreshRowsOnChange(this); // "Off" is in the display language
}

void TracksModel::setTracks(const QList<TrackOption>& tracks) {
    if (tracks == m_tracks) {
        return;
    }
    const int before = count();
    beginResetModel();
    m_tracks = tracks;
    endResetModel();
    if (count() != before) {
        emit countChanged();
    }
}

TrackOption TracksModel::optionAt(int row) const {
    if (row < offRows()) {
        return {offId(), QCoreApplication::translate("PlayerController", "Off")};
    }
    return m_tracks.at(row - offRows());
}

std::optional<TrackOption> TracksModel::option(const QString& id) const {
    for (int row = 0; row < count(); ++row) {
        if (TrackOption o = optionAt(row); o.id == id) {
            return o;
        }
    }
    return std::nullopt;
}

int TracksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant TracksModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TrackOption o = optionAt(index.row());
    switch (role) {
    case IdRole:
        return o.id;
    case LabelRole:
    case Qt::DisplayRole:
        return o.label;
    default:
        return {};
    }
}

QHash<int, QByteArray> TracksModel::roleNames() const {
    return {{IdRole, "trackId"}, {LabelRole, "label"}};
}

} // namespace solvane
