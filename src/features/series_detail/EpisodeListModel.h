#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace solvane {

// The episodes one view shows, already worded: the detail page's tiles of one season, or
// the search sheet's rows. A handful of rows that change all at once, so a change resets.
class EpisodeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Episode lists belong to the series detail controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Row {
        QString episodeId;
        QString numberText; // "E5", or "" without a number
        QString title;      // never empty: the episode's title, else "Episode 5" / "Episode"
        QString subtitle;   // the sheet's "S2 · E5"; "" on the detail page
        QString image;
        double progress = -1; // 0..1 watched, -1 when never started
        bool operator==(const Row&) const = default;
    };

    enum Roles {
        EpisodeIdRole = Qt::UserRole + 1,
        NumberTextRole,
        TitleRole,
        SubtitleRole,
        ImageRole,
        ProgressRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }
    void setRows(QList<Row> rows);
    // Only the progress bars change (after the player closed): no reset, the list stays put.
    void setProgress(const QList<double>& progress);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace solvane
