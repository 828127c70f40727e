#include "ui/screen/browse/FavoriteSet.h"

#include "lib/core/models/Json.h"
#include "lib/core/util/Async.h"

#include <QPointer>

namespace solvane {

FavoriteSet::FavoriteSet(QString itemType, QObject* parent)
    : QObject(parent), m_itemType(std::move(itemType)) {}

void FavoriteSet::replaceFrom(const QList<QJsonObject>& records) {
    QSet<QString> refs;
    for (const QJsonObject& record : records) {
        // Absent members count as empty text.
        if (json::textOrEmpty(record.value(QLatin1String("item_type"))) != m_itemType) {
            continue;
        }
        const QString ref = json::textOrEmpty(record.value(QLatin1String("item_ref")));
        if (!ref.isEmpty()) {
            refs.insert(ref);
        }
    }
    replaceRefs(std::move(refs));
}

void FavoriteSet::replaceRefs(QSet<QString> refs) {
    QSet<QString> touched = (refs - m_refs) + (m_refs - refs);
    m_refs = std::move(refs);
    if (!touched.isEmpty()) {
        emit changed(touched);
    }
}

void FavoriteSet::clear() {
    if (m_refs.isEmpty()) {
        return;
    }
    const QSet<QString> touched = m_refs;
    m_refs.clear();
    emit changed(touched);
}

void FavoriteSet::flip(const QString& ref) {
    if (!m_refs.remove(ref)) {
        m_refs.insert(ref);
    }
    emit changed({ref});
}

QCoro::Task<> FavoriteSet::toggle(QString ref, std::function<QCoro::Task<>()> add,
                                  std::function<QCoro::Task<>()> remove) {
    const bool wasFavorite = m_refs.contains(ref);
    flip(ref);
    QPointer<FavoriteSet> self(this);
    bool failed = false;
    ++m_writing;
    try {
        // Named first: g++ 12 mishandles temporaries built inside a co_await expression.
        QCoro::Task<> change = wasFavorite ? remove() : add();
        co_await std::move(change);
    } catch (...) {
        // The heart going back is what the user sees; the log says why.
        reportUnhandled("Storing a favourite", std::current_exception());
        failed = true;
    }
    if (!self) {
        co_return;
    }
    --m_writing;
    if (failed) {
        flip(ref);
    }
}

} // namespace solvane
