#include "features/series_detail/EpisodeListModel.h"

namespace solvane {

QVariant EpisodeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case EpisodeIdRole:
        return row.episodeId;
    case NumberTextRole:
        return row.numberText;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case ImageRole:
        return row.image;
    case ProgressRole:
        return row.progress;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpisodeListModel::roleNames() const {
    return {{EpisodeIdRole, "episodeId"}, {NumberTextRole, "numberText"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"},   {ImageRole, "image"},           {ProgressRole, "progress"}};
}

void EpisodeListModel::setRows(QList<Row> rows) {
    if (rows == m_rows) {
        return;
    }
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

void EpisodeListModel::setProgress(const QList<double>& progress) {
    for (int i = 0; i < m_rows.size() && i < progress.size(); ++i) {
        if (m_rows[i].progress != progress.at(i)) {
            m_rows[i].progress = progress.at(i);
            emit dataChanged(index(i), index(i), {ProgressRole});
        }
    }
}

} // namespace solvane
