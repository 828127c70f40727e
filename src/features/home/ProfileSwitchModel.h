#pragma once

#include "lib/core/models/IptvProfileModel.h"

#include <QAbstractListModel>
#include <QList>

namespace solvane {

// The profiles the home screen's switcher offers, the open one marked.
class ProfileSwitchModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { UuidRole = Qt::UserRole + 1, NameRole, IsOpenRole };

    explicit ProfileSwitchModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void assign(const QList<IptvProfileModel>& profiles);
    void setOpenUuid(const QString& uuid);
    // The open profile's name, or empty when it is not in the list.
    QString openName() const;

private:
    QList<IptvProfileModel> m_items;
    QString m_openUuid;
};

} // namespace solvane
