#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>

namespace solvane {

// The references of one profile's favourites of one item type ("channel", "movie",
// "series"), with the optimistic toggle every browsing screen uses: the mark flips at
// once and flips back only when the local write fails.
class FavoriteSet : public QObject {
    Q_OBJECT
public:
    explicit FavoriteSet(QString itemType, QObject* parent = nullptr);

    QString itemType() const { return m_itemType; }
    bool contains(const QString& ref) const { return m_refs.contains(ref); }
    const QSet<QString>& refs() const { return m_refs; }

    // Takes the service's favourite records: those of this item type, by their non-empty
    // "item_ref" text.
    void replaceFrom(const QList<QJsonObject>& records);
    void replaceRefs(QSet<QString> refs);
    void clear();

    // Flips `ref` at once, then runs `add` or `remove`; if that fails and the owner is still
    // there, flips it back. The mark is the user's only report; the failure is logged.
    QCoro::Task<> toggle(QString ref, std::function<QCoro::Task<>()> add,
                         std::function<QCoro::Task<>()> remove);
    // How many of those writes have not ended yet; at 0 no mark can still flip back.
    int writesUnderWay() const { return m_writing; }

signals:
    // The refs whose mark changed.
    void changed(const QSet<QString>& refs);

private:
    void flip(const QString& ref);

    QString m_itemType;
    QSet<QString> m_refs;
    int m_writing = 0;
};

} // namespace solvane
