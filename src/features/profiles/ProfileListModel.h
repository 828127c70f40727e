#pragma once

#include "lib/core/models/IptvProfileModel.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace solvane {

// The profile cards' data. A new list is merged in: cards that stay keep their delegates
// (and the scroll position), removed ones go, new ones are inserted where they belong.
class ProfileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        NameRole,
        TypeLabelRole,
        ActiveRole,
        StatusLabelRole,
        IsDefaultRole,
        ChannelCountRole,
        MovieCountRole,
        SeriesCountRole,
        LastSyncRole,
        ImportTextRole,
        IsOpenRole,
        GuideTextRole,
        GuideMissingRole,
    };

    explicit ProfileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<IptvProfileModel>& items() const { return m_items; }
    std::optional<IptvProfileModel> find(const QString& uuid) const;
    void assign(const QList<IptvProfileModel>& items);

    // "Xtream Codes", "M3U URL", "M3U File", or the type as the service sent it.
    static QString typeLabel(const QString& type);
    // "Last sync: " and the local time in the display locale ("Mar 4, 2025 5:07 PM" in
    // English), or "Never".
    static QString lastSyncText(const std::optional<QDateTime>& lastSyncAt);
    // A count in the display locale's digits, without grouping ("12345").
    static QString countText(qint64 count);
    // How the profile's import is going while it runs ("Importing… 1,234 entries so far"), why
    // it failed, or empty once it is done.
    static QString importText(const IptvProfileModel& profile);
    bool anyImporting() const;
    // The profile the program shows now; its card says so.
    void setOpenUuid(const QString& uuid);

private:
    QList<IptvProfileModel> m_items;
    QString m_openUuid;
};

} // namespace solvane
