#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>

namespace solvane {

// The notifications as the service sent them, newest first, each kept as its JSON object;
// only the "read" flag is written by the screen. Its times (and the title of an untitled one)
// are in the display language.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        BodyRole,
        ReadRole,
        RelativeTimeRole,
        AbsoluteTimeRole,
        IconRole,
        ColorRole,
    };

    explicit NotificationListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<QJsonObject>& items() const { return m_items; }
    bool contains(int row) const { return row >= 0 && row < m_items.size(); }
    const QJsonObject& at(int row) const { return m_items.at(row); }
    void assign(QList<QJsonObject> items);
    void setRead(int row, bool read);
    int unreadCount() const;

    // The list the service's reply stands for: its objects, newest first; anything that is
    // not a list gives none, elements that are not objects are skipped, undated ones last.
    static QList<QJsonObject> fromReply(const QJsonValue& data);

private:
    QList<QJsonObject> m_items;
};

} // namespace solvane
